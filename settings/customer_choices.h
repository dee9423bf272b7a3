// What of the settings block is the customer's: the fobs, the remote clicks
// and the speed limit. The software version, the seven reserved bytes and
// bits 6-7 of the remote byte belong to the firmware the controller runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/settings_block.h"

namespace lumo {

// Bits of the remote byte that the remote click options use.
inline constexpr std::uint8_t kRemoteChoiceBits = 0x3F;

// The controller's block with the customer's choices of `customer` in it:
// what goes back after an update, or from a backup, so that a new
// firmware's own bytes are never overwritten with an older one's.
inline SettingsBlock withCustomersChoices(SettingsBlock controllers,
                                          const SettingsBlock& customer) {
    controllers.fob1 = customer.fob1;
    controllers.fob2 = customer.fob2;
    controllers.remote = static_cast<std::uint8_t>((customer.remote & kRemoteChoiceBits) |
                                                   (controllers.remote & ~kRemoteChoiceBits));
    controllers.speed_limit = customer.speed_limit;
    return controllers;
}

// The bits of the settings block's byte at `offset` that are the customer's
// choices: all of the fobs and the speed limit, the remote byte's click bits,
// none of the software version and the reserved bytes.
inline std::uint8_t customersBitsAt(std::size_t offset) {
    switch (offset) {
        case offsetof(SettingsBlock, fob1):
        case offsetof(SettingsBlock, fob2):
        case offsetof(SettingsBlock, speed_limit):
            return 0xFF;
        case offsetof(SettingsBlock, remote):
            return kRemoteChoiceBits;
        default:
            return 0;
    }
}

}  // namespace lumo
