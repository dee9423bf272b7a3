#include "cli/commands/upload_command.h"

#include <cstdio>
#include <deque>
#include <optional>

#include "cli/dry_run.h"
#include "cli/end_at_once.h"
#include "cli/kept_settings.h"
#include "cli/several_ports.h"
#include "cli/upload_progress.h"
#include "cli/upload_run.h"
#include "cli/upload_sending.h"
#include "cli/upload_texts.h"
#include "device/connect.h"
#include "update/input_file.h"
#include "update/update_catalogue.h"
#include "update/update_course.h"
#include "update/upload_check.h"
#include "update/upload_history.h"
#include "words/file_words.h"
#include "words/identity_words.h"
#include "words/port_words.h"
#include "words/refusal_words.h"
#include "words/upload_words.h"

namespace lumo::cli {
namespace {

// How the upload shows its progress and phases: nothing under --json, one
// live line on a terminal, plain lines otherwise.
UploadProgress::Style progressStyle(bool json, const CliContext& c) {
    return json                ? UploadProgress::Style::Silent
           : c.out_is_terminal ? UploadProgress::Style::LiveLine
                               : UploadProgress::Style::PlainLines;
}

// The ticks, and the end with its restart and reconnection.
void runUpload(std::unique_ptr<SerialPort>& port, const UploadPlan& plan, bool json,
               UpdateCourse& course, UploadProgress& progress, UploadRun& run, CliContext& c) {
    run.records = static_cast<int>(plan.lines);
    const TicksEnd end = runTicks(course, *port, progress, c);
    run.line_counter = course.lineCounter();
    if (end != TicksEnd::Finished) {
        course.stopped();
        run.stopped = true;
        run.signal = end == TicksEnd::Interrupted ? c.stopSignal() : 0;
        return;
    }
    course.finish(port, c.device, progress);
    progress.endLine();
    run.in_bootloader = course.leftInBootloader();
    run.reconnected = course.reconnected();
    run.identity = run.reconnected ? identityText(*port) : "";
    run.history.settings_after = course.settingsAfter();
    run.history.written_again = course.engine().report().written_again.count;
    if (!json) {
        tellEnd(run, c);
    }
}

// The customer's settings kept (and, when asked, a copy saved), the erase,
// the upload and the customer's settings written back; answers the exit
// status.
int eraseAndUpload(std::unique_ptr<SerialPort>& port, const UploadPlan& plan,
                   const UploadFlags& flags, UploadRun& run, CliContext& c) {
    UpdateCourse course(c.device.diagnostics, c.kept_choices);
    run.course = &course;
    CourseOptions options;
    options.record_by_record = flags.record_by_record;
    options.keep_customers_choices = !flags.file_settings;
    if (!flags.record_by_record) {
        noteRecordByRecord(*port, c);
    }
    course.prepare(*port, plan, options, port->settings().block, identityText(*port));
    if (!course.choices().keep_error.empty()) {
        errorMessage(c) << "the customer's settings cannot be kept between runs ("
                        << course.choices().keep_error
                        << "): they go back at the end of this upload, and an upload stopped on "
                           "the way loses them; --keep-settings saves a copy";
    }
    run.settings_file = course.choices().place;
    run.settings_in_store = !run.settings_file.empty();
    run.settings_from_earlier_run = course.choices().from_earlier_run;
    if (flags.keep_copy &&
        !saveSettings(*port, course.choices(), flags.settings_file, flags.json, run, c)) {
        course.cancel();
        return exit_code::kUsage;
    }
    if (run.settings_from_earlier_run && !flags.json) {
        c.out << "The customer's settings kept by an earlier upload that did not finish are in "
              << run.settings_file << ": they go back once this one has finished\n";
    }
    if (const int stopped = stopBefore("the erase", c); stopped != 0) {
        if (run.settings_copy_made) {
            std::remove(run.settings_file.c_str());  // made for this upload, which never began
        }
        course.cancel();
        record(run, HistoryOutcome::NotStarted, UploadCause::StoppedBeforeErase,
               "stopped by signal " + std::to_string(c.stopSignal()) + " before the erase",
               "nothing was changed");
        return stopped;
    }
    const EndAtOnceWords end_at_once(run, c);
    UploadProgress progress(c.out, progressStyle(flags.json, c), plan.data_bytes,
                            c.device.diagnostics, c.out_columns);
    if (!flags.json) {
        c.out << updateFileCaption(run.file->version) << '\n';
    }
    progress.phaseBegun(UploadPhase::Erasing);
    const CourseStart erased = course.erase(*port);
    progress.endLine();
    switch (erased) {
        case CourseStart::EraseNotSent:
            if (run.settings_copy_made) {
                std::remove(run.settings_file.c_str());  // nothing changed
            }
            run.settings_file.clear();
            errorMessage(c) << withLineFailure(std::string(kEraseNotSent) + ": nothing was changed",
                                               lineFailureText(course.engine().failure()));
            record(run, HistoryOutcome::NotStarted, UploadCause::EraseNotSent,
                   withLineFailure(kEraseNotSent, lineFailureText(course.engine().failure())),
                   "nothing was changed");
            return exit_code::kUploadFailed;
        case CourseStart::EraseUnconfirmed:
            run.settings_kept =
                options.keep_customers_choices ? std::optional(false) : std::nullopt;
            run.state = std::string(kEraseUnconfirmed) + ": it may be erased, run the upload again";
            run.next.push_back({"to repair it, run the same upload again", sameUpload(run)});
            pointToSettings(run, kAfterSuccess);
            tellState(run, lineFailureText(course.engine().failure()), c);
            record(run, HistoryOutcome::Stopped, UploadCause::EraseUnconfirmed,
                   withLineFailure(kEraseUnconfirmed, lineFailureText(course.engine().failure())),
                   run.state);
            run.status = exit_code::kUploadFailed;
            return tellResult(run, flags.json, c);
        default:
            break;
    }
    runUpload(port, plan, flags.json, course, progress, run, c);
    tellChoices(course, plan, flags.json, run, c);
    run.status = closingStatus(run, c);
    record(run, course.historyOutcome(), endCause(run), endReason(run), run.state);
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
        flags.file_settings ? connect(run.port_name, c) : connectWithSettings(run.port_name, c);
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
        return noPortsStatus(run.port_name, c);
    }
    // Each does what this upload was asked to do.
    std::vector<std::string> child_args = {run.path};
    child_args.insert(child_args.end(), flags.options.begin(), flags.options.end());
    if (!c.keep_history) {
        child_args.emplace_back(kNoHistoryOption);
    }
    return uploadOnPorts(ports, child_args, run.history.file.sha256, flags.json, c);
}

// The update file changed since the lumo-cli that started this one checked
// it: refused, and recorded with the port as given.
int refuseChangedFile(UploadRun& run) {
    record(run, HistoryOutcome::NotStarted, UploadCause::FileRefused, kChangedSinceChecked,
           kNothingSent);
    return exit_code::kUsage;
}

}  // namespace

int upload(const UploadFlags& flags, CliContext& c) {
    const Args& args = flags.words;
    if (flags.file_settings && flags.keep_copy) {
        return usageError(c,
                          "--file-settings takes the update file's settings, --keep-settings "
                          "keeps the customer's: give one of them");
    }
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
        if (!flags.dry_run) {
            recordUnreadFile(args[0], path, refusal, c);
        }
        return exit_code::kUsage;
    }
    // One reading of the file: what is checked and sent is what the history names.
    FileRejection rejection;
    const std::optional<UpdateFile> file = acceptUpdateText(bytes, &rejection);
    if (flags.dry_run) {
        return file ? dryRun(path, *file, planUpload(*file), flags.record_by_record, flags.json, c)
                    : usageError(c, path + " is " + notAnUpdateFileText(rejection));
    }
    UploadRun run;
    run.path = path;
    run.port_name = args[0];
    run.options = flags.options;
    run.history = historyEntry(args[0], path, bytes, c);
    const int status =
        !sameFileAsChecked(path, bytes, c) ? refuseChangedFile(run)
        : namesSeveralPorts(args[0])
            ? checkAndUploadOnPorts(file ? &*file : nullptr, rejection, flags, run, c)
            : checkAndUpload(file ? &*file : nullptr, rejection, flags, run, c);
    if (run.recorded) {
        keepHistory(run.history, c);  // after the upload has told its result
    }
    return status;
}

}  // namespace lumo::cli
