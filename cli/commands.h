// lumo-cli: the controller's jobs from a shell, on the same core as the
// window: the same frames, probe, settings exchange, catalogue rules and
// upload engine.
#pragma once

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "device/device_context.h"
#include "platform/history_store.h"
#include "platform/kept_choices_store.h"
#include "platform/port_id.h"
#include "platform/port_list.h"

namespace lumo::cli {

namespace exit_code {
inline constexpr int kOk = 0;
inline constexpr int kUsage = 2;         // bad command, option, value or update file
inline constexpr int kNoController = 3;  // the port is missing or busy, or nothing answers
inline constexpr int kRefused = 4;       // the controller refused the settings
inline constexpr int kUploadFailed = 5;
inline constexpr int kOutputLost = 6;    // done, but what it printed could not be written whole
inline constexpr int kSignalBase = 128;  // stopped by a signal: 128 + its number
}  // namespace exit_code

// The environment variable, set to 3, with which a lumo-cli started for one
// of several ports is asked to tell its messages and its result on that
// descriptor (see CliContext::result).
inline constexpr const char* kResultVariable = "LUMO_CLI_RESULT_FD";
// With it, the SHA-256 of the update file as that lumo-cli read and checked
// it, so that the one started works with the same bytes or none.
inline constexpr const char* kCheckedFileVariable = "LUMO_CLI_CHECKED_FILE_SHA256";

struct CliContext {
    DeviceContext device;
    PortList& ports;
    PortNaming naming;  // how a port argument names its port
    std::ostream& out;
    std::ostream& err;
    bool out_is_terminal = false;  // draw a progress bar rather than lines
    // The number of the signal that asked the program to stop (Ctrl-C,
    // SIGTERM), 0 while none did; null where no signal is caught.
    const std::atomic<int>* stop_signal = nullptr;
    // Reserves a port's device for this run, or says why another run holds
    // it; empty where nothing else can take ports.
    std::function<bool(const std::string& device_path, std::string& error)> reserve_port;
    // Why output written to `out` or `err` was lost ("writing to standard
    // output failed: Broken pipe"), empty while none was; empty where
    // nothing can be lost.
    std::function<std::string()> lost_output = nullptr;
    std::string version = {};  // what --version shows
    // The history of uploads: where it is, for 'lumo-cli history' to read;
    // null where there is none. `keep_history`: this run's uploads are
    // recorded in it (not with --no-history or LUMO_NO_HISTORY).
    HistoryStore* history = nullptr;
    bool keep_history = false;
    // The program itself, which an upload on several ports runs once a port,
    // after giving back the port it reserved last (see reserve_port) for
    // the lumo-cli that works on it; nothing where nothing can take ports.
    std::string program_path = {};
    std::function<void()> release_port = nullptr;
    // Where a lumo-cli started for one of several ports tells the one that
    // started it what it has to say, a JSON line each: every message of the
    // error stream, which then goes there alone ({"message": ...}), and the
    // command's result ({"result": ...}); null where nobody reads it.
    std::ostream* result = nullptr;
    // The digest of the update file as the lumo-cli that started this one
    // checked it (see kCheckedFileVariable); empty where none did.
    std::string checked_file_digest = {};
    // What this run has told: each message of the error stream, without the
    // program's name, and whether its JSON object went out. A command line
    // that asked for JSON and failed before writing one ends with them.
    std::vector<std::string> messages = {};
    bool json_written = false;
    // Where an upload keeps the customer's choices until they are back in
    // the controller; null where nothing is kept beyond the run.
    KeptChoicesStore* kept_choices = nullptr;
    // The width of the terminal `out` goes to, in columns; 0 where not known.
    int out_columns = 0;
    // Whether the reader of `out` went away (| head); false where it cannot.
    std::function<bool()> reader_gone = nullptr;

    int stopSignal() const { return stop_signal != nullptr ? stop_signal->load() : 0; }
};

// Runs one command line (without the program name); answers the exit status.
int runCli(const std::vector<std::string>& args, CliContext& context);

}  // namespace lumo::cli
