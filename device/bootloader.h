// The bootloader's commands, one exchange each: what is sent, the reply
// awaited and what it means. The exchanges of an upload and of a check first
// drop what waits on the line, since a late reply of an earlier exchange
// answers no question of theirs; the probe's two queries on a port just
// opened read their fixed replies as they come. The settings block's write
// and read-back is the port's own exchange (SerialPort::storeSettings).
#pragma once

#include <cstdint>
#include <optional>

#include "device/frames.h"
#include "device/serial_port.h"

namespace lumo {

// How the controller answered a command that changes its memory.
enum class WriteAnswer {
    NotSent,   // the command could not be written: nothing changed (see lineFailure())
    Accepted,  // acknowledged with status 0x01
    Refused,   // answered with another status
    NoReply,   // no answer came whole: whether it was done is not known
};

// How long an erase of the whole application area is awaited: the usual wait
// (about 1.5 s), or as long as a whole erase of a slow part can take: 448
// rows at up to 20 ms each, 10 ms and 597 polls of 15 ms.
inline constexpr SerialPort::PollPlan kEraseWait = SerialPort::kAwaitedReplyPolls;
inline constexpr SerialPort::PollPlan kSlowEraseWait{597, 15};

// EraseFlash of the application area (448 rows from 0x1000).
WriteAnswer eraseApplication(SerialPort& port, const SerialPort::PollPlan& wait = kEraseWait);
// EraseFlash of `rows` rows of 64 bytes from `address`, a row's start; each
// row is given up to 20 ms of the controller's time.
WriteAnswer eraseRows(SerialPort& port, std::uint32_t address, std::uint16_t rows);
// A WriteFlash or WriteEPROM packet, and its acknowledgement.
WriteAnswer writePacket(SerialPort& port, const FlashPacket& packet);

// The controller's sum of the `count` bytes of program memory from
// `address` (its low 16 bits); nothing when no reply answered the question.
// The upload awaits the sum of a block just written as long as any reply.
std::optional<std::uint16_t> askBlockChecksum(
    SerialPort& port, std::uint32_t address, std::uint16_t count,
    const SerialPort::PollPlan& wait = SerialPort::kChecksumPolls);

// The `count` EEPROM bytes from `address` (0xF000xx), held by the port until
// its next read; null when no reply answered the question.
const std::uint8_t* readEepromBytes(SerialPort& port, std::uint32_t address, std::uint16_t count);

// The most program memory one ReadFlash asks for: some builds count a frame's
// length in 8 bits and never end a read of 256 bytes or more, and a write
// block's worth stays well below that.
inline constexpr std::uint16_t kFlashReadPiece = 64;
// The `count` bytes of program memory from `address` (at most
// kFlashReadPiece), held by the port until its next read; null when no reply
// answered the question within the usual wait.
const std::uint8_t* readFlashBytes(SerialPort& port, std::uint32_t address, std::uint16_t count);

// Restart: the controller leaves the bootloader for its firmware. No reply
// comes; false when the command could not be written.
bool restartController(SerialPort& port);

// What came back to a query read as a fixed reply.
enum class FixedReply {
    None,    // nothing whole came, or the query could not be written: the record is as it was
    Other,   // the record holds bytes that answer another command
    Answer,  // the record holds the answer
};
// ReadInfo, answered in 26 bytes: the bootloader's identity.
FixedReply readInfo(SerialPort& port, InfoReply& info);
// ReadEPROM of the settings block, answered in 22 bytes.
FixedReply readSettingsBlock(SerialPort& port, SettingsFrame& frame);

}  // namespace lumo
