#include "cli/kept_settings.h"

#include <cctype>
#include <ctime>

#include "cli/backup_commands.h"
#include "update/settings_report.h"
#include "os/posix/new_file.h"
#include "words/port_words.h"

namespace lumo::cli {
namespace {

// The port as a part of a file name: without /dev/, every character but
// letters, digits, '.', '_' and '-' made a '-', at most its last 40.
std::string portInFileName(const std::string& port) {
    constexpr std::size_t kMostLetters = 40;
    std::string part = port.starts_with("/dev/") ? port.substr(5) : port;
    for (char& letter : part) {
        const auto byte = static_cast<unsigned char>(letter);
        if (!std::isalnum(byte) && letter != '.' && letter != '_' && letter != '-') {
            letter = '-';
        }
    }
    return part.size() > kMostLetters ? part.substr(part.size() - kMostLetters) : part;
}

// The name, without its extension, of the settings kept across an update,
// in the current folder. Every controller of a kind tells the same device
// id: the port tells two benches updating in the same second apart.
std::string keptSettingsStem(const Backup& saved, const std::string& port) {
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return "lumo-settings-" + saved.device_id + "-" + portInFileName(port) + "-" + stamp;
}

}  // namespace

bool saveSettings(const SerialPort& port, const std::string& named, bool json, UploadRun& run,
                  std::optional<Backup>& saved, CliContext& c) {
    saved = backupOf(port);
    std::string error;
    const std::string text = backupJson(*saved);
    run.settings_file =
        named.empty()
            ? createNewNumberedFile(keptSettingsStem(*saved, run.port_name), ".json", text, error)
            : (createNewFile(named, text, error) ? named : "");
    if (run.settings_file.empty()) {
        errorMessage(c) << error << ": nothing was erased";
        record(run, HistoryOutcome::NotStarted, UploadCause::SettingsNotSaved, error,
               "nothing was erased");
        run.settings_file.clear();
        return false;
    }
    if (!json) {
        c.out << "Settings saved to " << run.settings_file << '\n';
    }
    return true;
}

void keepSettings(SerialPort* port, const std::optional<Backup>& saved, const UploadPlan& plan,
                  bool json, UploadRun& run, CliContext& c) {
    if (saved) {
        if (port == nullptr || run.stopped || run.in_bootloader || !port->settingsRead()) {
            // Nothing to write to, nothing read to write over, or a firmware
            // still to be made whole first.
            run.settings_kept = false;
            return;
        }
        SettingsFrame result;
        std::string error;
        run.settings_kept = writeBack(*port, saved->block, result, error);
        if (!*run.settings_kept) {
            errorMessage(c) << withLineFailure(error, lineFailureText(*port));
            return;
        }
        run.history.settings_after = result.block;  // as read back
        if (!json) {
            c.out << "Settings kept (the software version is the new file's):\n"
                  << settingsText(result.block);
        }
    } else if (plan.writes_settings && !run.stopped && !json) {
        c.out
            << "Note: the update file's settings (fobs, remote clicks, speed limit) replaced the "
               "controller's. To keep them next time: lumo-cli upload --keep-settings PORT FILE\n";
    }
}

}  // namespace lumo::cli
