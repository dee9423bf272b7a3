// The names of the settings as the window's controls show them.
#pragma once

#include <array>

#include "settings/selection.h"

namespace lumo {

// Key fob modes 1 to 4, in value order.
inline constexpr std::array<const char*, kFobModes> kFobModeCaptions = {
    "One Touch - Normal",
    "Disable One Touch (OEM limits)",
    "One Touch - Reverse",
    "Valet Mode - disable roof operation",
};

// The options of each remote group, in bit order.
inline constexpr std::array<const char*, kRemoteGroupOptions> kRemoteOptionCaptions = {
    "Disable", "2 Clicks", "3 Clicks"};
// The same options by the names lumo-cli's edits take and the backup file
// writes, in bit order.
inline constexpr std::array<const char*, kRemoteGroupOptions> kRemoteChoiceNames = {"disable", "2",
                                                                                    "3"};

inline constexpr const char* kFob1Group = "Key Fob #1";
inline constexpr const char* kFob2Group = "Key Fob #2";
inline constexpr const char* kRemoteOpenGroup = "Remote Roof Open (Unlock)";
inline constexpr const char* kRemoteCloseGroup = "Remote Roof Close (Lock)";

}  // namespace lumo
