// Speed limit units: the controller stores whole mph; the panel may show km/h.
#pragma once

#include <cstdint>

namespace lumo {

// trunc(mph * 1.60934 + 0.5), each step in double precision.
int mphToKmh(std::uint8_t mph);

// trunc(kmh * 0.621371 + 0.5), each step in double precision. Meant for
// 0..48 km/h; the caller stores the low 8 bits.
int kmhToMph(int kmh);

enum class SpeedUnit { Mph, Kmh };

// The highest speed limit the tool writes: 30 mph, or 48 km/h.
int speedLimitMax(SpeedUnit unit);

// The speed_limit byte for a value in the given unit (its low 8 bits in mph).
std::uint8_t storedSpeed(int value, SpeedUnit unit);

}  // namespace lumo
