// Speed limit units: the controller stores whole mph; the panel may show km/h.
#pragma once

#include <cstdint>

namespace lumo {

// trunc(mph * 1.60934 + 0.5), each step in double precision.
int mphToKmh(std::uint8_t mph);

// trunc(kmh * 0.621371 + 0.5), each step in double precision. Meant for
// 0..48 km/h; the caller stores the low 8 bits.
int kmhToMph(int kmh);

}  // namespace lumo
