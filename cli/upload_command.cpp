#include "cli/upload_command.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "cli/backup_commands.h"
#include "cli/several_ports.h"
#include "cli/history_command.h"
#include "cli/last_words.h"
#include "cli/printable_text.h"
#include "cli/settings_report.h"
#include "cli/upload_progress.h"
#include "cli/upload_texts.h"
#include "device/connect.h"
#include "device/port_advice.h"
#include "os/posix/new_file.h"
#include "update/input_file.h"
#include "update/record_packing.h"
#include "update/update_catalogue.h"
#include "update/upload_check.h"
#include "update/upload_history.h"

namespace lumo::cli {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::chrono::milliseconds kTick{UploadEngine::kTickPeriodMs};  // as the window's timer

constexpr const char* kNothingSent = "nothing was sent to the controller";

Json tallyJson(const AddressTally& t) {
    return Json{{"count", t.count},
                {"first", t.count > 0 ? Json(hexAddress(t.first)) : Json()},
                {"last", t.count > 0 ? Json(hexAddress(t.last)) : Json()}};
}

// What an upload of the file would do, and whether it would start; exits 2
// whenever the real upload would not start or not finish.
int dryRun(const std::string& path, const UpdateFile& file, const UploadPlan& plan, bool json,
           CliContext& c) {
    const std::vector<std::string> refusals = uploadRefusals(plan);
    const std::string vectors = vectorsNote(plan.vectors);
    const bool would_start = refusals.empty();
    if (json) {
        Json out{{"file", path},
                 {"caption", file.caption},
                 {"lines", plan.lines},
                 {"flash_packets", plan.flash_packets},
                 {"flash_bytes", plan.flash_bytes},
                 {"eeprom_packets", plan.eeprom_packets},
                 {"eeprom_bytes", plan.eeprom_bytes},
                 {"skipped_records", plan.skipped_records},
                 {"vectors_not_sent", tallyJson(plan.vectors)},
                 {"replaces_settings", plan.writes_settings},
                 {"would_start", would_start},
                 {"refusals", refusals}};
        c.out << jsonText(out) << '\n';
    } else {
        c.out << file.caption << '\n'
              << "Lines: " << plan.lines << '\n'
              << "Flash packets: " << plan.flash_packets << " (" << plan.flash_bytes << " bytes)\n"
              << "EEPROM packets: " << plan.eeprom_packets << " (" << plan.eeprom_bytes << " bytes)"
              << (plan.writes_settings ? ", over the settings block" : "") << '\n'
              << "Skipped records (outside program memory and the EEPROM): " << plan.skipped_records
              << '\n';
        if (!vectors.empty()) {
            c.out << "Note: " << vectors << '\n';
        }
        for (const auto& refusal : refusals) {
            c.out << refusal << '\n';
        }
        c.out << (would_start
                      ? "Dry run: the upload would start; nothing was sent to the controller\n"
                      : "Dry run: the upload would not start; nothing was sent to the "
                        "controller\n");
    }
    return would_start ? exit_code::kOk : exit_code::kUsage;
}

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

// A command for the user to run next, told at the end of a line of its own
// so that copying it copies nothing else.
struct NextCommand {
    std::string when;     // "once the upload has succeeded, write them back with"
    std::string command;  // "lumo-cli restore pts/3 lumo-settings-0A55-...json"
};

// Everything one upload run found, for the closing lines or the JSON object.
struct UploadRun {
    std::string path;
    std::string port_name;
    const UpdateFile* file = nullptr;
    const UploadEngine* engine = nullptr;
    bool erased = false;
    bool stopped = false;  // an error stop: no restart
    int signal = 0;        // the signal that stopped the upload between two packets
    // The file's records, and those consumed, packed or not: what the
    // progress counts, and where a stop stopped.
    int records = 0;
    int line_counter = 0;
    bool reconnected = false;
    std::string identity;
    std::string settings_file;  // where the kept settings were saved
    std::optional<bool> settings_kept;
    std::string state;  // what the controller holds now and what to do
    std::vector<NextCommand> next;
    int status = exit_code::kOk;
    HistoryEntry history;   // the run's record
    bool recorded = false;  // the run went far enough to be recorded
};

// How the run ended, for the history.
void record(UploadRun& run, HistoryOutcome outcome, UploadCause cause, std::string reason,
            std::string state) {
    run.history.outcome = outcome;
    run.history.cause = cause;
    run.history.reason = std::move(reason);
    run.history.state = std::move(state);
    run.recorded = true;
}

// What went wrong in an upload that ran to its end or stopped on the way,
// as endReason tells it.
UploadCause endCause(const UploadRun& run) {
    if (run.signal != 0) {
        return UploadCause::Interrupted;
    }
    if (run.engine->failure().failed()) {
        return causeOf(run.engine->failure());
    }
    if (!run.reconnected) {
        return UploadCause::NotReconnected;
    }
    if (run.settings_kept && !*run.settings_kept) {
        return UploadCause::SettingsNotRestored;
    }
    return UploadCause::None;
}

// What went wrong in an upload that ran to its end or stopped on the way;
// empty when it finished whole.
std::string endReason(const UploadRun& run) {
    const UploadEngine& engine = *run.engine;
    if (run.signal != 0) {
        return "interrupted by signal " + std::to_string(run.signal);
    }
    if (engine.failure().failed()) {
        return withLineFailure(failureText(engine.failure()), engine.lineFailureText());
    }
    if (!run.reconnected) {
        return "the controller did not answer after its restart";
    }
    if (run.settings_kept && !*run.settings_kept) {
        return "the customer's settings were not written back";
    }
    return {};
}

// A lumo-cli command line on the run's port, quoted for the shell.
std::string commandOnPort(const UploadRun& run, const std::string& command,
                          const std::string& file = {}) {
    return "lumo-cli " + command + " " + shellWord(run.port_name) +
           (file.empty() ? "" : " " + shellWord(file));
}

// Where the customer's settings wait when they were not written back, and
// the restore to run `when` the time comes.
void pointToSettings(UploadRun& run, const std::string& when) {
    if (run.settings_file.empty() || (run.settings_kept && *run.settings_kept)) {
        return;
    }
    run.state += "; the customer's settings are in " + run.settings_file;
    run.next.push_back({when, commandOnPort(run, "restore", run.settings_file)});
}

// The state, its line's failure at its end, then each command on a line of
// its own.
void tellState(UploadRun& run, const std::string& line_failure, CliContext& c) {
    run.state = withLineFailure(run.state, line_failure);
    errorMessage(c) << run.state;
    for (const NextCommand& next : run.next) {
        errorMessage(c) << next.when << ": " << next.command;
    }
}

constexpr const char* kAfterSuccess = "once the upload has succeeded, write them back with";

Json runJson(const UploadRun& run) {
    const UploadReport& report = run.engine->report();
    auto commands = Json::array();
    for (const NextCommand& next : run.next) {
        commands.push_back(next.command);
    }
    const auto software = [](const std::optional<SettingsBlock>& block) {
        return block ? Json(block->version) : Json();
    };
    return Json{
        {"port", run.port_name},
        {"device_id", run.history.device_id.empty() ? Json() : Json(run.history.device_id)},
        {"software_before", software(run.history.settings_before)},
        {"software_after", software(run.history.settings_after)},
        {"outcome", outcomeText(run.history.outcome)},
        {"file", run.path},
        {"caption", run.file->caption},
        {"lines", run.file->lines.size()},
        {"stopped_at_record", run.stopped || run.signal != 0 ? Json(run.line_counter) : Json()},
        {"signal", run.signal != 0 ? Json(run.signal) : Json()},
        {"checksum", checksumText(report.final_check)},
        {"refused", tally(report.refused)},
        {"mismatched_blocks", tally(report.mismatched)},
        {"written_again", tally(report.written_again)},
        {"unconfirmed", tally(report.unconfirmed)},
        {"vectors_not_sent", report.vectors.count},
        {"missing_replies", report.missing_replies},
        {"failure", failureText(run.engine->failure())},
        {"line_failure",
         run.engine->lineFailureText().empty() ? Json() : Json(run.engine->lineFailureText())},
        {"findings", describeReport(report)},
        {"reconnected", run.reconnected},
        {"identity", run.reconnected ? Json(run.identity) : Json()},
        {"settings_file", run.settings_file.empty() ? Json() : Json(run.settings_file)},
        {"settings_kept", run.settings_kept ? Json(*run.settings_kept) : Json()},
        {"state", run.state},
        {"next_commands", commands},
        {"exit_status", run.status}};
}

// The line that tells the run: what happened, the state the controller is
// left in and what to do; answers the exit status that goes with it.
int closingStatus(UploadRun& run, CliContext& c) {
    const UploadEngine& engine = *run.engine;
    const std::string where =
        " at record " + std::to_string(run.line_counter) + " of " + std::to_string(run.records);
    const std::string incomplete =
        "the controller was not restarted and its firmware is incomplete: run the same upload "
        "again to repair it";
    int status = exit_code::kOk;
    if (run.signal != 0) {
        run.state = "upload interrupted" + where + "; " + incomplete;
        status = exit_code::kSignalBase + run.signal;
    } else if (run.stopped) {
        run.state =
            "upload stopped" + where + ": " + failureText(engine.failure()) + "; " + incomplete;
        status = exit_code::kUploadFailed;
    } else if (engine.severity() == UploadSeverity::Incomplete) {
        run.state = "upload failed: " + failureText(engine.failure()) +
                    "; the controller was restarted but its firmware is incomplete";
        run.next.push_back(
            {"to repair it, run the same upload again", commandOnPort(run, "upload", run.path)});
        status = exit_code::kUploadFailed;
    } else if (engine.severity() > UploadSeverity::None) {
        run.state = "upload failed: " + failureText(engine.failure()) +
                    "; the controller was restarted but its firmware may be damaged: run the "
                    "upload again";
        status = exit_code::kUploadFailed;
    } else if (!run.reconnected) {
        run.state =
            "the controller was restarted but did not answer again: check its cable and power";
        run.next.push_back({"then see that it answers with", commandOnPort(run, "info")});
        status = exit_code::kNoController;
    } else if (run.settings_kept && !*run.settings_kept) {
        run.state = "the update is complete, but the customer's settings were not written back";
        status = exit_code::kRefused;
    } else {
        run.state = kUploadFinished;
        return exit_code::kOk;
    }
    pointToSettings(run, status == exit_code::kRefused ? "to write them back, run"
                         : status == exit_code::kNoController
                             ? "once it answers, write them back with"
                             : kAfterSuccess);
    tellState(run, engine.lineFailureText(), c);
    return status;
}

// The run told: as one JSON object, or else the closing line of an upload
// that finished (a failure was told on the error stream); answers its exit
// status.
int tellResult(const UploadRun& run, bool json, CliContext& c) {
    if (c.result != nullptr) {
        *c.result << jsonText(runJson(run)) << '\n' << std::flush;
    }
    if (json) {
        c.out << jsonText(runJson(run)) << '\n';
    } else if (run.status == exit_code::kOk) {
        c.out << kUploadFinished << '\n';
    }
    return run.status;
}

// The file as it goes out: program data in packets of whole write blocks,
// as large as the controller said it takes; record by record, as the window
// sends it, when asked so or when the controller said nothing to pack by.
std::vector<UploadStep> stepsToSend(const std::vector<std::string>& lines, const SerialPort& port,
                                    bool record_by_record, CliContext& c) {
    if (record_by_record) {
        return packRecords(lines, WriteGeometry{});
    }
    const WriteGeometry geometry = writeGeometry(port.info());
    if (!geometry.allowsPacking()) {
        errorMessage(c) << "the controller tells no packet size that holds whole write blocks "
                           "(largest packet "
                        << geometry.largest_packet << " bytes, write block " << geometry.block
                        << " bytes): the upload goes record by record";
    }
    return packRecords(lines, geometry);
}

enum class TicksEnd { Finished, Stopped, Interrupted };

// Ticks paced as the window's timer: a tick starts 10 ms after the last one
// started, or at once when that one took longer. A stop signal ends the
// upload between two packets, never inside one.
TicksEnd runTicks(UploadEngine& engine, SerialPort& port, std::deque<UploadStep>& queue,
                  int& line_counter, UploadProgress& progress, CliContext& c) {
    for (;;) {
        const auto started = std::chrono::steady_clock::now();
        const auto outcome = engine.uploadTick(port, queue, line_counter, progress);
        if (outcome != UploadEngine::TickOutcome::Continue || c.stopSignal() != 0) {
            progress.endLine();
            // A signal that came while the tick waited on a silent line is
            // what ended the upload.
            return outcome == UploadEngine::TickOutcome::QueueEmpty ? TicksEnd::Finished
                   : c.stopSignal() != 0                            ? TicksEnd::Interrupted
                                                                    : TicksEnd::Stopped;
        }
        const auto spent = std::chrono::steady_clock::now() - started;
        if (spent < kTick) {
            c.device.clock.sleepMs(static_cast<std::uint32_t>(
                std::chrono::ceil<std::chrono::milliseconds>(kTick - spent).count()));
        }
    }
}

struct UploadFlags {
    bool dry_run = false;
    bool keep_settings = false;
    std::string settings_file;  // named with --keep-settings=FILE; else a free name is chosen
    bool json = false;
    bool record_by_record = false;
};

// The settings saved to a new file, whole and on the disk, before the
// erase; false when they could not be, and nothing is erased.
bool saveSettings(const SerialPort& port, const UploadFlags& flags, UploadRun& run,
                  std::optional<Backup>& saved, CliContext& c) {
    saved = backupOf(port);
    std::string error;
    const std::string text = backupJson(*saved);
    run.settings_file =
        flags.settings_file.empty()
            ? createNewNumberedFile(keptSettingsStem(*saved, run.port_name), ".json", text, error)
            : (createNewFile(flags.settings_file, text, error) ? flags.settings_file : "");
    if (run.settings_file.empty()) {
        errorMessage(c) << error << ": nothing was erased";
        record(run, HistoryOutcome::NotStarted, UploadCause::SettingsNotSaved, error,
               "nothing was erased");
        run.settings_file.clear();
        return false;
    }
    if (!flags.json) {
        c.out << "Settings saved to " << run.settings_file << '\n';
    }
    return true;
}

// After the reconnection: the saved settings written back as the controller
// held them; without saved settings, the notice that the file's replaced them.
void keepSettings(SerialPort* port, const std::optional<Backup>& saved, const UploadPlan& plan,
                  bool json, UploadRun& run, CliContext& c) {
    if (saved) {
        if (port == nullptr || run.stopped || !port->settingsRead()) {
            run.settings_kept = false;  // nothing to write to, or nothing read to write over
            return;
        }
        SettingsFrame result;
        std::string error;
        run.settings_kept = writeBack(*port, saved->block, result, error);
        if (!*run.settings_kept) {
            errorMessage(c) << withLineFailure(error, port->lineFailureText());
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

// The ticks, and the end with its restart and reconnection.
void runUpload(std::unique_ptr<SerialPort>& port, const UploadPlan& plan,
               std::vector<UploadStep> steps, bool json, UploadEngine& engine, UploadRun& run,
               CliContext& c) {
    const auto style = json                ? UploadProgress::Style::Silent
                       : c.out_is_terminal ? UploadProgress::Style::LiveLine
                                           : UploadProgress::Style::PlainLines;
    UploadProgress progress(c.out, style, plan.data_bytes);
    if (!json) {
        c.out << run.file->caption << '\n';
    }
    std::deque<UploadStep> queue(std::make_move_iterator(steps.begin()),
                                 std::make_move_iterator(steps.end()));
    run.records = static_cast<int>(plan.lines);
    engine.start();
    const TicksEnd end = runTicks(engine, *port, queue, run.line_counter, progress, c);
    if (end != TicksEnd::Finished) {
        run.stopped = true;
        run.signal = end == TicksEnd::Interrupted ? c.stopSignal() : 0;
        return;
    }
    const bool matched = engine.finishUpload(port, c.device, progress);
    run.reconnected = port != nullptr;
    takeReconnected(run.history, port.get());
    run.identity = port ? port->identity() : "";
    const UploadReport::Tally& written_again = engine.report().written_again;
    run.history.written_again = written_again.count;
    if (!json) {
        if (written_again.count > 0) {
            c.out << "Written again: " << writtenAgainText(written_again) << '\n';
        }
        c.out << (matched ? "Checksum: matching" : "Checksum: not matching") << '\n'
              << (port ? "Reconnected: " + port->identity() : std::string(kNoDeviceText)) << '\n';
    }
}

// From the erase to the end of the run, what a second Ctrl-C or SIGTERM,
// which ends the program at once, leaves said: the state the controller
// may be in and the commands that repair it, on the error stream and as the
// run's history line.
class EndAtOnceWords {
public:
    EndAtOnceWords(const UploadRun& run, CliContext& c)
        : m_history(c.keep_history ? c.history : nullptr) {
        const std::string state = "the controller may be erased and its firmware incomplete";
        std::string words =
            "upload ended at once by a second signal: " + state + '\n' +
            "to repair it, run the same upload again: " + commandOnPort(run, "upload", run.path) +
            '\n';
        if (!run.settings_file.empty()) {
            words += std::string(kAfterSuccess) + ": " +
                     commandOnPort(run, "restore", run.settings_file) + '\n';
        }
        prepareLastWords(words);
        if (m_history != nullptr) {
            HistoryEntry entry = run.history;
            entry.outcome = HistoryOutcome::Stopped;
            entry.cause = UploadCause::EndedAtOnce;
            entry.reason = "ended at once by a second signal";
            entry.state = state + ": run the same upload again to repair it";
            m_history->prepareLine(historyLine(entry));
        }
    }
    ~EndAtOnceWords() {
        dropLastWords();
        if (m_history != nullptr) {
            m_history->dropPreparedLine();
        }
    }
    EndAtOnceWords(const EndAtOnceWords&) = delete;
    EndAtOnceWords& operator=(const EndAtOnceWords&) = delete;

private:
    HistoryStore* m_history;
};

// Saves the settings when asked, erases, uploads and keeps the settings;
// answers the exit status.
int eraseAndUpload(std::unique_ptr<SerialPort>& port, const UpdateFile& file,
                   const UploadPlan& plan, const UploadFlags& flags, UploadRun& run,
                   CliContext& c) {
    UploadEngine engine(c.device.diagnostics);
    run.engine = &engine;
    std::optional<Backup> saved;
    if (flags.keep_settings && !saveSettings(*port, flags, run, saved, c)) {
        return exit_code::kUsage;
    }
    if (const int stopped = stopBefore("the erase", c); stopped != 0) {
        if (!run.settings_file.empty()) {
            std::remove(run.settings_file.c_str());  // made for this upload, which never began
        }
        record(run, HistoryOutcome::NotStarted, UploadCause::StoppedBeforeErase,
               "stopped by signal " + std::to_string(c.stopSignal()) + " before the erase",
               "nothing was changed");
        return stopped;
    }
    const EndAtOnceWords end_at_once(run, c);
    switch (engine.erase(*port, kSlowEraseWait)) {
        case UploadEngine::EraseOutcome::NotSent:
            errorMessage(c) << withLineFailure(std::string(kEraseNotSent) + ": nothing was changed",
                                               engine.lineFailureText());
            record(run, HistoryOutcome::NotStarted, UploadCause::EraseNotSent,
                   withLineFailure(kEraseNotSent, engine.lineFailureText()), "nothing was changed");
            return exit_code::kUploadFailed;
        case UploadEngine::EraseOutcome::Unconfirmed:
            run.state =
                "the controller did not confirm the erase: it may be erased, run the upload again";
            pointToSettings(run, kAfterSuccess);
            tellState(run, engine.lineFailureText(), c);
            record(run, HistoryOutcome::Stopped, UploadCause::EraseUnconfirmed,
                   withLineFailure("the controller did not confirm the erase",
                                   engine.lineFailureText()),
                   run.state);
            run.status = exit_code::kUploadFailed;
            return tellResult(run, flags.json, c);
        case UploadEngine::EraseOutcome::Done:
            break;
    }
    runUpload(port, plan, stepsToSend(file.lines, *port, flags.record_by_record, c), flags.json,
              engine, run, c);
    keepSettings(port.get(), saved, plan, flags.json, run, c);
    run.status = closingStatus(run, c);
    record(run, run.stopped ? HistoryOutcome::Stopped : outcomeAtEnd(engine.report()),
           endCause(run), endReason(run), run.state);
    return tellResult(run, flags.json, c);
}

// The plan for a file that may be sent; none, after saying why and
// recording the refusal with the port as given, for one refused.
std::optional<UploadPlan> planOrRefuse(const UpdateFile* file, const FileRejection& rejection,
                                       UploadRun& run, CliContext& c) {
    if (file == nullptr) {
        const std::string not_an_update_file = notAnUpdateFileText(rejection);
        record(run, HistoryOutcome::NotStarted, UploadCause::FileRefused, not_an_update_file,
               kNothingSent);
        usageError(c, run.path + " is " + not_an_update_file);
        return std::nullopt;
    }
    UploadPlan plan = planUpload(*file);
    if (const std::string refusal = uploadRefusal(plan); !refusal.empty()) {
        record(run, HistoryOutcome::NotStarted, UploadCause::FileRefused, refusal, kNothingSent);
        errorMessage(c) << run.path << ": " << refusal;
        return std::nullopt;
    }
    return plan;
}

// The file checked, the controller found, and the upload run; a file
// refused is recorded with the port as given, a port without a controller
// is not.
int checkAndUpload(const UpdateFile* file, const FileRejection& rejection, const UploadFlags& flags,
                   UploadRun& run, CliContext& c) {
    const std::optional<UploadPlan> plan = planOrRefuse(file, rejection, run, c);
    if (!plan) {
        return exit_code::kUsage;
    }
    run.file = file;
    auto port =
        flags.keep_settings ? connectWithSettings(run.port_name, c) : connect(run.port_name, c);
    if (!port) {
        return exit_code::kNoController;
    }
    takeController(run.history, *port);
    return eraseAndUpload(port, *file, *plan, flags, run, c);
}

// The file checked once for every controller, before any is touched, then
// one lumo-cli a port.
int checkAndUploadOnPorts(const UpdateFile* file, const FileRejection& rejection,
                          const UploadFlags& flags, UploadRun& run, CliContext& c) {
    if (!flags.settings_file.empty()) {
        return usageError(c,
                          "one file cannot keep the settings of several controllers: give "
                          "--keep-settings alone, and each gets a file named by its port");
    }
    if (!planOrRefuse(file, rejection, run, c)) {
        return exit_code::kUsage;
    }
    const std::vector<std::string> ports = portsNamed(run.port_name, c);
    if (ports.empty()) {
        return run.port_name == "all" ? exit_code::kNoController : exit_code::kUsage;
    }
    std::vector<std::string> child_args = {run.path};
    if (flags.keep_settings) {
        child_args.emplace_back("--keep-settings");
    }
    if (flags.record_by_record) {
        child_args.emplace_back("--record-by-record");
    }
    if (!c.keep_history) {
        child_args.emplace_back(kNoHistoryOption);
    }
    return uploadOnPorts(ports, child_args, flags.json, c);
}

// The run's record as far as the command line tells it.
HistoryEntry historyEntry(const std::string& port, const std::string& path, std::string_view bytes,
                          const CliContext& c) {
    HistoryEntry entry;
    entry.time = utcTimeText(std::chrono::system_clock::now());
    entry.tool = kProgramName;
    entry.tool_version = c.version;
    entry.port = port;
    entry.file = uploadedFile(std::filesystem::path(path).filename().string(), bytes);
    return entry;
}

// An update file refused before it was read whole (no regular file, too
// large, unreadable) has its history line as a damaged one has: the file
// by name alone, for its bytes were never read.
void recordUnreadFile(const std::string& port, const std::string& path, const std::string& refusal,
                      CliContext& c) {
    UploadRun run;
    run.history = historyEntry(port, path, {}, c);
    run.history.file = {std::filesystem::path(path).filename().string(), std::nullopt, ""};
    record(run, HistoryOutcome::NotStarted, UploadCause::FileUnreadable, refusal, kNothingSent);
    keepHistory(run.history, c);
}

}  // namespace

int upload(const Args& given, CliContext& c) {
    Args args = given;
    UploadFlags flags;
    flags.dry_run = takeFlag(args, "--dry-run");
    flags.keep_settings = takeFlag(args, "--keep-settings");
    if (takeFlagValue(args, "--keep-settings", flags.settings_file)) {
        if (flags.settings_file.empty()) {
            return usageError(c, "--keep-settings= needs the name of the file to keep them in");
        }
        flags.keep_settings = true;
    }
    flags.json = takeFlag(args, "--json");
    flags.record_by_record = takeFlag(args, "--record-by-record");
    if (flags.dry_run ? args.empty() || args.size() > 2 : args.size() != 2) {
        return usageError(c, flags.dry_run
                                 ? "upload --dry-run takes an update file, and a port if you like"
                                 : "upload takes a port and an update file");
    }
    const std::string path = args.back();
    std::string bytes;
    if (const std::string problem = readInputFile(path, kMaxUpdateFileBytes, bytes);
        !problem.empty()) {
        const std::string refusal = inputRefusal(path, problem, "an update file");
        errorMessage(c) << refusal << "; nothing was sent";
        if (!flags.dry_run) {
            recordUnreadFile(args[0], path, refusal, c);
        }
        return exit_code::kUsage;
    }
    // One reading of the file: what is checked and sent is what the history names.
    FileRejection rejection;
    const std::optional<UpdateFile> file = acceptUpdateText(bytes, &rejection);
    if (flags.dry_run) {
        return file ? dryRun(path, *file, planUpload(*file), flags.json, c)
                    : usageError(c, path + " is " + notAnUpdateFileText(rejection));
    }
    UploadRun run;
    run.path = path;
    run.port_name = args[0];
    run.history = historyEntry(args[0], path, bytes, c);
    const int status =
        namesSeveralPorts(args[0])
            ? checkAndUploadOnPorts(file ? &*file : nullptr, rejection, flags, run, c)
            : checkAndUpload(file ? &*file : nullptr, rejection, flags, run, c);
    if (run.recorded) {
        keepHistory(run.history, c);  // after the upload has told its result
    }
    return status;
}

}  // namespace lumo::cli
