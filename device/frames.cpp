/*
 * Builds the headers and packets that go out, judges acknowledgements, and adds up a block as the
 * controller's Checksum does. Commands that change memory are made with the unlock pair, reads and
 * checksum queries without it.
 */
#include "device/frames.h"

#include <algorithm>

namespace lumo {

bool acknowledges(const std::uint8_t* reply, const CommandData& command) {
    // The status is byte 10, so `reply` must hold 11 bytes.
    return answers(reply, command) && reply[CommandData::kSize] == AckReply::kAccepted;
}

bool acknowledges(const AckReply& reply, const CommandData& command) {
    return acknowledges(wireBytes(reply), command);
}

void FlashPacket::setFrame(const CommandData& command, const std::uint8_t* data,
                           std::size_t data_count) {
    // Keeps `length` at 255 at most, which fits its byte. The count inside `command` is copied as
    // given, so the caller must keep it equal to the data sent.
    data_count = std::min(data_count, kMaxData);
    header = command;
    std::copy(command.bytes.begin(), command.bytes.end(), frame.begin());
    std::copy_n(data, data_count, frame.begin() + CommandData::kSize);
    length = static_cast<std::uint8_t>(CommandData::kSize + data_count);
}

std::uint16_t wordChecksum(const std::uint8_t* bytes, std::size_t count, std::uint8_t following) {
    std::uint16_t sum = 0;
    // Written as i + 1 < count so that a count of 0 does not wrap. Example: 01 02 03 followed by
    // 04 gives 0x0201 + 0x0003 + 0x0400 = 0x0604.
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        sum = static_cast<std::uint16_t>(sum + (bytes[i] | bytes[i + 1] << 8));
    }
    if (count % 2 != 0) {
        sum = static_cast<std::uint16_t>(sum + bytes[count - 1]);
    }
    return static_cast<std::uint16_t>(sum + followingByteWord(count, following));
}

std::uint16_t followingByteWord(std::size_t count, std::uint8_t following) {
    return count % 2 == 0 ? 0 : static_cast<std::uint16_t>(following << 8);
}

CommandData checksumQuery(std::uint16_t count, std::uint16_t address) {
    return CommandData::make(command_code::kChecksum, count, false, address);
}

CommandData writeDataCommand(std::uint32_t address, std::uint16_t count, bool eeprom) {
    return CommandData::make(eeprom ? command_code::kWriteEPROM : command_code::kWriteFlash, count,
                             true, address);
}

CommandData eraseRowsCommand(std::uint32_t address, std::uint16_t rows) {
    // The count field carries rows here, not bytes: 448 rows go out as C0 01.
    return CommandData::make(command_code::kEraseFlash, rows, true, address);
}

CommandData readEepromCommand(std::uint32_t address, std::uint16_t count) {
    return CommandData::make(command_code::kReadEPROM, count, false, address);
}

CommandData readFlashCommand(std::uint32_t address, std::uint16_t count) {
    return CommandData::make(command_code::kReadFlash, count, false, address);
}

}  // namespace lumo
