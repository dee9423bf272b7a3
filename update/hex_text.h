// Hexadecimal text to bytes, the one decoding of HEX record lines.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace lumo {

// Two characters at a time (one for a last odd character), each piece read
// as a signed base-16 number: leading blanks skipped, an optional sign, then
// hex digits while they last; a piece without a digit gives 0. The low 8 bits
// of each value are kept, so "ff" and "-1" both give 0xFF. Never fails.
std::vector<std::uint8_t> hexToBytes(std::string_view text);

}  // namespace lumo
