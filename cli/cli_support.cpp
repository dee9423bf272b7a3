#include "cli/cli_support.h"

#include "cli/printable_text.h"
#include "device/connect.h"
#include "update/input_file.h"
#include "update/sha256.h"
#include "words/file_words.h"
#include "words/identity_words.h"
#include "words/port_words.h"

namespace lumo::cli {

std::string messageLine(std::string_view text) {
    return kMessagePrefix + printable(text) + '\n';
}

ErrorMessage::~ErrorMessage() {
    m_c.messages.push_back(m_text.str());
    if (m_c.result != nullptr) {
        // The lumo-cli that started this one tells it, with the port's
        // name; one write, one line.
        *m_c.result << toldLine(kToldMessage, m_c.messages.back()) << std::flush;
    } else {
        m_c.err << messageLine(m_c.messages.back());  // one write: one line
    }
}

void writeJson(CliContext& c, const nlohmann::ordered_json& value) {
    writeJsonText(c, jsonText(value) + '\n');
}

std::string toldLine(const char* key, const nlohmann::ordered_json& value) {
    return jsonText({{key, value}}) + '\n';
}

void writeResult(CliContext& c, const nlohmann::ordered_json& result) {
    if (c.result != nullptr) {
        *c.result << toldLine(kToldResult, result) << std::flush;  // one write
    }
}

void writeJsonText(CliContext& c, const std::string& json_text) {
    c.out << json_text;
    c.json_written = true;
}

int usageError(CliContext& c, const std::string& message) {
    errorMessage(c) << message << " (see 'lumo-cli --help')";
    return exit_code::kUsage;
}

int stopBefore(const std::string& change, CliContext& c) {
    const int signal = c.stopSignal();
    if (signal == 0) {
        return 0;
    }
    errorMessage(c) << "stopped before " << change << ": nothing was changed";
    // Ctrl-C is signal 2, which gives 130.
    return exit_code::kSignalBase + signal;
}

bool sameFileAsChecked(const std::string& path, std::string_view bytes, CliContext& c) {
    if (c.checked_file_digest.empty() || sha256Hex(bytes) == c.checked_file_digest) {
        return true;
    }
    errorMessage(c) << path << " " << kChangedSinceChecked
                    << ": nothing was sent to this controller; run the command again";
    return false;
}

std::unique_ptr<SerialPort> connect(const std::string& port, CliContext& c) {
    const PortId id = c.naming.portForCommandLine(port);
    std::string busy;
    if (c.reserve_port && !c.reserve_port(id.devicePath(), busy)) {
        errorMessage(c) << port << " is " << busy;
        return nullptr;
    }
    LineFailure failure;
    auto connected = connectDevice(id, c.device, &failure);
    // Advice is told even when a controller answered; the port is still returned then.
    if (const std::string advice = portAdvice(port, failure); !advice.empty()) {
        errorMessage(c) << advice;
    } else if (!connected) {
        errorMessage(c) << "no controller found on " << port
                        << ": check the cable and that no other program holds the port";
    }
    return connected;
}

std::unique_ptr<SerialPort> connectWithSettings(const std::string& name, CliContext& c) {
    auto port = connect(name, c);
    if (port && !port->settingsRead()) {
        errorMessage(c) << "the controller on " << name
                        << " did not send its settings: try again, or restart the controller";
        // The caller sees null, as if no controller had been found.
        port.reset();
    }
    return port;
}

Backup backupOf(const SerialPort& port) {
    return lumo::backupOf(port, identityText(port));
}

void keepHistory(const HistoryEntry& entry, CliContext& c) {
    if (c.history == nullptr || !c.keep_history) {
        return;
    }
    std::string error;
    if (!c.history->append(historyLine(entry), error)) {
        errorMessage(c) << "the history was not kept: " << error;
    }
}

}  // namespace lumo::cli
