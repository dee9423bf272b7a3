// The 10-byte header of every command and reply on the controller's serial
// line (the bootloader protocol): sync 0x55, command code, 16-bit count, two
// guard bytes, 32-bit address, all little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumo {

// Command codes of the bootloader.
namespace command_code {
inline constexpr std::uint8_t kReadInfo = 0x00;
inline constexpr std::uint8_t kReadFlash = 0x01;
inline constexpr std::uint8_t kWriteFlash = 0x02;
inline constexpr std::uint8_t kEraseFlash = 0x03;
inline constexpr std::uint8_t kReadEPROM = 0x04;
inline constexpr std::uint8_t kWriteEPROM = 0x05;
inline constexpr std::uint8_t kChecksum = 0x08;
inline constexpr std::uint8_t kRestart = 0x09;
}  // namespace command_code

inline constexpr std::uint8_t kSync = 0x55;

// The controller's memory as the commands address it. EraseFlash clears 448
// rows of 64 bytes from 0x1000: program memory from 0x1000 to 0x7FFF. Below
// lies the bootloader, which keeps its own area.
inline constexpr std::uint32_t kErasedStart = 0x1000;
inline constexpr std::uint16_t kEraseRows = 0x01C0;
inline constexpr std::uint32_t kEraseRowSize = 64;
// The data EEPROM, and the settings block's place in it.
inline constexpr std::uint32_t kEepromStart = 0xF00000;
inline constexpr std::uint32_t kSettingsAddress = 0xF00010;

struct CommandData {
    static constexpr std::size_t kSize = 10;

    std::array<std::uint8_t, kSize> bytes{};

    // A header with the sync byte; `guarded` puts the unlock pair 0x55 0xAA
    // in bytes 4-5, as the commands that change device memory need.
    static constexpr CommandData make(std::uint8_t code, std::uint16_t count, bool guarded,
                                      std::uint32_t address) {
        CommandData c;
        c.bytes = {kSync,
                   code,
                   static_cast<std::uint8_t>(count & 0xFF),
                   static_cast<std::uint8_t>(count >> 8),
                   static_cast<std::uint8_t>(guarded ? 0x55 : 0x00),
                   static_cast<std::uint8_t>(guarded ? 0xAA : 0x00),
                   static_cast<std::uint8_t>(address & 0xFF),
                   static_cast<std::uint8_t>((address >> 8) & 0xFF),
                   static_cast<std::uint8_t>((address >> 16) & 0xFF),
                   static_cast<std::uint8_t>((address >> 24) & 0xFF)};
        return c;
    }

    // The fields by name. Byte 1, the command code: the tool recognises
    // replies by answers(), only tests ask for it.
    constexpr std::uint8_t getCommand() const { return bytes[1]; }
    constexpr std::uint16_t count() const {
        return static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
    }
    constexpr std::uint32_t address() const {
        return static_cast<std::uint32_t>(bytes[6]) | static_cast<std::uint32_t>(bytes[7]) << 8 |
               static_cast<std::uint32_t>(bytes[8]) << 16 |
               static_cast<std::uint32_t>(bytes[9]) << 24;
    }
    const std::uint8_t* data() const { return bytes.data(); }

    bool operator==(const CommandData&) const = default;

    // The fixed headers.
    static const CommandData ReadInfo;    // 55 00 00 00 00 00 00 00 00 00
    static const CommandData ReadEPROM;   // 55 04 0C 00 00 00 10 00 F0 00
    static const CommandData WriteEPROM;  // 55 05 0C 00 55 AA 10 00 F0 00
    static const CommandData EraseFlash;  // 55 03 C0 01 55 AA 00 10 00 00
};

static_assert(sizeof(CommandData) == CommandData::kSize);

// Whether the first 10 bytes of a reply answer this command: the sync byte,
// the command code, the count and the address are as sent. The two unlock
// bytes are never looked at: the bootloader wipes its copy of the keys once
// it has used them, so a reply may carry 00 00 where 55 AA went out.
bool answers(const std::uint8_t* reply, const CommandData& command);
bool answers(const CommandData& reply, const CommandData& command);

}  // namespace lumo
