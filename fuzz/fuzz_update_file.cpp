// Arbitrary text as an update file: the line reader, the catalogue's
// acceptance and the HEX decoding of every line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/hex_text.h"
#include "update/update_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    if (!lumo::splitRecordLines(text, lines)) {
        return 0;
    }
    for (const auto& line : lines) {
        lumo::hexToBytes(std::string_view(line).substr(1));
    }
    lumo::acceptUpdateLines(std::move(lines));
    return 0;
}
