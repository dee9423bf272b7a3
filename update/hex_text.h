// Hexadecimal text to bytes, the one decoding of HEX record lines, and bytes
// to the hex pairs a person reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

// Two characters at a time (one for a last odd character), each piece read
// as a signed base-16 number: leading blanks skipped, an optional sign, then
// hex digits while they last; a piece without a digit gives 0. The low 8 bits
// of each value are kept, so "ff" and "-1" both give 0xFF. Never fails.
std::vector<std::uint8_t> hexToBytes(std::string_view text);

// "05 02 03": bytes as upper-case hex pairs, a space between, as a backup's
// raw settings and the history show them.
std::string hexBytes(const std::uint8_t* bytes, std::size_t count);

}  // namespace lumo
