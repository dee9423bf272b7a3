// What every lumo-cli command shares: usage errors, its messages and JSON,
// and finding the controller on the port given.
#pragma once

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli_context.h"
#include "device/serial_port.h"
#include "update/input_file.h"
#include "update/settings_backup.h"
#include "update/upload_history.h"
#include "words/file_words.h"  // inputRefusal

namespace lumo::cli {

using Args = std::vector<std::string>;

// The program's name, and what every message on the error stream starts with.
inline constexpr const char* kProgramName = "lumo-cli";
inline constexpr const char* kMessagePrefix = "lumo-cli: ";

// A message as it goes to the error stream: the program's name, the text
// shown printable, the line end.
std::string messageLine(std::string_view text);

// One message on the error stream, written whole when it ends: the
// program's name, the text on one line, and its line end. Names in the text
// may be any bytes: what a terminal would not show as it is goes out as
// \xHH (see printable()). A lumo-cli run for one of several ports tells it
// to the one that started it instead (CliContext::result), which says it.
class ErrorMessage {
public:
    explicit ErrorMessage(CliContext& c) : m_c(c) {}
    ~ErrorMessage();
    ErrorMessage(const ErrorMessage&) = delete;
    ErrorMessage& operator=(const ErrorMessage&) = delete;

    template <typename Part>
    ErrorMessage& operator<<(const Part& part) {
        m_text << part;
        return *this;
    }

private:
    CliContext& m_c;
    std::ostringstream m_text;
};

// A message begun on the error stream: errorMessage(c) << "text" << name;
inline ErrorMessage errorMessage(CliContext& c) {
    return ErrorMessage(c);
}

int usageError(CliContext& c, const std::string& message);

// A command's result on standard output as one JSON line (see jsonText()),
// or its JSON text as it stands; either way the run's JSON is written.
void writeJson(CliContext& c, const nlohmann::ordered_json& value);
void writeJsonText(CliContext& c, const std::string& json_text);

// A line of what a lumo-cli run for one of several ports tells the one that
// started it (CliContext::result): {"message": "..."} or {"result": {...}},
// its line end included.
inline constexpr const char* kToldMessage = "message";
inline constexpr const char* kToldResult = "result";
// From the erase on, what the controller may hold and the commands that
// repair it, should the run end before it tells its result:
// {"ended_at_once": {"state": "...", "next_commands": [...]}}.
inline constexpr const char* kToldEndAtOnce = "ended_at_once";
std::string toldLine(const char* key, const nlohmann::ordered_json& value);

// A command's result for the lumo-cli that started this one for a port of
// several, where one did.
void writeResult(CliContext& c, const nlohmann::ordered_json& result);

// A command that changes the controller asks this before the change: when a
// signal asked to stop, says that it stopped before `change` and nothing was
// changed, and answers the signal's exit status; else 0, and the change goes
// on whole whatever signal comes during it.
int stopBefore(const std::string& change, CliContext& c);

// False, after saying so, where the update file read now is not the one the
// lumo-cli that started this one checked: it changed on disk between, and
// nothing of it is used.
bool sameFileAsChecked(const std::string& path, std::string_view bytes, CliContext& c);
inline constexpr const char* kChangedSinceChecked = "changed on disk after it was checked";

// The controller on the port named on the command line, or null after
// saying why on the error stream.
std::unique_ptr<SerialPort> connect(const std::string& port, CliContext& c);

// The same, and null unless the probe could read the settings.
std::unique_ptr<SerialPort> connectWithSettings(const std::string& port, CliContext& c);

// The backup of the controller on the port (its settings must have been read).
Backup backupOf(const SerialPort& port);

// Appends the upload's record when this run keeps a history. A history that
// cannot be written is told in one line on the error stream and changes
// nothing else: not the upload, not the exit status.
void keepHistory(const HistoryEntry& entry, CliContext& c);

}  // namespace lumo::cli
