// The history of uploads: one record for each upload the window or lumo-cli
// began on a controller, or refused, written as one JSON object a line. It
// tells when, with which tool, on which port and controller, which file
// (name, size, SHA-256), how it ended, and the settings block before and
// after: the customer's settings, which is why the file is its owner's alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/serial_port.h"
#include "settings/settings_block.h"
#include "update/upload_engine.h"

namespace lumo {

// What turns the history off for a run: the desktop program's and
// lumo-cli's option, and the variable both read (LUMO_NO_HISTORY=1).
inline constexpr const char* kNoHistoryOption = "--no-history";
inline constexpr const char* kNoHistoryVariable = "LUMO_NO_HISTORY";

// Whether the variable's value (null where it is not set) turns the history
// off: any value but an empty one or "0".
bool historyTurnedOff(const char* variable_value);

enum class HistoryOutcome {
    Finished,    // ran to its end and restarted the controller, a failure on the way or not
    NotStarted,  // nothing was erased
    Stopped,     // erased, and stopped before the end: the firmware is incomplete
    Incomplete,  // ran to its end, but writes the controller never confirmed, even
                 // when written again: the firmware is incomplete
};

// How an upload that ran to its end is recorded: incomplete when writes were
// never confirmed, finished otherwise.
HistoryOutcome outcomeAtEnd(const UploadReport& report);

// "finished", "not started", "stopped", "incomplete": as the history writes it.
const char* outcomeText(HistoryOutcome outcome);

// Why an upload did not start, what stopped it, or what went wrong in one
// that finished, as a code that scripts read: the same event has the same
// code whichever tool met it. Each tool adds its own words (the "reason").
enum class UploadCause {
    None,              // finished whole
    FileRefused,       // "file-refused": no update file, damaged, or data the erase does not reach
    FileUnreadable,    // "file-unreadable": the file could not be read
    FileChanged,       // "file-changed": the file changed since it was chosen
    SettingsNotSaved,  // "settings-not-saved": the settings file could not be made
    StoppedBeforeErase,   // "stopped-before-erase": a signal before the erase
    EraseNotSent,         // "erase-not-sent"
    EraseUnconfirmed,     // "erase-unconfirmed"
    TimerNotStarted,      // "timer-not-started": the window's upload timer
    Interrupted,          // "interrupted": a signal between two packets
    EndedAtOnce,          // "ended-at-once": a second signal
    UnexpectedData,       // "unexpected-data": a record the upload cannot send
    ChecksumMismatch,     // "checksum-mismatch": the final checksum differs or never came
    WritesUnconfirmed,    // "writes-unconfirmed": firmware incomplete
    PacketsRefused,       // "packets-refused"
    SendFailed,           // "send-failed": a packet could not be written to the port
    ControllerSilent,     // "controller-silent": the controller stopped answering
    NotReconnected,       // "not-reconnected": no answer after the restart
    SettingsNotRestored,  // "settings-not-restored": the kept settings were not written back
};

// The code as the history writes it; null for None.
const char* causeCode(UploadCause cause);
// The cause an upload's most serious failure gives.
UploadCause causeOf(const UploadFailure& failure);

struct UploadedFile {
    std::string name;  // without its folder
    std::optional<std::uintmax_t> size;
    std::string sha256;  // empty where the file could not be read
};

// The file's name and what its bytes, as read for the upload, were.
UploadedFile uploadedFile(const std::string& name, std::string_view bytes);

struct HistoryEntry {
    std::string time;  // UTC, ISO 8601: "2024-05-02T08:30:00Z"
    std::string tool;  // "lumo_config", "lumo-cli"
    std::string tool_version;
    std::string port;  // as the tool names it: "ttyUSB0", "COM3"
    // The controller, where one answered: bootloader and device id as the
    // window shows them ("0102", "0A55"), and its settings block before the
    // upload and after the restart, where they were read. The block's first
    // byte is the software version.
    std::string bootloader;
    std::string device_id;
    std::optional<SettingsBlock> settings_before;
    std::optional<SettingsBlock> settings_after;
    UploadedFile file;
    HistoryOutcome outcome = HistoryOutcome::NotStarted;
    // Why it did not start, what stopped it, or what went wrong in one that
    // finished: as a code, and in the tool's words (empty for an upload that
    // finished whole).
    UploadCause cause = UploadCause::None;
    std::string reason;
    // What the controller holds now and what to do, in the tool's words.
    std::string state;
    // Writes sent again because the controller had not confirmed them: a
    // line that loses data.
    unsigned written_again = 0;
};

// The controller an upload is about to begin on, from its port.
void takeController(HistoryEntry& entry, const SerialPort& port);
// The controller as it answered again after its restart; null where it did
// not, and nothing is known of it.
void takeReconnected(HistoryEntry& entry, const SerialPort* port);

// The entry as one JSON object on one line, its line end included. Text is
// written as UTF-8; a byte that is not part of UTF-8 text goes as the four
// characters \xHH, as lumo-cli shows such names, and control characters
// (DEL and C1 too, which a terminal may act on) as JSON escapes.
std::string historyLine(const HistoryEntry& entry);

// A moment as the history writes it: UTC, ISO 8601, to the second.
std::string utcTimeText(std::chrono::system_clock::time_point moment);

}  // namespace lumo
