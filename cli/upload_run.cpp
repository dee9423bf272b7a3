#include "cli/upload_run.h"

#include <chrono>
#include <filesystem>

#include "cli/port_results.h"
#include "cli/printable_text.h"
#include "cli/upload_texts.h"
#include "update/upload_check.h"
#include "words/file_words.h"
#include "words/identity_words.h"
#include "words/numbers/number_words.h"
#include "words/port_words.h"
#include "words/upload_words.h"

namespace lumo::cli {
namespace {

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

AddressCount tally(const UploadReport::Tally& t) {
    return {t.count, t.count > 0 ? std::optional(hexAddress(t.first)) : std::nullopt};
}

// A text that may be empty, as a value that may be missing.
std::optional<std::string> unlessEmpty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional(text);
}

UploadResult runResult(const UploadRun& run) {
    const UploadReport& report = run.course->engine().report();
    const auto software = [](const std::optional<SettingsBlock>& block) {
        return block ? std::optional<int>(block->version) : std::nullopt;
    };
    UploadResult r;
    r.port = run.port_name;
    r.device_id = unlessEmpty(run.history.device_id);
    r.software_before = software(run.history.settings_before);
    r.software_after = software(run.history.settings_after);
    r.outcome = outcomeText(run.history.outcome);
    r.file = run.path;
    r.caption = updateFileCaption(run.file->version);
    r.lines = run.file->lines.size();
    if (run.stopped || run.signal != 0) {
        r.stopped_at_record = run.line_counter;
    }
    if (run.signal != 0) {
        r.signal = run.signal;
    }
    r.checksum = checksumText(report.final_check);
    r.refused = tally(report.refused);
    r.mismatched_blocks = tally(report.mismatched);
    r.written_again = tally(report.written_again);
    r.unconfirmed = tally(report.unconfirmed);
    r.lost_alike = tally(report.lost_alike);
    r.vectors_not_sent = report.vectors.count;
    r.missing_replies = report.missing_replies;
    r.failure = unlessEmpty(failureText(run.course->engine().failure()));
    r.line_failure = unlessEmpty(lineFailureText(run.course->engine().failure()));
    r.findings = describeReport(report);
    r.reconnected = run.reconnected;
    if (run.reconnected) {
        r.identity = run.identity;
    }
    r.settings_file = unlessEmpty(run.settings_file);
    r.settings_kept = run.settings_kept;
    r.state = run.state;
    for (const NextCommand& next : run.next) {
        r.next_commands.push_back(next.command);
    }
    r.exit_status = run.status;
    return r;
}

}  // namespace

// How the run ended, for the history.
void record(UploadRun& run, HistoryOutcome outcome, UploadCause cause, std::string reason,
            std::string state) {
    run.history.outcome = outcome;
    run.history.cause = cause;
    run.history.reason = std::move(reason);
    run.history.state = std::move(state);
    run.recorded = true;
}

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

void recordUnreadFile(const std::string& port, const std::string& path, const std::string& refusal,
                      CliContext& c) {
    UploadRun run;
    run.history = historyEntry(port, path, {}, c);
    run.history.file = {std::filesystem::path(path).filename().string(), std::nullopt, ""};
    record(run, HistoryOutcome::NotStarted, UploadCause::FileUnreadable, refusal, kNothingSent);
    keepHistory(run.history, c);
}

// What went wrong in an upload that ran to its end or stopped on the way,
// as endReason tells it.
UploadCause endCause(const UploadRun& run) {
    return run.signal != 0 ? UploadCause::Interrupted : run.course->endCause();
}

// What went wrong in an upload that ran to its end or stopped on the way;
// empty when it finished whole.
std::string endReason(const UploadRun& run) {
    return run.signal != 0 ? "interrupted by signal " + std::to_string(run.signal)
                           : lumo::endReason(*run.course);
}

// A lumo-cli command line on the run's port, quoted for the shell.
std::string commandOnPort(const UploadRun& run, const std::string& command,
                          const std::string& file) {
    return "lumo-cli " + command + " " + shellWord(run.port_name) +
           (file.empty() ? "" : " " + shellWord(file));
}

std::string sameUpload(const UploadRun& run) {
    std::string command = commandOnPort(run, "upload", run.path);
    for (const std::string& option : run.options) {
        command += " " + shellWord(option);
    }
    return command;
}

// Where the customer's settings wait when they were not written back, and
// the restore to run `when` the time comes.
void pointToSettings(UploadRun& run, const std::string& when) {
    if (run.settings_file.empty() || (run.settings_kept && *run.settings_kept)) {
        return;
    }
    if (run.settings_in_store && when == kAfterSuccess) {
        // Kept between runs: the same upload finds them and writes them back,
        // and drops them then, so that no restore of them is wanted.
        run.state += "; the customer's settings are kept in " + run.settings_file +
                     ", and the same upload writes them back once the firmware is whole";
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

void tellEnd(const UploadRun& run, CliContext& c) {
    const UploadReport& report = run.course->engine().report();
    if (report.written_again.count > 0) {
        c.out << "Written again: " << writtenAgainText(report) << '\n';
    }
    c.out << "Checksum: " << checksumText(report.final_check) << '\n'
          << (run.in_bootloader
                  ? std::string("Not restarted: the controller stays in its bootloader")
              : run.reconnected ? "Reconnected: " + run.identity
                                : std::string(kNoDeviceText))
          << '\n';
}

namespace {

// After an upload that ran to its end with a failure: the same upload again,
// where sending it again can help; otherwise the state says that it cannot.
void nextAfterFailure(UploadRun& run) {
    if (aftermathOf(run.course->engine().failure(), run.in_bootloader).again_helps) {
        run.next.push_back({"to repair it, run the same upload again", sameUpload(run)});
    } else {
        run.state += "; sending the same file again cannot mend it";
    }
}

}  // namespace

// The line that tells the run: what happened, the state the controller is
// left in and what to do; answers the exit status that goes with it.
int closingStatus(UploadRun& run, CliContext& c) {
    const UploadEngine& engine = run.course->engine();
    const std::string where =
        " at record " + std::to_string(run.line_counter) + " of " + std::to_string(run.records);
    const std::string incomplete =
        "the controller was not restarted and its firmware is incomplete: run the same upload "
        "again to repair it";
    int status = exit_code::kOk;
    if (run.signal != 0) {
        run.state = "upload interrupted" + where + "; " + incomplete;
        run.next.push_back({"to repair it, run the same upload again", sameUpload(run)});
        status = exit_code::kSignalBase + run.signal;
    } else if (run.stopped) {
        run.state =
            "upload stopped" + where + ": " + failureText(engine.failure()) + "; " + incomplete;
        run.next.push_back({"to repair it, run the same upload again", sameUpload(run)});
        status = exit_code::kUploadFailed;
    } else if (run.in_bootloader) {
        run.state =
            "upload failed: " + failureText(engine.failure()) + "; " + leftInBootloaderText();
        nextAfterFailure(run);
        status = exit_code::kUploadFailed;
    } else if (engine.severity() == UploadSeverity::Incomplete) {
        run.state = "upload failed: " + failureText(engine.failure()) +
                    "; the controller was restarted but its firmware is incomplete";
        nextAfterFailure(run);
        status = exit_code::kUploadFailed;
    } else if (engine.severity() > UploadSeverity::None) {
        run.state = "upload failed: " + failureText(engine.failure()) +
                    "; the controller was restarted but its firmware may be damaged";
        nextAfterFailure(run);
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
    tellState(run, lineFailureText(engine.failure()), c);
    return status;
}

// The run told: as one JSON object, or else the closing line of an upload
// that finished (a failure was told on the error stream); answers its exit
// status.
int tellResult(const UploadRun& run, bool json, CliContext& c) {
    writeResult(c, runResult(run));
    if (json) {
        writeJson(c, runResult(run));
    } else if (run.status == exit_code::kOk) {
        c.out << kUploadFinished << '\n';
    }
    return run.status;
}

}  // namespace lumo::cli
