// Choosing a key fob mode or a remote click option in the settings block.
#pragma once

#include <cstdint>

#include "settings/settings_block.h"

namespace lumo {

enum class FobMode : std::uint8_t {
    OneTouchNormal = 1,   // "One Touch - Normal"
    DisableOneTouch = 2,  // "Disable One Touch (OEM limits)"
    OneTouchReverse = 3,  // "One Touch - Reverse"
    ValetMode = 4,        // "Valet Mode - disable roof operation"
};

// Modes 1 to kFobModes.
inline constexpr int kFobModes = 4;

enum class Fob : std::uint8_t { First, Second };

// The six options of the remote bit field, one bit each: bits 0-2 open the
// roof ("Remote Roof Open (Unlock)"), bits 3-5 close it ("Remote Roof Close (Lock)").
enum class RemoteOption : std::uint8_t {
    OpenDisable = 0x01,
    OpenTwoClicks = 0x02,
    OpenThreeClicks = 0x04,
    CloseDisable = 0x08,
    CloseTwoClicks = 0x10,
    CloseThreeClicks = 0x20,
};

// Options in each group, and in both.
inline constexpr int kRemoteGroupOptions = 3;
inline constexpr int kRemoteOptions = 2 * kRemoteGroupOptions;

// The option of bit `index` (0 to 5): 0-2 open the roof, 3-5 close it.
constexpr RemoteOption remoteOptionAt(int index) {
    return static_cast<RemoteOption>(1 << index);
}

// Sets the option's bit and clears the other bits of its own group; the other
// group and bits 6-7 stay as they were.
std::uint8_t selectRemote(std::uint8_t remote, RemoteOption option);

// Stores the mode in fob1 or fob2; nothing else changes.
void selectFobMode(SettingsBlock& block, Fob fob, FobMode mode);

}  // namespace lumo
