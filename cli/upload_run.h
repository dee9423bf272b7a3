// One lumo-cli upload's account: what it found on the way, the history's
// record of it, the state it leaves the controller in with the commands that
// repair it, and its result as closing lines or one JSON object.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli_support.h"
#include "update/update_catalogue.h"
#include "update/update_course.h"
#include "update/upload_engine.h"
#include "update/upload_history.h"

namespace lumo::cli {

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
    std::vector<std::string> options;  // the upload's options, as given
    const UpdateFile* file = nullptr;
    const UpdateCourse* course = nullptr;
    bool erased = false;
    bool stopped = false;  // an error stop: no restart
    int signal = 0;        // the signal that stopped the upload between two packets
    // The file's records, and those consumed, packed or not: what the
    // progress counts, and where a stop stopped.
    int records = 0;
    int line_counter = 0;
    // Not restarted: its firmware known incomplete, the controller was left
    // in its bootloader, where the same upload can be sent again.
    bool in_bootloader = false;
    bool reconnected = false;
    std::string identity;
    // Where the customer's settings wait while they are not back in the
    // controller: the copy saved with --keep-settings, or where the tool
    // keeps them between runs.
    std::string settings_file;
    bool settings_copy_made = false;         // this run made the copy, --keep-settings
    bool settings_in_store = false;          // `settings_file` is where the tool keeps them
    bool settings_from_earlier_run = false;  // kept by an earlier run that did not finish
    // Whether the customer's settings are back in the controller; none where
    // the file's settings were asked for.
    std::optional<bool> settings_kept;
    std::string state;  // what the controller holds now and what to do
    std::vector<NextCommand> next;
    int status = exit_code::kOk;
    HistoryEntry history;   // the run's record
    bool recorded = false;  // the run went far enough to be recorded
};

inline constexpr const char* kAfterSuccess = "once the upload has succeeded, write them back with";
// The state a file refused before any connection leaves.
inline constexpr const char* kNothingSent = "nothing was sent to the controller";

// The run's record as far as the command line tells it: the file's name
// with its size and SHA-256, the port as given, the tool.
HistoryEntry historyEntry(const std::string& port, const std::string& path, std::string_view bytes,
                          const CliContext& c);

// An update file refused before it was read whole (no regular file, too
// large, unreadable) has its history line as a damaged one has: the file
// by name alone, for its bytes were never read.
void recordUnreadFile(const std::string& port, const std::string& path, const std::string& refusal,
                      CliContext& c);

// How the run ended, for the history.
void record(UploadRun& run, HistoryOutcome outcome, UploadCause cause, std::string reason,
            std::string state);

// What went wrong in an upload that ran to its end or stopped on the way,
// as a cause and in words; None and empty when it finished whole.
UploadCause endCause(const UploadRun& run);
std::string endReason(const UploadRun& run);

// A lumo-cli command line on the run's port, quoted for the shell.
std::string commandOnPort(const UploadRun& run, const std::string& command,
                          const std::string& file = {});
// The run's own upload command line, its options included, to run again.
std::string sameUpload(const UploadRun& run);

// Where the customer's settings wait when they were not written back, and
// the restore to run `when` the time comes.
void pointToSettings(UploadRun& run, const std::string& when);

// The state, its line's failure at its end, then each command on a line of
// its own.
void tellState(UploadRun& run, const std::string& line_failure, CliContext& c);

// The end of an upload that ran to it, a line each: the writes sent again,
// the final checksum and the controller reconnected, as its JSON object
// gives them.
void tellEnd(const UploadRun& run, CliContext& c);

// The line that tells the run: what happened, the state the controller is
// left in and what to do; answers the exit status that goes with it.
int closingStatus(UploadRun& run, CliContext& c);

// The run told: as one JSON object, or else the closing line of an upload
// that finished (a failure was told on the error stream); answers its exit
// status. The JSON object also goes to the result stream, where one is read.
int tellResult(const UploadRun& run, bool json, CliContext& c);

}  // namespace lumo::cli
