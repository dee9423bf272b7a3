#include "device/frames.h"

#include <algorithm>

namespace lumo {

bool acknowledges(const std::uint8_t* reply, const CommandData& command) {
    return answers(reply, command) && reply[CommandData::kSize] == AckReply::kAccepted;
}

bool acknowledges(const AckReply& reply, const CommandData& command) {
    return acknowledges(wireBytes(reply), command);
}

CommandData FlashPacket::header() const {
    CommandData header;
    std::copy_n(frame.begin(), CommandData::kSize, header.bytes.begin());
    return header;
}

void FlashPacket::setFrame(const CommandData& header, const std::uint8_t* data,
                           std::size_t data_count) {
    data_count = std::min(data_count, kMaxData);
    std::copy(header.bytes.begin(), header.bytes.end(), frame.begin());
    std::copy_n(data, data_count, frame.begin() + CommandData::kSize);
    length = static_cast<std::uint8_t>(CommandData::kSize + data_count);
}

CommandData checksumQuery(std::uint16_t count, std::uint16_t address) {
    return CommandData::make(command_code::kChecksum, count, false, address);
}

CommandData writeDataCommand(std::uint32_t address, std::uint16_t count, bool eeprom) {
    return CommandData::make(eeprom ? command_code::kWriteEPROM : command_code::kWriteFlash, count,
                             true, address);
}

CommandData eraseRowsCommand(std::uint32_t address, std::uint16_t rows) {
    return CommandData::make(command_code::kEraseFlash, rows, true, address);
}

CommandData readEepromCommand(std::uint32_t address, std::uint16_t count) {
    return CommandData::make(command_code::kReadEPROM, count, false, address);
}

CommandData readFlashCommand(std::uint32_t address, std::uint16_t count) {
    return CommandData::make(command_code::kReadFlash, count, false, address);
}

}  // namespace lumo
