// The controller's 12 settings bytes, kept in its data EEPROM at 0xF00010.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace lumo {

struct SettingsBlock {
    static constexpr std::size_t kSize = 12;

    std::uint8_t version = 0;                // controller software version; never changed
    std::uint8_t fob1 = 0;                   // mode of key fob #1 (FobMode)
    std::uint8_t fob2 = 0;                   // mode of key fob #2 (FobMode)
    std::uint8_t remote = 0;                 // remote clicks (RemoteOption bits); bits 6-7 kept
    std::uint8_t speed_limit = 0;            // whole mph
    std::array<std::uint8_t, 7> reserved{};  // written back as read

    friend bool operator==(const SettingsBlock&, const SettingsBlock&) = default;
};

static_assert(sizeof(SettingsBlock) == SettingsBlock::kSize);
static_assert(std::is_standard_layout_v<SettingsBlock>);
static_assert(std::is_trivially_copyable_v<SettingsBlock>);

// Highest speed limit the tool writes, in each unit.
inline constexpr int kMaxSpeedMph = 30;
inline constexpr int kMaxSpeedKmh = 48;

}  // namespace lumo
