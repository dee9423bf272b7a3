#include "cli/upload_command.h"

#include <chrono>
#include <ctime>
#include <deque>
#include <optional>

#include <nlohmann/json.hpp>

#include "cli/backup_commands.h"
#include "cli/settings_report.h"
#include "cli/upload_progress.h"
#include "update/record_packing.h"
#include "update/update_catalogue.h"
#include "update/upload_check.h"

namespace lumo::cli {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::chrono::milliseconds kTick{10};  // the window's upload timer period

std::string hexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(address));
    return text;
}

std::string lineList(const std::vector<std::size_t>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < 5; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
    }
    return lines.size() > 5 ? text + " and " + std::to_string(lines.size() - 5) + " more" : text;
}

// What an upload of the file would meet, one warning a line.
std::vector<std::string> planWarnings(const UploadPlan& plan) {
    std::vector<std::string> warnings;
    if (!plan.bad_lines.empty()) {
        warnings.push_back("bad record checksum on line " + lineList(plan.bad_lines) +
                           ": the upload would not start");
    }
    if (plan.beyond_erase.count > 0) {
        warnings.push_back("program data at " + hexAddress(plan.beyond_erase.first) + "-" +
                           hexAddress(plan.beyond_erase.last) +
                           " lies beyond the erased 0x1000-0x7FFF: the upload would not start");
    }
    if (plan.bootloader_area.count > 0) {
        warnings.push_back(std::to_string(plan.bootloader_area.count) + " record(s) at " +
                           hexAddress(plan.bootloader_area.first) + "-" +
                           hexAddress(plan.bootloader_area.last) +
                           " lie below 0x1000: the bootloader keeps that area, they are not "
                           "written");
    }
    if (!plan.stopping_lines.empty()) {
        warnings.push_back("the upload stops with \"Unexpected data\" at line " +
                           lineList(plan.stopping_lines));
    }
    return warnings;
}

int dryRun(const std::string& path, const UpdateFile& file, const UploadPlan& plan, bool json,
           CliContext& c) {
    const std::vector<std::string> warnings = planWarnings(plan);
    const bool would_start = uploadRefusal(plan).empty();
    if (json) {
        Json out{{"file", path},
                 {"caption", file.caption},
                 {"lines", plan.lines},
                 {"flash_packets", plan.flash_packets},
                 {"flash_bytes", plan.flash_bytes},
                 {"eeprom_packets", plan.eeprom_packets},
                 {"eeprom_bytes", plan.eeprom_bytes},
                 {"skipped_records", plan.skipped_records},
                 {"replaces_settings", plan.writes_settings},
                 {"would_start", would_start},
                 {"warnings", warnings}};
        c.out << out.dump() << '\n';
    } else {
        c.out << file.caption << '\n'
              << "Lines: " << plan.lines << '\n'
              << "Flash packets: " << plan.flash_packets << " (" << plan.flash_bytes << " bytes)\n"
              << "EEPROM packets: " << plan.eeprom_packets << " (" << plan.eeprom_bytes << " bytes)"
              << (plan.writes_settings ? ", over the settings block" : "") << '\n'
              << "Skipped records (outside program memory and the EEPROM): " << plan.skipped_records
              << '\n';
        for (const auto& warning : warnings) {
            c.out << "Warning: " << warning << '\n';
        }
        c.out << "Dry run: nothing was sent to the controller\n";
    }
    return would_start ? exit_code::kOk : exit_code::kUsage;
}

// A new file name for the settings kept across an update, in the current folder.
std::string keptSettingsPath(const Backup& saved) {
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return "lumo-settings-" + saved.device_id + "-" + stamp + ".json";
}

const char* checksumText(UploadReport::Final final) {
    switch (final) {
        case UploadReport::Final::Matching:
        case UploadReport::Final::Skipped:
            return "matching";
        case UploadReport::Final::NotMatching:
            return "not matching";
        case UploadReport::Final::NoReply:
            return "no reply";
        case UploadReport::Final::NotAsked:
            break;
    }
    return "not asked";
}

Json tally(const UploadReport::Tally& t) {
    return Json{{"count", t.count}, {"first", t.count > 0 ? Json(hexAddress(t.first)) : Json()}};
}

// Everything one upload run found, for the closing lines or the JSON object.
struct UploadRun {
    std::string path;
    const UpdateFile* file = nullptr;
    const UploadEngine* engine = nullptr;
    bool stopped = false;  // an error stop: no restart
    int line_counter = 0;  // lines consumed: where an error stop stopped
    bool reconnected = false;
    std::string identity;
    std::string settings_file;  // where the kept settings were saved
    std::optional<bool> settings_kept;
    int status = exit_code::kOk;
};

Json runJson(const UploadRun& run) {
    const UploadReport& report = run.engine->report();
    return Json{{"file", run.path},
                {"caption", run.file->caption},
                {"lines", run.file->lines.size()},
                {"stopped_at_line", run.stopped ? Json(run.line_counter) : Json()},
                {"checksum", checksumText(report.final_check)},
                {"refused", tally(report.refused)},
                {"mismatched_blocks", tally(report.mismatched)},
                {"bootloader_area", tally(report.bootloader_area)},
                {"missing_replies", report.missing_replies},
                {"failure", run.engine->failure()},
                {"findings", describeReport(report)},
                {"reconnected", run.reconnected},
                {"identity", run.reconnected ? Json(run.identity) : Json()},
                {"settings_file", run.settings_file.empty() ? Json() : Json(run.settings_file)},
                {"settings_kept", run.settings_kept ? Json(*run.settings_kept) : Json()},
                {"exit_status", run.status}};
}

// The status that tells the run, with the error line that goes with it.
int closingStatus(const UploadRun& run, CliContext& c) {
    const UploadEngine& engine = *run.engine;
    if (run.stopped) {
        c.err << "lumo-cli: upload stopped at line " << run.line_counter << ": " << engine.failure()
              << "; the controller was not restarted\n";
        return exit_code::kUploadFailed;
    }
    if (engine.severity() > UploadSeverity::Warning) {
        c.err << "lumo-cli: upload failed: " << engine.failure() << '\n';
        return exit_code::kUploadFailed;
    }
    if (!run.reconnected) {
        c.err << "lumo-cli: the controller was restarted but did not answer again\n";
        return exit_code::kNoController;
    }
    if (run.settings_kept && !*run.settings_kept) {
        return exit_code::kRefused;
    }
    if (engine.severity() == UploadSeverity::Warning) {
        c.err << "lumo-cli: upload finished; " << engine.failure() << '\n';
        return exit_code::kUploadWarnings;
    }
    return exit_code::kOk;
}

// The lines as they go out: program data in packets of whole write blocks,
// as large as the controller said it takes; record by record, as the window
// sends them, when asked so or when the controller said nothing to pack by.
std::vector<std::string> linesToSend(const std::vector<std::string>& lines, const SerialPort& port,
                                     bool record_by_record, CliContext& c) {
    if (record_by_record) {
        return lines;
    }
    const WriteGeometry geometry = writeGeometry(port.m_info);
    if (!geometry.allowsPacking()) {
        c.err << "lumo-cli: the controller tells no packet size that holds whole write blocks "
                 "(largest packet "
              << geometry.largest_packet << " bytes, write block " << geometry.block
              << " bytes): the upload goes record by record\n";
        return lines;
    }
    return packRecords(lines, geometry);
}

// Ticks paced as the window's timer: a tick starts 10 ms after the last one
// started, or at once when that one took longer.
UploadEngine::TickOutcome runTicks(UploadEngine& engine, SerialPort& port,
                                   std::deque<std::string>& queue, int& line_counter,
                                   UploadProgress& progress, Clock& clock) {
    for (;;) {
        const auto started = std::chrono::steady_clock::now();
        const auto outcome = engine.uploadTick(port, queue, line_counter, progress);
        if (outcome != UploadEngine::TickOutcome::Continue) {
            progress.endLine();
            return outcome;
        }
        const auto spent = std::chrono::steady_clock::now() - started;
        if (spent < kTick) {
            clock.sleepMs(static_cast<std::uint32_t>(
                std::chrono::ceil<std::chrono::milliseconds>(kTick - spent).count()));
        }
    }
}

struct UploadFlags {
    bool dry_run = false;
    bool keep_settings = false;
    bool json = false;
    bool record_by_record = false;
};

// The settings saved to a new file before the erase; false when they could not be.
bool saveSettings(const SerialPort& port, const UploadFlags& flags, UploadRun& run,
                  std::optional<Backup>& saved, CliContext& c) {
    saved = backupOf(port);
    run.settings_file = keptSettingsPath(*saved);
    std::string error;
    if (!writeNewFile(run.settings_file, backupJson(*saved), error)) {
        c.err << "lumo-cli: " << error << ": nothing was changed\n";
        return false;
    }
    if (!flags.json) {
        c.out << "Settings saved to " << run.settings_file << '\n';
    }
    return true;
}

// After the reconnection: the saved settings written back, or where to find
// them; without saved settings, the notice that the file's replaced them.
void keepSettings(SerialPort* port, const std::optional<Backup>& saved, const UploadPlan& plan,
                  const std::string& port_name, bool json, UploadRun& run, CliContext& c) {
    const std::string restore = "lumo-cli restore " + port_name + " " + run.settings_file;
    if (saved && port != nullptr && !run.stopped && port->m_settings_read) {
        SettingsFrame result;
        std::string error;
        bool usage_error = false;
        run.settings_kept = writeBack(*port, saved->block, result, error, usage_error);
        if (!*run.settings_kept) {
            c.err << "lumo-cli: " << error << "; the settings are in " << run.settings_file << ": "
                  << restore << '\n';
        } else if (!json) {
            c.out << "Settings kept (the software version is the new file's):\n"
                  << settingsText(result.block);
        }
    } else if (saved) {
        run.settings_kept = false;
        c.err << "lumo-cli: the settings were not written back; they are in " << run.settings_file
              << ": " << restore << " once the controller answers\n";
    } else if (plan.writes_settings && !run.stopped && !json) {
        c.out
            << "Note: the update file's settings (fobs, remote clicks, speed limit) replaced the "
               "controller's. To keep them next time: lumo-cli upload --keep-settings PORT FILE\n";
    }
}

// Erase, ticks, and the end with its restart and reconnection.
void runUpload(std::unique_ptr<SerialPort>& port, const UpdateFile& sent, bool json,
               UploadEngine& engine, UploadRun& run, CliContext& c) {
    const auto style = json                ? UploadProgress::Style::Silent
                       : c.out_is_terminal ? UploadProgress::Style::LiveLine
                                           : UploadProgress::Style::PlainLines;
    UploadProgress progress(c.out, style, planUpload(sent).data_bytes);
    if (!json) {
        c.out << sent.caption << '\n';
    }
    std::deque<std::string> queue(sent.lines.begin(), sent.lines.end());
    engine.start();
    run.stopped = runTicks(engine, *port, queue, run.line_counter, progress, c.device.clock) ==
                  UploadEngine::TickOutcome::ErrorStop;
    if (run.stopped) {
        return;
    }
    const bool matched = engine.finishUpload(port, c.device, progress);
    run.reconnected = port != nullptr;
    run.identity = port ? port->m_identity : "";
    if (!json) {
        c.out << (matched ? "Checksum: matching" : "Checksum: not matching") << '\n'
              << (port ? "Reconnected: " + port->m_identity
                       : std::string("Could not find COM port connection with device"))
              << '\n';
    }
}

}  // namespace

int upload(const Args& given, CliContext& c) {
    Args args = given;
    UploadFlags flags;
    flags.dry_run = takeFlag(args, "--dry-run");
    flags.keep_settings = takeFlag(args, "--keep-settings");
    flags.json = takeFlag(args, "--json");
    flags.record_by_record = takeFlag(args, "--record-by-record");
    if (flags.dry_run ? args.empty() || args.size() > 2 : args.size() != 2) {
        return usageError(c, flags.dry_run
                                 ? "upload --dry-run takes an update file, and a port if you like"
                                 : "upload takes a port and an update file");
    }
    const std::string path = args.back();
    const auto file = loadUpdateFile(path);
    if (!file) {
        return usageError(c, path +
                                 " is not an update file: it must hold Intel HEX record lines and "
                                 "end with :00000001FF");
    }
    const UploadPlan plan = planUpload(*file);
    if (flags.dry_run) {
        return dryRun(path, *file, plan, flags.json, c);  // the port, if given, is not opened
    }
    if (const std::string refusal = uploadRefusal(plan); !refusal.empty()) {
        c.err << "lumo-cli: " << path << ": " << refusal << '\n';
        return exit_code::kUsage;
    }
    auto port = flags.keep_settings ? connectWithSettings(args[0], c) : connect(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    UploadEngine engine(c.device.diagnostics);
    UploadRun run;
    run.path = path;
    run.file = &*file;
    run.engine = &engine;
    std::optional<Backup> saved;
    if (flags.keep_settings && !saveSettings(*port, flags, run, saved, c)) {
        return exit_code::kUsage;
    }
    if (!engine.erase(*port)) {
        c.err << "lumo-cli: " << upload_text::kEraseFailed << ": nothing was changed\n";
        return exit_code::kUploadFailed;
    }
    const UpdateFile sent{file->caption,
                          linesToSend(file->lines, *port, flags.record_by_record, c)};
    runUpload(port, sent, flags.json, engine, run, c);
    keepSettings(port.get(), saved, plan, args[0], flags.json, run, c);
    run.status = closingStatus(run, c);
    if (flags.json) {
        c.out << runJson(run).dump() << '\n';
    } else if (run.status == exit_code::kOk) {
        c.out << upload_text::kFinished << '\n';
    }
    return run.status;
}

}  // namespace lumo::cli
