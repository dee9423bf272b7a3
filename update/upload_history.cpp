#include "update/upload_history.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "device/connect.h"
#include "platform/utf8_text.h"
#include "update/hex_text.h"
#include "update/sha256.h"

namespace lumo {
namespace {

std::string byteEscape(const char* form, unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, form, byte);
    return text;
}

// The 12 bytes as hex pairs, "05 02 03 ...", as a backup's raw bytes are.
std::string settingsHex(const SettingsBlock& block) {
    return hexBytes(reinterpret_cast<const std::uint8_t*>(&block), sizeof block);
}

// One "key": value member of the line; a value that is not known is null.
struct Member {
    const char* key;
    std::string json;
};

std::string textOrNull(const std::string& text) {
    return text.empty() ? "null" : jsonString(text);
}

std::string settingsOrNull(const std::optional<SettingsBlock>& block) {
    return block ? jsonString(settingsHex(*block)) : "null";
}

std::string versionOrNull(const std::optional<SettingsBlock>& block) {
    return block ? std::to_string(block->version) : "null";
}

}  // namespace

bool historyTurnedOff(const char* variable_value) {
    const std::string value = variable_value == nullptr ? "" : variable_value;
    return !value.empty() && value != "0";
}

HistoryOutcome outcomeAtEnd(const UploadReport& report) {
    return report.unconfirmed.count > 0 ? HistoryOutcome::Incomplete : HistoryOutcome::Finished;
}

const char* outcomeText(HistoryOutcome outcome) {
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

UploadedFile uploadedFile(const std::string& name, std::string_view bytes) {
    return {name, bytes.size(), sha256Hex(bytes)};
}

void takeController(HistoryEntry& entry, const SerialPort& port) {
    const auto version = port.info().bootloaderVersion();
    const auto device_id = port.info().deviceId();
    entry.bootloader = hexPair(version[0], version[1]);
    entry.device_id = hexPair(device_id[0], device_id[1]);
    if (port.settingsRead()) {
        entry.settings_before = port.settings().block;
    }
}

void takeReconnected(HistoryEntry& entry, const SerialPort* port) {
    entry.settings_after.reset();
    if (port != nullptr && port->settingsRead()) {
        entry.settings_after = port->settings().block;
    }
}

std::string historyLine(const HistoryEntry& entry) {
    const std::vector<Member> members = {
        {"time", jsonString(entry.time)},
        {"tool", jsonString(entry.tool)},
        {"tool_version", jsonString(entry.tool_version)},
        {"port", jsonString(entry.port)},
        {"bootloader", textOrNull(entry.bootloader)},
        {"device_id", textOrNull(entry.device_id)},
        {"software_before", versionOrNull(entry.settings_before)},
        {"software_after", versionOrNull(entry.settings_after)},
        {"file", jsonString(entry.file.name)},
        {"file_size", entry.file.size ? std::to_string(*entry.file.size) : "null"},
        {"file_sha256", textOrNull(entry.file.sha256)},
        {"outcome", jsonString(outcomeText(entry.outcome))},
        {"reason", textOrNull(entry.reason)},
        {"state", textOrNull(entry.state)},
        {"written_again", std::to_string(entry.written_again)},
        {"settings_before", settingsOrNull(entry.settings_before)},
        {"settings_after", settingsOrNull(entry.settings_after)},
    };
    std::string line = "{";
    for (const Member& member : members) {
        line += (line.size() > 1 ? ", " : "") + jsonString(member.key) + ": " + member.json;
    }
    return line + "}\n";
}

std::string jsonString(std::string_view text) {
    std::string json = "\"";
    while (!text.empty()) {
        char32_t code = 0;
        const std::size_t length = utf8Character(text, code);
        const auto byte = static_cast<unsigned char>(text.front());
        if (length == 0) {
            json += "\\\\x" + byteEscape("%02X", byte);  // not UTF-8: the byte by its value
        } else if (code == '"' || code == '\\') {
            json += '\\';
            json += text.front();
        } else if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
            json += byteEscape("\\u%04X", static_cast<unsigned char>(code));
        } else {
            json.append(text.substr(0, length));
        }
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return json + "\"";
}

std::string utcTimeText(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    char text[32];
    const std::tm* utc = std::gmtime(&seconds);
    if (utc == nullptr || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc) == 0) {
        return {};
    }
    return text;
}

}  // namespace lumo
