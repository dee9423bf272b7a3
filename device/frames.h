// The records that carry data on the controller's serial line. Each is laid
// out exactly as its bytes travel, so a record is sent and received whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "device/command_data.h"
#include "settings/settings_block.h"

namespace lumo {

// The ReadInfo reply: the echoed header, then 16 bytes in which the
// bootloader tells what it is and what it takes. A new record holds the
// ReadInfo command, which the probe sends from it.
struct InfoReply {
    static constexpr std::size_t kSize = 26;

    CommandData header = CommandData::ReadInfo;
    std::array<std::uint8_t, 16> payload{};

    // The payload as the bootloader lays it out, named by reply byte. Bytes
    // 14-15 and 18-19 are unused.

    // Bytes 10-11, shown in this order.
    std::array<std::uint8_t, 2> bootloaderVersion() const { return {at(10), at(11)}; }
    // Bytes 12-13, little-endian: the longest packet the bootloader takes, in
    // bytes, its 10-byte header counted (256 on the Lumo Controller).
    std::uint16_t largestPacket() const { return static_cast<std::uint16_t>(at(12) | at(13) << 8); }
    // Bytes 16-17, shown in this order.
    std::array<std::uint8_t, 2> deviceId() const { return {at(16), at(17)}; }
    // Byte 20: the bytes one erase row clears.
    std::uint8_t eraseRow() const { return at(20); }
    // Byte 21: the write latch, the bytes programmed at once: the write block.
    std::uint8_t writeBlock() const { return at(21); }
    // Bytes 22-25: four bytes of the bootloader's configuration or user id
    // area, which the tool has no use for.

private:
    std::uint8_t at(std::size_t reply_byte) const {
        return payload[reply_byte - CommandData::kSize];
    }
};

// The acknowledgement of a write: header and one status byte.
struct AckReply {
    static constexpr std::size_t kSize = 11;
    static constexpr std::uint8_t kAccepted = 0x01;

    CommandData header{};
    std::uint8_t status = 0;
};

// Whether the 11 bytes of a reply acknowledge the command: they answer it
// (answers()) with the status 0x01.
bool acknowledges(const std::uint8_t* reply, const CommandData& command);
bool acknowledges(const AckReply& reply, const CommandData& command);

// The reply to a Checksum query: the header, then the sum, little-endian.
inline constexpr std::size_t kChecksumReplySize = CommandData::kSize + 2;

// The sum a Checksum reply of kChecksumReplySize bytes carries.
inline std::uint16_t checksumOf(const std::uint8_t* reply) {
    const std::uint8_t* sum = reply + CommandData::kSize;  // little-endian
    return static_cast<std::uint16_t>(sum[0] | sum[1] << 8);
}

// How the controller's Checksum adds program memory: little-endian 16-bit
// words. For a block of odd `count`, the last word's high byte is the byte
// of memory that follows the block, `following`.
std::uint16_t wordChecksum(const std::uint8_t* bytes, std::size_t count, std::uint8_t following);
// What the byte that follows a block adds to its sum: nothing for an even
// `count`, for an odd one the high byte of its last word.
std::uint16_t followingByteWord(std::size_t count, std::uint8_t following);

// The settings block behind a header: sent as WriteEPROM, received as the
// ReadEPROM reply. A new frame holds the ReadEPROM command and zero settings.
struct SettingsFrame {
    static constexpr std::size_t kSize = 22;

    CommandData header = CommandData::ReadEPROM;
    SettingsBlock block{};
};

// One upload packet (WriteFlash or WriteEPROM), or the Restart command.
struct FlashPacket {
    static constexpr std::size_t kFrameSize = 256;
    static constexpr std::size_t kMaxData = 245;  // length (10 + count) fits one byte

    std::array<std::uint8_t, kFrameSize> frame{};  // header, then the data area
    std::uint8_t length = 0;                       // bytes of frame to send
    std::uint16_t sum = 0;    // 16-bit sum of the last program-memory packet's data
    std::uint16_t count = 0;  // data count of the last program-memory packet

    // The whole frame: `command`, then `data_count` bytes from `data` (at
    // most kMaxData); `length` and `header` follow. `sum` and `count` are the
    // sender's.
    void setFrame(const CommandData& command, const std::uint8_t* data, std::size_t data_count);
    // The data area's bytes as sent.
    const std::uint8_t* dataBytes() const { return frame.data() + CommandData::kSize; }

    // The command the packet is sent as, the frame's first 10 bytes, as a
    // value: setFrame writes both.
    CommandData header{};
};

// Program memory as an upload keeps its image: addresses are 16 bits, a
// packet reaches at most 245 bytes past the last, and a block's sum one byte
// further.
inline constexpr std::size_t kFlashImageSize = 0x10000 + FlashPacket::kFrameSize;

// The Checksum query of the `count` bytes of program memory from the 16-bit
// `address`: count and the low address bytes set, the rest zero.
CommandData checksumQuery(std::uint16_t count, std::uint16_t address);
// WriteFlash of `count` data bytes to program memory from `address`, or
// (`eeprom`) WriteEPROM of them to the data EEPROM (0xF000xx): the header a
// packet's data follows (FlashPacket::setFrame).
CommandData writeDataCommand(std::uint32_t address, std::uint16_t count, bool eeprom);
// EraseFlash of `rows` rows of 64 bytes from `address`, a row's start.
CommandData eraseRowsCommand(std::uint32_t address, std::uint16_t rows);
// ReadEPROM of `count` bytes of the data EEPROM from `address` (0xF000xx).
CommandData readEepromCommand(std::uint32_t address, std::uint16_t count);
// ReadFlash of `count` bytes of program memory from `address`, answered with
// the header and those bytes.
CommandData readFlashCommand(std::uint32_t address, std::uint16_t count);

static_assert(sizeof(InfoReply) == InfoReply::kSize);
static_assert(sizeof(AckReply) == AckReply::kSize);
static_assert(sizeof(SettingsFrame) == SettingsFrame::kSize);
static_assert(offsetof(SettingsFrame, block) == CommandData::kSize);
static_assert(offsetof(FlashPacket, length) == FlashPacket::kFrameSize);
static_assert(offsetof(FlashPacket, sum) == 258 && offsetof(FlashPacket, count) == 260);
static_assert(std::is_standard_layout_v<InfoReply> && std::is_trivially_copyable_v<InfoReply>);
static_assert(std::is_standard_layout_v<AckReply> && std::is_trivially_copyable_v<AckReply>);
static_assert(std::is_standard_layout_v<SettingsFrame> &&
              std::is_trivially_copyable_v<SettingsFrame>);

// The bytes of a record as they travel on the line.
template <typename Record>
const std::uint8_t* wireBytes(const Record& record) {
    static_assert(sizeof(Record) == Record::kSize);
    return reinterpret_cast<const std::uint8_t*>(&record);
}

}  // namespace lumo
