// Storing the settings block in the controller and reading it back.
#include "device/serial_port.h"

namespace lumo {

bool SerialPort::writeSettings(SettingsFrame& frame) {
    frame.header = CommandData::WriteEPROM;
    if (!WriteSerialPort(wireBytes(frame), SettingsFrame::kSize)) {
        m_diagnostics.debug("Error 2: WriteSerialPort(&data, sizeof(data))\n");
        return false;
    }
    if (!readData(m_ack) || m_ack.status != AckReply::kAccepted ||
        m_ack.header != CommandData::WriteEPROM) {
        m_diagnostics.debug(
            "Error 3: readData(command) && command.getCommand() == CommandData::WriteEPROM\n");
        return false;
    }
    const CommandData read_command = CommandData::ReadEPROM;
    if (!WriteSerialPort(read_command.data(), CommandData::kSize)) {
        m_diagnostics.debug("Error 4: WriteSerialPort(&command, sizeof(CommandData)\n");
        return false;
    }
    // The read-back's header is not compared: whatever 22 bytes arrived are taken.
    if (!readData(frame)) {
        m_diagnostics.debug("Error 5: response to CommandData::ReadEPROM\n");
        return false;
    }
    return true;
}

}  // namespace lumo
