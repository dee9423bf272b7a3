/*
 * Builds the controller's replies byte by byte and wraps them in responders, functions that take a
 * written frame and return the bytes to answer with. The builders put a command header in front of
 * a payload, so a reply begins with the header of the command it answers. An empty result stands
 * for silence.
 */
#include "support/device_fixture.h"

namespace lumo::test {

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::uint16_t readChecksum(SerialPort& port) {
    const std::uint8_t* reply = port.readData(kChecksumReplySize, SerialPort::kChecksumPolls);
    // Byte 10 is the low half and byte 11 the high one: 0x34, 0x12 gives 0x1234. A checksum that
    // really is 0 looks the same here as a missing reply.
    return reply == nullptr ? 0 : static_cast<std::uint16_t>(reply[10] | reply[11] << 8);
}

Bytes headerBytes(const CommandData& header) {
    return Bytes(header.bytes.begin(), header.bytes.end());
}

Bytes infoReply(std::uint8_t boot_hi, std::uint8_t boot_lo, std::uint8_t id_hi, std::uint8_t id_lo,
                const CommandData& header) {
    // Bytes 10-25: the version, packets of up to 256 bytes, unused, the
    // device id, unused, erase rows and write blocks of 64 bytes, the user id.
    const Bytes payload = {boot_hi, boot_lo, 0x00, 0x01, 0,    0,    id_hi, id_lo,
                           0,       0,       64,   64,   0x5A, 0x00, 0x00,  0xC3};
    return concat(headerBytes(header), payload);
}

Bytes settingsReply(const SettingsBlock& block, const CommandData& header) {
    SettingsFrame frame;
    frame.header = header;
    frame.block = block;
    const std::uint8_t* wire = wireBytes(frame);
    return Bytes(wire, wire + SettingsFrame::kSize);
}

Bytes ackReply(std::uint8_t status, const CommandData& header) {
    return concat(headerBytes(header), Bytes{status});
}

// The responder owns the replies, so it can outlive the caller's map. A frame under two bytes has
// no command code at index 1 and gets silence.
std::function<Bytes(const Bytes&)> answerByCommand(std::map<std::uint8_t, Bytes> replies) {
    return [replies = std::move(replies)](const Bytes& frame) {
        if (frame.size() < 2) {
            return Bytes{};
        }
        auto it = replies.find(frame[1]);
        return it == replies.end() ? Bytes{} : it->second;
    };
}

std::function<Bytes(const Bytes&)> afterCommand(std::uint8_t code, std::function<void()> then,
                                                std::function<Bytes(const Bytes&)> responder) {
    return [code, then = std::move(then), responder = std::move(responder)](const Bytes& frame) {
        // Only a frame of bare header length counts; a longer one with the same code goes straight
        // to the responder. `then` runs first, so this very reply already sees its effect.
        if (frame.size() == CommandData::kSize && frame[1] == code) {
            then();
        }
        return responder(frame);
    };
}

}  // namespace lumo::test
