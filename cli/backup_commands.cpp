#include "cli/backup_commands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/settings_edits.h"
#include "cli/settings_report.h"

namespace lumo::cli {
namespace {

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

bool sameChoices(const SettingsBlock& a, const SettingsBlock& b) {
    return a.fob1 == b.fob1 && a.fob2 == b.fob2 && (a.remote & 0x3F) == (b.remote & 0x3F) &&
           a.speed_limit == b.speed_limit;
}

}  // namespace

Backup backupOf(const SerialPort& port) {
    const auto version = port.m_info.bootloaderVersion();
    const auto device_id = port.m_info.deviceId();
    return {hexPair(version[0], version[1]), hexPair(device_id[0], device_id[1]), port.m_identity,
            port.m_settings.block};
}

bool writeNewFile(const std::string& path, const std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(path, ec)) {
        error = path + " exists already: choose another name, nothing is overwritten";
        return false;
    }
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            fs::remove(partial, ec);
            error = "cannot write " + path;
            return false;
        }
    }
    fs::rename(partial, path, ec);
    if (ec) {
        fs::remove(partial, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool writeBack(SerialPort& port, const SettingsBlock& wanted, SettingsFrame& result,
               std::string& error, bool& usage_error) {
    usage_error = false;
    SettingsFrame frame = port.m_settings;
    if (!applyEdits(restoreEdits(wanted), frame.block, error)) {
        usage_error = true;
        return false;
    }
    const SettingsBlock intended = frame.block;
    if (!port.writeSettings(frame)) {
        error = "the controller did not take the settings";
        return false;
    }
    result = frame;
    if (!sameChoices(frame.block, intended)) {
        error = "the controller holds other settings than were written";
        return false;
    }
    return true;
}

int backup(const Args& given, CliContext& c) {
    Args args = given;
    const bool json = takeFlag(args, "--json");
    if (args.size() != 2) {
        return usageError(c, "backup takes a port and a file name");
    }
    auto port = connectWithSettings(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    const std::string text = backupJson(backupOf(*port));
    std::string error;
    if (!writeNewFile(args[1], text, error)) {
        c.err << "lumo-cli: " << error << '\n';
        return exit_code::kUsage;
    }
    if (json) {
        c.out << text;
    } else {
        c.out << "Saved the settings of " << port->m_identity << " to " << args[1] << '\n'
              << settingsText(port->m_settings.block);
    }
    return exit_code::kOk;
}

int restore(const Args& given, CliContext& c) {
    Args args = given;
    const bool force = takeFlag(args, "--force");
    if (args.size() != 2) {
        return usageError(c, "restore takes a port and a backup file");
    }
    std::string text;
    Backup saved;
    std::string error;
    if (!readFile(args[1], text)) {
        c.err << "lumo-cli: cannot read " << args[1] << '\n';
        return exit_code::kUsage;
    }
    SettingsBlock check{};
    if (!readBackup(text, saved, error) || !applyEdits(restoreEdits(saved.block), check, error)) {
        c.err << "lumo-cli: " << args[1] << " cannot be restored: " << error
              << "; nothing was written\n";
        return exit_code::kUsage;
    }
    auto port = connectWithSettings(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    const Backup here = backupOf(*port);
    if (here.device_id != saved.device_id && !force) {
        c.err << "lumo-cli: " << args[1] << " was made on a controller with device id "
              << saved.device_id << ", this one has " << here.device_id
              << ": nothing was written (--force restores it all the same)\n";
        return exit_code::kUsage;
    }
    SettingsFrame result;
    bool usage_error = false;
    if (!writeBack(*port, saved.block, result, error, usage_error)) {
        c.err << "lumo-cli: " << error << ": try again\n";
        return usage_error ? exit_code::kUsage : exit_code::kRefused;
    }
    c.out << "Restored from " << args[1] << ":\n" << settingsText(result.block);
    return exit_code::kOk;
}

}  // namespace lumo::cli
