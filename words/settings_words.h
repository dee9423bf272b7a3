// What the window and lumo-cli both say of the controller's settings.
#pragma once

namespace lumo {

// The controller read back other settings than were written (a worn cell),
// before each field that differs is named with both values.
inline constexpr const char* kHoldsOtherSettings =
    "the controller holds other settings than were written";

}  // namespace lumo
