// Storing the settings block in the controller and reading it back.
#include "device/serial_port.h"

namespace lumo {

SerialPort::SettingsWrite SerialPort::storeSettings(SettingsFrame& frame) {
    discardInput();
    frame.header = CommandData::WriteEPROM;
    if (!WriteSerialPort(wireBytes(frame), SettingsFrame::kSize)) {
        m_diagnostics.debug("Error 2: WriteSerialPort(&data, sizeof(data))\n");
        return SettingsWrite::Failed;
    }
    // An acknowledgement that did not come whole, or came garbled by a stray
    // byte on the line, proves nothing either way: the read-back tells
    // whether the controller holds the new block.
    const bool acknowledged = readData(m_ack) && acknowledges(m_ack, CommandData::WriteEPROM);
    if (!acknowledged) {
        discardInput();  // a late acknowledgement is no part of the read-back
    }
    auto notAcknowledged = [this] {
        m_diagnostics.debug(
            "Error 3: readData(command) && command.getCommand() == CommandData::WriteEPROM\n");
        return SettingsWrite::Failed;
    };
    const CommandData read_command = CommandData::ReadEPROM;
    if (!WriteSerialPort(read_command.data(), CommandData::kSize)) {
        if (!acknowledged) {
            return notAcknowledged();
        }
        m_diagnostics.debug("Error 4: WriteSerialPort(&command, sizeof(CommandData)\n");
        return SettingsWrite::Failed;
    }
    // Only a ReadEPROM reply is the controller's block: misaligned bytes never
    // replace the window's copy.
    SettingsFrame read_back;
    const bool read = readData(read_back) && answers(read_back.header, CommandData::ReadEPROM);
    const bool stored = read && read_back.block == frame.block;
    if (!acknowledged && !stored) {
        return notAcknowledged();  // refused, or not known to be stored: the edit stays
    }
    if (!read) {
        m_diagnostics.debug("Error 5: response to CommandData::ReadEPROM\n");
        return SettingsWrite::Failed;
    }
    frame = read_back;
    return stored ? SettingsWrite::Stored : SettingsWrite::HoldsOther;
}

bool SerialPort::writeSettings(SettingsFrame& frame) {
    return storeSettings(frame) != SettingsWrite::Failed;
}

}  // namespace lumo
