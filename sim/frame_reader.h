// Cuts the bytes the controller receives into command frames, as its
// bootloader does: a 0x55 sync byte, nine more header bytes, then the data
// bytes that WriteFlash and WriteEPROM carry. Bytes before a sync byte are
// skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lumo::sim {

inline constexpr std::uint8_t kSync = 0x55;
inline constexpr std::size_t kHeaderSize = 10;
inline constexpr std::size_t kMaxDataBytes = 255;

namespace command {
inline constexpr std::uint8_t kReadInfo = 0x00;
inline constexpr std::uint8_t kReadFlash = 0x01;
inline constexpr std::uint8_t kWriteFlash = 0x02;
inline constexpr std::uint8_t kEraseFlash = 0x03;
inline constexpr std::uint8_t kReadEeprom = 0x04;
inline constexpr std::uint8_t kWriteEeprom = 0x05;
inline constexpr std::uint8_t kChecksum = 0x08;
inline constexpr std::uint8_t kRestart = 0x09;
}  // namespace command

struct Frame {
    std::array<std::uint8_t, kHeaderSize> header{};
    std::vector<std::uint8_t> data;

    std::uint8_t code() const { return header[1]; }
    std::uint16_t count() const { return static_cast<std::uint16_t>(header[2] | (header[3] << 8)); }
    bool unlocked() const { return header[4] == 0x55 && header[5] == 0xAA; }
    std::uint32_t address() const {
        return static_cast<std::uint32_t>(header[6]) | static_cast<std::uint32_t>(header[7]) << 8 |
               static_cast<std::uint32_t>(header[8]) << 16 |
               static_cast<std::uint32_t>(header[9]) << 24;
    }
    // Commands whose data bytes follow their header.
    bool carriesData() const {
        return code() == command::kWriteFlash || code() == command::kWriteEeprom;
    }
};

class FrameReader {
public:
    // Takes one received byte; gives a frame when it completes one.
    std::optional<Frame> take(std::uint8_t byte);

    // Forgets a frame begun, as after a restart.
    void reset();

private:
    enum class State { Sync, Header, Data };

    State m_state = State::Sync;
    Frame m_frame;
    std::size_t m_filled = 0;
};

}  // namespace lumo::sim
