// The bootloader's commands, one exchange each: what is sent, the reply
// awaited and what it means, handed out as typed answers. The port below is
// the line with its timeouts. The exchanges of an upload and of a check first
// drop what waits on the line, since a late reply of an earlier exchange
// answers no question of theirs; the probe's two queries on a port just
// opened read their fixed replies as they come.
#pragma once

#include <cstdint>
#include <optional>

#include "device/controller_identity.h"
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
// ReadInfo, answered in 26 bytes: the controller's identity, or nothing
// when no reply came whole or it answers another command.
std::optional<ControllerIdentity> readInfo(SerialPort& port);
// ReadEPROM of the settings block, answered in 22 bytes.
FixedReply readSettingsBlock(SerialPort& port, SettingsFrame& frame);

// The settings block's acknowledgement, polled every 10 ms.
extern const SerialPort::PollPlan kSettingsAckPolls;

// WriteEPROM of the frame's settings block, and ReadEPROM of it back. The
// read-back judges: a block read back as written is stored, also when its
// acknowledgement was lost or garbled on the line.
enum class SettingsWrite {
    Stored,      // read back as written; the frame holds the read-back
    HoldsOther,  // acknowledged, but read back otherwise (a worn cell): the
                 // frame holds what the controller holds
    Failed,      // with a numbered debug line at the failing step; the frame
                 // keeps the block to be written; port.lineFailure() tells
                 // whether the line failed in that step
};
SettingsWrite storeSettings(SerialPort& port, SettingsFrame& frame);
// The same, true when a read-back came into the frame (Stored or HoldsOther).
bool writeSettings(SerialPort& port, SettingsFrame& frame);

// After a reply that did not come, the tool cannot know where the
// controller's bootloader stands: the frame may have been lost whole, its
// reply lost on the way back, or the frame cut short, so that the bootloader
// still waits for bytes that complete it. A harmless ReadInfo, sent until it
// is answered as ReadInfo, brings it back to the start of a frame.

// ReadInfo frames that may be needed: enough 10-byte frames to complete the
// longest frame the bootloader may still be reading, and one to be answered.
inline constexpr int kRecoveryAttempts = 28;
// The wait for each: a ReadInfo reply takes about 14 ms on the line; 10 ms,
// then up to 10 polls 15 ms apart, leaves room for a slow adapter and for a
// write that the filling bytes completed. A controller that is gone costs
// about 4.5 s in all before the upload stops.
inline constexpr SerialPort::PollPlan kRecoveryPolls{10, 15};

// Sends ReadInfo until the controller answers it; true once it did, false
// when it never did (or the line failed: see port.lineFailure()).
bool bringToFrameStart(SerialPort& port);

}  // namespace lumo
