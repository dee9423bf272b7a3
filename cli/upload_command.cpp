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
#include "cli/dry_run.h"
#include "cli/history_command.h"
#include "cli/last_words.h"
#include "cli/printable_text.h"
#include "cli/settings_report.h"
#include "cli/several_ports.h"
#include "cli/upload_progress.h"
#include "cli/upload_run.h"
#include "cli/upload_texts.h"
#include "device/connect.h"
#include "os/posix/new_file.h"
#include "update/input_file.h"
#include "update/record_packing.h"
#include "update/update_catalogue.h"
#include "update/upload_check.h"
#include "update/upload_history.h"
#include "words/file_words.h"
#include "words/identity_words.h"
#include "words/port_words.h"
#include "words/refusal_words.h"
#include "words/upload_words.h"

namespace lumo::cli {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::chrono::milliseconds kTick{UploadEngine::kTickPeriodMs};  // as the window's timer

constexpr const char* kNothingSent = "nothing was sent to the controller";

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

// The file's records, as its plan decoded them, as they go out: program
// data in packets of whole write blocks, as large as the controller said it
// takes; record by record, as the window sends it to a controller that tells
// no packet size, when asked so or when the controller said nothing to pack by.
std::vector<UploadStep> stepsToSend(const std::vector<HexRecord>& records, const SerialPort& port,
                                    bool record_by_record, CliContext& c) {
    if (record_by_record) {
        return packRecords(records, WriteGeometry{});
    }
    const WriteGeometry geometry = writeGeometry(port.info());
    if (!geometry.allowsPacking()) {
        errorMessage(c) << "the controller tells no packet size that holds whole write blocks "
                           "(largest packet "
                        << geometry.largest_packet << " bytes, write block " << geometry.block
                        << " bytes): the upload goes record by record";
    }
    return packRecords(records, geometry);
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

// The ticks, and the end with its restart and reconnection.
void runUpload(std::unique_ptr<SerialPort>& port, const UploadPlan& plan,
               std::vector<UploadStep> steps, bool json, UploadEngine& engine, UploadRun& run,
               CliContext& c) {
    const auto style = json                ? UploadProgress::Style::Silent
                       : c.out_is_terminal ? UploadProgress::Style::LiveLine
                                           : UploadProgress::Style::PlainLines;
    UploadProgress progress(c.out, style, plan.data_bytes, c.device.diagnostics);
    if (!json) {
        c.out << updateFileCaption(run.file->version) << '\n';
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
    engine.finishUpload(port, c.device, progress);
    run.reconnected = port != nullptr;
    takeReconnected(run.history, port.get());
    run.identity = port ? identityText(*port) : "";
    run.history.written_again = engine.report().written_again.count;
    if (!json) {
        tellEnd(run, c);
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
int eraseAndUpload(std::unique_ptr<SerialPort>& port, const UploadPlan& plan,
                   const UploadFlags& flags, UploadRun& run, CliContext& c) {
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
                                               lineFailureText(engine.failure()));
            record(run, HistoryOutcome::NotStarted, UploadCause::EraseNotSent,
                   withLineFailure(kEraseNotSent, lineFailureText(engine.failure())),
                   "nothing was changed");
            return exit_code::kUploadFailed;
        case UploadEngine::EraseOutcome::Unconfirmed:
            run.state =
                "the controller did not confirm the erase: it may be erased, run the upload again";
            pointToSettings(run, kAfterSuccess);
            tellState(run, lineFailureText(engine.failure()), c);
            record(run, HistoryOutcome::Stopped, UploadCause::EraseUnconfirmed,
                   withLineFailure("the controller did not confirm the erase",
                                   lineFailureText(engine.failure())),
                   run.state);
            run.status = exit_code::kUploadFailed;
            return tellResult(run, flags.json, c);
        case UploadEngine::EraseOutcome::Done:
            break;
    }
    runUpload(port, plan, stepsToSend(plan.records, *port, flags.record_by_record, c), flags.json,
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
    return eraseAndUpload(port, *plan, flags, run, c);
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
    if (const InputProblem problem = readInputFile(path, kMaxUpdateFileBytes, bytes)) {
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
