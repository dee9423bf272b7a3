#include "support/program_text.h"

#include <cstdint>
#include <vector>

#include "update/hex_record.h"

namespace lumo::test {

std::string programText(int records) {
    std::string text;
    for (int r = 0; r < records; ++r) {
        text += dataRecordLine(static_cast<std::uint16_t>(0x1000 + 16 * r),
                               std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(r))) +
                "\n";
    }
    return text;
}

}  // namespace lumo::test
