#include "update/upload_history.h"

#include <chrono>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/utf8_text.h"
#include "update/hex_text.h"
#include "update/sha256.h"
#include "words/numbers/number_words.h"

namespace lumo {
namespace {

std::string byteEscape(const char* form, unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, form, byte);
    return text;
}

// The 12 bytes as hex pairs, "05 02 03 ...", as a backup's raw bytes are.
std::string settingsHex(const SettingsBlock& block) {
    // Reads the block's object memory directly, so the pairs follow the struct's layout and a
    // change to its members changes what the history records.
    return hexBytes(reinterpret_cast<const std::uint8_t*>(&block), sizeof block);
}

using Json = nlohmann::ordered_json;

// Text as the line takes it: bytes that are not UTF-8 text as the four
// characters \xHH, as lumo-cli shows such names; the library escapes the rest.
Json textValue(std::string_view text) {
    std::string utf8;
    while (!text.empty()) {
        char32_t code = 0;
        const std::size_t length = utf8Character(text, code);
        utf8 += length == 0 ? hexEscape(text.front()) : std::string(text.substr(0, length));
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return utf8;
}

Json textOrNull(const std::string& text) {
    return text.empty() ? Json() : textValue(text);
}

Json settingsOrNull(const std::optional<SettingsBlock>& block) {
    return block ? Json(settingsHex(*block)) : Json();
}

Json versionOrNull(const std::optional<SettingsBlock>& block) {
    return block ? Json(block->version) : Json();
}

// The object on one line, spaced as history files have always been
// ("key": value, "key": value), which people search them by. The library's
// layout puts each member on a line of its own; a line break never stands
// inside a string, which it escapes, so the breaks are its own.
std::string oneLine(const Json& object) {
    const std::string laid_out = object.dump(0);
    std::string line;
    for (std::size_t i = 0; i < laid_out.size(); ++i) {
        if (laid_out[i] != '\n') {
            line += laid_out[i];
        } else if (line.back() != '{' && i + 1 < laid_out.size() && laid_out[i + 1] != '}') {
            line += ' ';
        }
    }
    return line;
}

// DEL and the C1 controls, which the library leaves as they are and a
// terminal that shows the file may act on, escaped too. Outside strings the
// line is ASCII, so every one stands in a string.
std::string withControlsEscaped(const std::string& json) {
    std::string escaped;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto byte = static_cast<unsigned char>(json[i]);
        const unsigned char next =
            i + 1 < json.size() ? static_cast<unsigned char>(json[i + 1]) : 0;
        if (byte == 0x7F) {
            escaped += "\\u007f";
        } else if (byte == 0xC2 && next >= 0x80 && next < 0xA0) {
            escaped += byteEscape("\\u%04x", next);  // U+0080 to U+009F
            ++i;
        } else {
            escaped += json[i];
        }
    }
    return escaped;
}

}  // namespace

bool historyTurnedOff(const char* variable_value) {
    // A std::string must not be built from a null pointer, so an unset variable becomes empty text
    // first. The comparison is exact: "false" and "00" both turn the history off.
    const std::string value = variable_value == nullptr ? "" : variable_value;
    return !value.empty() && value != "0";
}

HistoryOutcome outcomeAtEnd(const UploadReport& report) {
    // Refused or never confirmed, bytes of the file are missing.
    return report.unconfirmed.count > 0 || report.refused.count > 0 ? HistoryOutcome::Incomplete
                                                                    : HistoryOutcome::Finished;
}

const char* outcomeText(HistoryOutcome outcome) {
    // There is no default case, so a compiler that checks switches can point out a new enumerator
    // without a text; the return below serves values outside the enumeration.
    switch (outcome) {
        case HistoryOutcome::Finished:
            return "finished";
        case HistoryOutcome::NotStarted:
            return "not started";
        case HistoryOutcome::Stopped:
            return "stopped";
        case HistoryOutcome::Incomplete:
            return "incomplete";
    }
    return "";
}

// Scripts match these codes, so changing one breaks them. historyLine relies on the null for None
// to write a JSON null.
const char* causeCode(UploadCause cause) {
    switch (cause) {
        case UploadCause::None:
            return nullptr;
        case UploadCause::FileRefused:
            return "file-refused";
        case UploadCause::FileUnreadable:
            return "file-unreadable";
        case UploadCause::FileChanged:
            return "file-changed";
        case UploadCause::SettingsNotSaved:
            return "settings-not-saved";
        case UploadCause::StoppedBeforeErase:
            return "stopped-before-erase";
        case UploadCause::EraseNotSent:
            return "erase-not-sent";
        case UploadCause::EraseUnconfirmed:
            return "erase-unconfirmed";
        case UploadCause::TimerNotStarted:
            return "timer-not-started";
        case UploadCause::Interrupted:
            return "interrupted";
        case UploadCause::EndedAtOnce:
            return "ended-at-once";
        case UploadCause::UnexpectedData:
            return "unexpected-data";
        case UploadCause::ChecksumMismatch:
            return "checksum-mismatch";
        case UploadCause::WritesUnconfirmed:
            return "writes-unconfirmed";
        case UploadCause::PacketsRefused:
            return "packets-refused";
        case UploadCause::SendFailed:
            return "send-failed";
        case UploadCause::ControllerSilent:
            return "controller-silent";
        case UploadCause::NotReconnected:
            return "not-reconnected";
        case UploadCause::SettingsNotRestored:
            return "settings-not-restored";
    }
    return nullptr;
}

// Covers only failures the engine grades by severity. Causes outside that scale, such as
// FileRefused or NotReconnected, must be set by the caller.
UploadCause causeOf(const UploadFailure& failure) {
    switch (failure.severity) {
        case UploadSeverity::None:
            return UploadCause::None;
        case UploadSeverity::UnexpectedData:
            return UploadCause::UnexpectedData;
        case UploadSeverity::NotMatching:
            return UploadCause::ChecksumMismatch;
        case UploadSeverity::Incomplete:
            return UploadCause::WritesUnconfirmed;
        case UploadSeverity::Refused:
            return UploadCause::PacketsRefused;
        case UploadSeverity::SendFailed:
            return UploadCause::SendFailed;
        case UploadSeverity::Silent:
            return UploadCause::ControllerSilent;
    }
    return UploadCause::None;
}

UploadedFile uploadedFile(const std::string& name, std::string_view bytes) {
    // The size is set even for zero bytes, so an empty file is recorded as 0, while a file that
    // could not be read keeps null. The name is stored as passed: the caller strips the folder.
    return {name, bytes.size(), sha256Hex(bytes)};
}

void takeController(HistoryEntry& entry, const SerialPort& port) {
    IdentityCodes codes = identityCodes(port.identity());
    entry.bootloader = std::move(codes.bootloader);
    entry.device_id = std::move(codes.device_id);
    if (port.settingsRead()) {
        entry.settings_before = port.settings().block;
    }
}

void takeReconnected(HistoryEntry& entry, const SerialPort* port) {
    // Cleared before the checks, so an entry that already held a block cannot keep it when the
    // controller did not come back or its settings were not read.
    entry.settings_after.reset();
    if (port != nullptr && port->settingsRead()) {
        entry.settings_after = port->settings().block;
    }
}

std::string historyLine(const HistoryEntry& entry) {
    const char* cause = causeCode(entry.cause);
    const Json line = {
        {"time", textValue(entry.time)},
        {"tool", textValue(entry.tool)},
        {"tool_version", textValue(entry.tool_version)},
        {"port", textValue(entry.port)},
        {"bootloader", textOrNull(entry.bootloader)},
        {"device_id", textOrNull(entry.device_id)},
        {"software_before", versionOrNull(entry.settings_before)},
        {"software_after", versionOrNull(entry.settings_after)},
        {"file", textValue(entry.file.name)},
        {"file_size", entry.file.size ? Json(*entry.file.size) : Json()},
        {"file_sha256", textOrNull(entry.file.sha256)},
        {"outcome", outcomeText(entry.outcome)},
        {"cause", cause != nullptr ? Json(cause) : Json()},
        {"reason", textOrNull(entry.reason)},
        {"state", textOrNull(entry.state)},
        {"written_again", entry.written_again},
        {"settings_before", settingsOrNull(entry.settings_before)},
        {"settings_after", settingsOrNull(entry.settings_after)},
    };
    return withControlsEscaped(oneLine(line)) + "\n";
}

// From the clock's own count, not a time_t: the 32-bit Windows program's C
// library keeps a time_t in 32 bits, whose seconds end in January 2038.
std::string utcTimeText(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(moment - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int{date.year()},
                  unsigned{date.month()}, unsigned{date.day()},
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

}  // namespace lumo
