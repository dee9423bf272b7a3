#include "update/hex_record.h"

#include <cctype>

#include "update/hex_text.h"

namespace lumo {

std::vector<std::uint8_t> decodeRecordLine(std::string_view line) {
    return hexToBytes(line.substr(line.empty() ? 0 : 1));
}

bool recordIsIntact(std::string_view line) {
    if (line.size() < 3 || line[0] != ':' || line.size() % 2 == 0) {
        return false;
    }
    for (const char c : line.substr(1)) {
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    const std::vector<std::uint8_t> bytes = decodeRecordLine(line);
    if (bytes.size() != kRecordHeader + bytes[0] + 1u) {
        return false;
    }
    unsigned sum = 0;
    for (const std::uint8_t byte : bytes) {
        sum += byte;
    }
    return sum % 256 == 0;
}

}  // namespace lumo
