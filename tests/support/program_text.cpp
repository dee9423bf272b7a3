/*
 * Builds Intel HEX text: programText strings together the lines dataRecordLine makes, each with a
 * computed checksum.
 */
#include "support/program_text.h"

#include <cstdint>
#include <vector>

#include "update/hex_record.h"

namespace lumo::test {

std::string dataRecordLine(std::uint16_t address, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes = {
        static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
        static_cast<std::uint8_t>(address & 0xFF), record_type::kData};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (const std::uint8_t byte : bytes) {
        sum += byte;
    }
    // The checksum brings the sum of the record's bytes to a multiple of 0x100: 04 10 00 00 01 02
    // 03 04 add up to 0x1E, which gives E2. A remainder of 0 gives 0x100, which the cast turns
    // into 00.
    bytes.push_back(static_cast<std::uint8_t>(0x100 - sum % 0x100));
    static const char kDigits[] = "0123456789ABCDEF";
    std::string line = ":";
    for (const std::uint8_t byte : bytes) {
        line += kDigits[byte >> 4];
        line += kDigits[byte & 0x0F];
    }
    return line;
}

std::string programText(int records) {
    std::string text;
    for (int r = 0; r < records; ++r) {
        // The addresses fit 16 bits up to 3840 records; the fill byte repeats after 256.
        text += dataRecordLine(static_cast<std::uint16_t>(0x1000 + 16 * r),
                               std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(r))) +
                "\n";
    }
    return text;
}

}  // namespace lumo::test
