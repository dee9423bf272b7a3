/*
 * Carries out the bootloader's exchanges: write a command, await the reply that matches it, and
 * turn the result into a typed answer. Commands that change memory go through exchangeWrite, reads
 * of memory through exchangeRead, and the probe's two queries through readFixedReply. When a reply
 * stays away, bringToFrameStart finds the start of a frame again. The pointers that reads hand out
 * lead into the port's reply and last until its next read.
 */
#include "device/bootloader.h"

#include <algorithm>

namespace lumo {
namespace {

// Sends a command's frame and awaits its acknowledgement.
WriteAnswer exchangeWrite(SerialPort& port, const CommandData& header, const std::uint8_t* frame,
                          std::size_t length, const SerialPort::PollPlan& wait) {
    // A late reply to an earlier sending of the same command carries the same header, so matching
    // alone could not tell it from this one's.
    port.discardInput();
    if (!port.WriteSerialPort(frame, length)) {
        return WriteAnswer::NotSent;
    }
    const std::uint8_t* reply = port.readAnswer(header, AckReply::kSize, wait);
    if (reply == nullptr) {
        return WriteAnswer::NoReply;
    }
    return acknowledges(reply, header) ? WriteAnswer::Accepted : WriteAnswer::Refused;
}

}  // namespace

WriteAnswer eraseApplication(SerialPort& port, const SerialPort::PollPlan& wait) {
    const CommandData& erase = CommandData::EraseFlash;
    return exchangeWrite(port, erase, erase.data(), CommandData::kSize, wait);
}

WriteAnswer eraseRows(SerialPort& port, std::uint32_t address, std::uint16_t rows) {
    const CommandData erase = eraseRowsCommand(address, rows);
    // Time for the rows at 20 ms each, counted in polls of 15 ms, plus 10 to spare: 448 rows give
    // 597 + 10 = 607 polls. Few rows keep the usual wait. The 15 must agree with
    // kEraseWait.pause_ms.
    const SerialPort::PollPlan wait{std::max(kEraseWait.polls, rows * 20 / 15 + 10),
                                    kEraseWait.pause_ms};
    return exchangeWrite(port, erase, erase.data(), CommandData::kSize, wait);
}

WriteAnswer writePacket(SerialPort& port, const FlashPacket& packet) {
    return exchangeWrite(port, packet.header, packet.frame.data(), packet.length,
                         SerialPort::kAwaitedReplyPolls);
}

std::optional<std::uint16_t> askBlockChecksum(SerialPort& port, std::uint32_t address,
                                              std::uint16_t count,
                                              const SerialPort::PollPlan& wait) {
    // Only the low 16 bits are asked, and the reply is matched against them: 0x11000 goes out as
    // 0x1000.
    const CommandData query = checksumQuery(count, static_cast<std::uint16_t>(address));
    port.discardInput();
    if (!port.WriteSerialPort(query.data(), CommandData::kSize)) {
        return std::nullopt;
    }
    const std::uint8_t* reply = port.readAnswer(query, kChecksumReplySize, wait);
    if (reply == nullptr) {
        return std::nullopt;
    }
    return checksumOf(reply);
}

namespace {

// Sends a read and awaits its reply: the header, then the `count` bytes
// asked for, which it answers.
const std::uint8_t* exchangeRead(SerialPort& port, const CommandData& query) {
    port.discardInput();
    if (!port.WriteSerialPort(query.data(), CommandData::kSize)) {
        return nullptr;
    }
    // The length awaited comes from the query itself, so the two cannot differ: a read of 64 bytes
    // awaits 74.
    const std::uint8_t* reply = port.readAnswer(query, CommandData::kSize + query.count());
    return reply == nullptr ? nullptr : reply + CommandData::kSize;
}

}  // namespace

const std::uint8_t* readEepromBytes(SerialPort& port, std::uint32_t address, std::uint16_t count) {
    return exchangeRead(port, readEepromCommand(address, count));
}

const std::uint8_t* readFlashBytes(SerialPort& port, std::uint32_t address, std::uint16_t count) {
    return exchangeRead(port, readFlashCommand(address, count));
}

bool restartController(SerialPort& port) {
    FlashPacket restart{};
    // With no data the null pointer is not read, and length becomes the bare 10 header bytes.
    restart.setFrame(CommandData::make(command_code::kRestart, 0, false, 0), nullptr, 0);
    return port.WriteSerialPort(restart.frame.data(), restart.length);
}

namespace {

// Sends the command a new record holds and reads the record's reply into it.
template <typename Record>
FixedReply readFixedReply(SerialPort& port, Record& record) {
    // Kept apart because the reply overwrites the header in `record`. It also asks the right
    // question when the caller's frame holds another command, such as WriteEPROM.
    const Record query;
    if (!port.WriteSerialPort(query.header.data(), CommandData::kSize) ||
        !port.readFixed(&record, Record::kSize)) {
        return FixedReply::None;
    }
    return answers(record.header, query.header) ? FixedReply::Answer : FixedReply::Other;
}

}  // namespace

std::optional<ControllerIdentity> readInfo(SerialPort& port) {
    InfoReply info;
    if (readFixedReply(port, info) != FixedReply::Answer) {
        return std::nullopt;
    }
    return identityOf(info);
}

FixedReply readSettingsBlock(SerialPort& port, SettingsFrame& frame) {
    return readFixedReply(port, frame);
}

bool bringToFrameStart(SerialPort& port) {
    // 27 frames bring 270 bytes, more than the 255 of the longest packet, which leaves one to be
    // answered. A failed write ends the attempts at once.
    for (int attempt = 0; attempt < kRecoveryAttempts; ++attempt) {
        if (!port.WriteSerialPort(CommandData::ReadInfo.data(), CommandData::kSize)) {
            return false;
        }
        if (port.readAnswer(CommandData::ReadInfo, InfoReply::kSize, kRecoveryPolls) != nullptr) {
            port.discardInput();  // what followed belongs to no question of ours
            return true;
        }
    }
    return false;
}

}  // namespace lumo
