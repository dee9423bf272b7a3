/*
 * Each question is one exchange on the port: stale input is dropped first, the command goes out,
 * and the port then waits for a reply that matches that command.
 */
#include "device/memory_queries.h"

#include "device/frames.h"

namespace lumo {

std::optional<std::uint16_t> askBlockChecksum(SerialPort& port, std::uint32_t address,
                                              std::uint16_t count) {
    const CommandData query = checksumQuery(count, static_cast<std::uint16_t>(address));
    port.discardInput();  // a reply that came too late belongs to no question of ours
    port.WriteSerialPort(query.data(), CommandData::kSize);
    return port.readChecksumReply(query);
}

const std::uint8_t* readEepromBytes(SerialPort& port, std::uint32_t address, std::uint16_t count) {
    const CommandData query = readEepromCommand(address, count);
    port.discardInput();
    port.WriteSerialPort(query.data(), CommandData::kSize);
    // The data follow CommandData::kSize header bytes; both together must fit the port's 256-byte
    // reply buffer, or no answer is ever found.
    const std::uint8_t* reply = port.readAnswer(query, CommandData::kSize + count);
    return reply == nullptr ? nullptr : reply + CommandData::kSize;
}

}  // namespace lumo
