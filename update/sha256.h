// SHA-256 (FIPS 180-4): names the exact bytes of an update file in the
// history of uploads, so that two files of one name are told apart.
#pragma once

#include <string>
#include <string_view>

namespace lumo {

// The digest of the bytes as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace lumo
