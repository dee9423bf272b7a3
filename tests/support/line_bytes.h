// Bytes as a line monitor shows them: hex pairs apart, "55 03 C0 01".
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace lumo::test {

inline std::vector<std::uint8_t> lineBytes(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::uint8_t> bytes;
    unsigned value = 0;
    while (in >> std::hex >> value) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

}  // namespace lumo::test
