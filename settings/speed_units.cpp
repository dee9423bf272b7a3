#include "settings/speed_units.h"

#include "settings/settings_block.h"

namespace lumo {
namespace {

// Each operation rounds to the nearest double: the named intermediates keep
// that true also where the FPU works in extended precision.
int scaleAndRound(int value, double factor) {
    const double product = static_cast<double>(value) * factor;
    const double sum = product + 0.5;
    return static_cast<int>(sum);
}

}  // namespace

int mphToKmh(std::uint8_t mph) {
    return scaleAndRound(mph, 1.60934);
}

int kmhToMph(int kmh) {
    return scaleAndRound(kmh, 0.621371);
}

int speedLimitMax(SpeedUnit unit) {
    return unit == SpeedUnit::Mph ? kMaxSpeedMph : kMaxSpeedKmh;
}

std::uint8_t storedSpeed(int value, SpeedUnit unit) {
    const int mph = unit == SpeedUnit::Mph ? value : kmhToMph(value);
    return static_cast<std::uint8_t>(mph & 0xFF);
}

}  // namespace lumo
