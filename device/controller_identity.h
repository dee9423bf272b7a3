// What a controller tells of itself in its ReadInfo reply, as a value: who
// it is, and the writes its bootloader takes.
#pragma once

#include <array>
#include <cstdint>

#include "device/frames.h"

namespace lumo {

struct ControllerIdentity {
    std::array<std::uint8_t, 2> bootloader_version{};  // shown in this order
    std::array<std::uint8_t, 2> device_id{};           // shown in this order
    // The longest packet the bootloader takes, its 10-byte header counted.
    std::uint16_t largest_packet = 0;
    std::uint8_t erase_row = 0;    // the bytes one erase row clears
    std::uint8_t write_block = 0;  // the bytes programmed at once

    bool operator==(const ControllerIdentity&) const = default;
};

inline ControllerIdentity identityOf(const InfoReply& reply) {
    return {reply.bootloaderVersion(), reply.deviceId(), reply.largestPacket(), reply.eraseRow(),
            reply.writeBlock()};
}

}  // namespace lumo
