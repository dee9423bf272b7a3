/*
 * Takes an upload from the command line to its exit status. upload() parses the flags, reads the
 * file once and chooses between a dry run, one port and several. For one port the file is judged
 * before the connection is made; then the settings are saved if asked, the controller is erased,
 * the records are sent and the settings are dealt with. One UploadRun goes through these steps and
 * gathers what they find. record() marks it for the history, which upload() writes last, after the
 * result has been told.
 */
#include "cli/upload_command.h"

#include <cstdio>
#include <deque>
#include <optional>

#include "cli/dry_run.h"
#include "cli/end_at_once.h"
#include "cli/history_command.h"
#include "cli/kept_settings.h"
#include "cli/several_ports.h"
#include "cli/upload_progress.h"
#include "cli/upload_run.h"
#include "cli/upload_sending.h"
#include "cli/upload_texts.h"
#include "device/connect.h"
#include "update/input_file.h"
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

struct UploadFlags {
    bool dry_run = false;
    bool keep_settings = false;
    std::string settings_file;  // named with --keep-settings=FILE; else a free name is chosen
    bool json = false;
    bool record_by_record = false;
};

// The ticks, and the end with its restart and reconnection.
void runUpload(std::unique_ptr<SerialPort>& port, const UploadPlan& plan,
               std::vector<UploadStep> steps, bool json, UploadEngine& engine, UploadRun& run,
               CliContext& c) {
    // JSON comes first, so that even on a terminal no progress is drawn; the caption and tellEnd()
    // below are held back by the same flag.
    const auto style = json                ? UploadProgress::Style::Silent
                       : c.out_is_terminal ? UploadProgress::Style::LiveLine
                                           : UploadProgress::Style::PlainLines;
    UploadProgress progress(c.out, style, plan.data_bytes, c.device.diagnostics);
    if (!json) {
        c.out << updateFileCaption(run.file->version) << '\n';
    }
    // The steps are moved, not copied, so `steps` must not be read after this.
    std::deque<UploadStep> queue(std::make_move_iterator(steps.begin()),
                                 std::make_move_iterator(steps.end()));
    // Set before the first tick, because a run that stops is told by closingStatus() as "at record
    // 12 of 340" from line_counter and this count.
    run.records = static_cast<int>(plan.lines);
    engine.start();
    const TicksEnd end = runTicks(engine, *port, queue, run.line_counter, progress, c);
    // Leaving here skips finishUpload(), so a stopped upload gets no restart. The signal stays 0
    // for an error stop; closingStatus() and endCause() tell an interruption from an error by that
    // alone.
    if (end != TicksEnd::Finished) {
        run.stopped = true;
        run.signal = end == TicksEnd::Interrupted ? c.stopSignal() : 0;
        return;
    }
    // The engine gets the owning pointer itself and may leave it empty when the controller does
    // not come back. From here on the port has to be checked for null, and no earlier reference to
    // *port may be used.
    engine.finishUpload(port, c.device, progress);
    run.reconnected = port != nullptr;
    takeReconnected(run.history, port.get());
    run.identity = port ? identityText(*port) : "";
    run.history.written_again = engine.report().written_again.count;
    if (!json) {
        tellEnd(run, c);
    }
}

// Saves the settings when asked, erases, uploads and keeps the settings;
// answers the exit status.
int eraseAndUpload(std::unique_ptr<SerialPort>& port, const UploadPlan& plan,
                   const UploadFlags& flags, UploadRun& run, CliContext& c) {
    UploadEngine engine(c.device.diagnostics);
    run.engine = &engine;
    std::optional<Backup> saved;
    // Saved before the erase, so that a failed save ends the run while the controller still has
    // its firmware.
    if (flags.keep_settings &&
        !saveSettings(*port, flags.settings_file, flags.json, run, saved, c)) {
        return exit_code::kUsage;
    }
    // The last look for a signal before the erase; a stop here can still truthfully record that
    // nothing was changed.
    if (const int stopped = stopBefore("the erase", c); stopped != 0) {
        if (!run.settings_file.empty()) {
            std::remove(run.settings_file.c_str());  // made for this upload, which never began
        }
        record(run, HistoryOutcome::NotStarted, UploadCause::StoppedBeforeErase,
               "stopped by signal " + std::to_string(c.stopSignal()) + " before the erase",
               "nothing was changed");
        return stopped;
    }
    // A named object, not a temporary: it lives until this function returns, across the erase, the
    // sending, the settings and the telling of the result.
    const EndAtOnceWords end_at_once(run, c);
    // Only Done goes on to the sending. NotSent ends with the controller unchanged, whereas
    // Unconfirmed counts as a stopped upload, since the erase may have happened without its reply.
    switch (engine.erase(*port, kSlowEraseWait)) {
        case UploadEngine::EraseOutcome::NotSent:
            errorMessage(c) << withLineFailure(std::string(kEraseNotSent) + ": nothing was changed",
                                               lineFailureText(engine.failure()));
            record(run, HistoryOutcome::NotStarted, UploadCause::EraseNotSent,
                   withLineFailure(kEraseNotSent, lineFailureText(engine.failure())),
                   "nothing was changed");
            return exit_code::kUploadFailed;
        case UploadEngine::EraseOutcome::Unconfirmed:
            // The order matters: pointToSettings() appends to this text, tellState() adds the line
            // failure and prints it, and record() then stores the finished state in the history.
            run.state = std::string(kEraseUnconfirmed) + ": it may be erased, run the upload again";
            pointToSettings(run, kAfterSuccess);
            tellState(run, lineFailureText(engine.failure()), c);
            record(run, HistoryOutcome::Stopped, UploadCause::EraseUnconfirmed,
                   withLineFailure(kEraseUnconfirmed, lineFailureText(engine.failure())),
                   run.state);
            // Set before tellResult(), which puts the status in the result and returns it.
            run.status = exit_code::kUploadFailed;
            return tellResult(run, flags.json, c);
        case UploadEngine::EraseOutcome::Done:
            break;
    }
    runUpload(port, plan, stepsToSend(plan.records, *port, flags.record_by_record, c), flags.json,
              engine, run, c);
    // Comes before closingStatus(), which reads run.settings_kept to choose the exit status. The
    // port is handed over as a plain pointer because it may be null after a failed reconnection.
    keepSettings(port.get(), saved, plan, flags.json, run, c);
    // Builds run.state as well as the status, so it must precede record(), which copies that text.
    run.status = closingStatus(run, c);
    // A stopped run is named Stopped here without asking outcomeAtEnd(), which judges the report
    // of an upload that reached its end.
    record(run, run.stopped ? HistoryOutcome::Stopped : outcomeAtEnd(engine.report()),
           endCause(run), endReason(run), run.state);
    return tellResult(run, flags.json, c);
}

// The plan for a file that may be sent; none, after saying why and
// recording the refusal with the port as given, for one refused.
std::optional<UploadPlan> planOrRefuse(const UpdateFile* file, const FileRejection& rejection,
                                       UploadRun& run, CliContext& c) {
    // Null when acceptUpdateText() gave no file; `rejection` then holds the reason.
    if (file == nullptr) {
        const std::string not_an_update_file = notAnUpdateFileText(rejection);
        record(run, HistoryOutcome::NotStarted, UploadCause::FileRefused, not_an_update_file,
               kNothingSent);
        usageError(c, run.path + " is " + not_an_update_file);
        return std::nullopt;
    }
    // A well-formed update file can still be refused, when uploadRefusal() finds a reason in its
    // plan.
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
    // Must be set before the upload begins: runUpload() reads the version for its caption through
    // this pointer.
    run.file = file;
    auto port =
        flags.keep_settings ? connectWithSettings(run.port_name, c) : connect(run.port_name, c);
    if (!port) {
        return exit_code::kNoController;
    }
    // Done before the erase, while the controller still runs what it had.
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
    // Only the presence of a plan counts here. The plan itself is dropped, as the children are
    // given the path.
    if (!planOrRefuse(file, rejection, run, c)) {
        return exit_code::kUsage;
    }
    const std::vector<std::string> ports = portsNamed(run.port_name, c);
    if (ports.empty()) {
        return noPortsStatus(run.port_name, c);
    }
    // The port is not among these arguments, and --json goes to uploadOnPorts() as a value of its
    // own. --keep-settings is passed without a file name, so each child chooses one.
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

}  // namespace

int upload(const Args& given, CliContext& c) {
    // A copy, because each flag found is taken out; what remains is counted below as port and
    // file.
    Args args = given;
    UploadFlags flags;
    flags.dry_run = takeFlag(args, "--dry-run");
    flags.keep_settings = takeFlag(args, "--keep-settings");
    // The form with a name also turns the flag on. An empty name is refused, because an empty
    // settings_file later means that a name is to be chosen.
    if (takeFlagValue(args, "--keep-settings", flags.settings_file)) {
        if (flags.settings_file.empty()) {
            return usageError(c, "--keep-settings= needs the name of the file to keep them in");
        }
        flags.keep_settings = true;
    }
    flags.json = takeFlag(args, "--json");
    flags.record_by_record = takeFlag(args, "--record-by-record");
    // A dry run takes one or two arguments, a real upload exactly two. The file is the last in
    // both, hence args.back() below.
    if (flags.dry_run ? args.empty() || args.size() > 2 : args.size() != 2) {
        return usageError(
            c, flags.dry_run ? "upload --dry-run takes an update file, and a port if you like"
                             : "upload takes a port and an update file" + severalPortsHint(args));
    }
    const std::string path = args.back();
    std::string bytes;
    if (const InputProblem problem = readInputFile(path, kMaxUpdateFileBytes, bytes)) {
        const std::string refusal = inputRefusal(path, problem, "an update file");
        errorMessage(c) << refusal << "; nothing was sent";
        // A dry run leaves no history, and with a single argument args[0] would be the file, not a
        // port.
        if (!flags.dry_run) {
            recordUnreadFile(args[0], path, refusal, c);
        }
        return exit_code::kUsage;
    }
    // One reading of the file: what is checked and sent is what the history names.
    FileRejection rejection;
    // Owns the parsed file for the rest of the function; run.file points into it, so it has to
    // outlive the run.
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
    // False when no controller was found. For several ports it is true only if the file was
    // refused, as uploadOnPorts() is not given this run.
    if (run.recorded) {
        keepHistory(run.history, c);  // after the upload has told its result
    }
    return status;
}

}  // namespace lumo::cli
