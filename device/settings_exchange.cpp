// Storing the settings block in the controller and reading it back.
#include "device/bootloader.h"

namespace lumo {
namespace {

// The controller acknowledges the settings block once it has written its 12
// bytes to the EEPROM, at up to 5 ms a byte. The wait covers that, the line
// time of the frame and of the reply, a USB adapter's latency timer (16 ms
// unless set lower), and as much again for a slow or busy computer; it ends
// as soon as the reply is whole.
constexpr std::uint32_t kEepromByteMs = 5;
constexpr std::uint32_t kAdapterLatencyMs = 16;
constexpr std::uint32_t kSettingsAckPauseMs = 10;
constexpr std::uint32_t kSettingsAckMs =
    2 * (static_cast<std::uint32_t>(
             lineTimeUs(SettingsFrame::kSize + AckReply::kSize, SerialPort::kBaudRate) / 1000 + 1) +
         SettingsBlock::kSize * kEepromByteMs + kAdapterLatencyMs);

}  // namespace

const SerialPort::PollPlan kSettingsAckPolls{
    (kSettingsAckMs + kSettingsAckPauseMs - 1) / kSettingsAckPauseMs, kSettingsAckPauseMs};

SettingsWrite storeSettings(SerialPort& port, SettingsFrame& frame) {
    Diagnostics& diagnostics = port.diagnostics();
    port.discardInput();
    frame.header = CommandData::WriteEPROM;
    if (!port.WriteSerialPort(wireBytes(frame), SettingsFrame::kSize)) {
        diagnostics.debug("Error 2: WriteSerialPort(&data, sizeof(data))\n");
        return SettingsWrite::Failed;
    }
    // An acknowledgement that did not come whole, or came garbled by a stray
    // byte on the line, proves nothing either way: the read-back tells
    // whether the controller holds the new block.
    AckReply ack;
    const bool acknowledged = port.readFixed(&ack, AckReply::kSize, kSettingsAckPolls) &&
                              acknowledges(ack, CommandData::WriteEPROM);
    if (!acknowledged) {
        port.discardInput();  // a late acknowledgement is no part of the read-back
    }
    auto notAcknowledged = [&diagnostics] {
        diagnostics.debug(
            "Error 3: readData(command) && command.getCommand() == CommandData::WriteEPROM\n");
        return SettingsWrite::Failed;
    };
    const CommandData read_command = CommandData::ReadEPROM;
    if (!port.WriteSerialPort(read_command.data(), CommandData::kSize)) {
        if (!acknowledged) {
            return notAcknowledged();
        }
        diagnostics.debug("Error 4: WriteSerialPort(&command, sizeof(CommandData)\n");
        return SettingsWrite::Failed;
    }
    // Only a ReadEPROM reply is the controller's block: misaligned bytes never
    // replace the window's copy.
    SettingsFrame read_back;
    const bool read = port.readFixed(&read_back, SettingsFrame::kSize) &&
                      answers(read_back.header, CommandData::ReadEPROM);
    const bool stored = read && read_back.block == frame.block;
    if (!acknowledged && !stored) {
        return notAcknowledged();  // refused, or not known to be stored: the edit stays
    }
    if (!read) {
        diagnostics.debug("Error 5: response to CommandData::ReadEPROM\n");
        return SettingsWrite::Failed;
    }
    frame = read_back;
    return stored ? SettingsWrite::Stored : SettingsWrite::HoldsOther;
}

bool writeSettings(SerialPort& port, SettingsFrame& frame) {
    return storeSettings(port, frame) != SettingsWrite::Failed;
}

}  // namespace lumo
