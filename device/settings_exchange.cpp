// Storing the settings block in the controller and reading it back.
#include "device/serial_port.h"

namespace lumo {

bool SerialPort::writeSettings(SettingsFrame& frame) {
    discardInput();
    frame.header = CommandData::WriteEPROM;
    if (!WriteSerialPort(wireBytes(frame), SettingsFrame::kSize)) {
        m_diagnostics.debug("Error 2: WriteSerialPort(&data, sizeof(data))\n");
        return false;
    }
    if (!readData(m_ack) || !acknowledges(m_ack, CommandData::WriteEPROM)) {
        m_diagnostics.debug(
            "Error 3: readData(command) && command.getCommand() == CommandData::WriteEPROM\n");
        return false;
    }
    const CommandData read_command = CommandData::ReadEPROM;
    if (!WriteSerialPort(read_command.data(), CommandData::kSize)) {
        m_diagnostics.debug("Error 4: WriteSerialPort(&command, sizeof(CommandData)\n");
        return false;
    }
    // Only a ReadEPROM reply is the controller's block: misaligned bytes never
    // replace the window's copy.
    SettingsFrame read_back;
    if (!readData(read_back) || !answers(read_back.header, CommandData::ReadEPROM)) {
        m_diagnostics.debug("Error 5: response to CommandData::ReadEPROM\n");
        return false;
    }
    frame = read_back;
    return true;
}

}  // namespace lumo
