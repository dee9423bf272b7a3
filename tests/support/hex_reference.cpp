/*
 * Turns a HEX file into the memory image expected after an update, one record per line. Extended
 * address records set the upper 16 address bits for the data records after them, and data outside
 * the two kept areas is dropped. A wrong checksum fails the running test, but reading goes on.
 */
#include "support/hex_reference.h"

#include <gtest/gtest.h>

#include <fstream>

namespace lumo::test {

sim::MemoryImage expectedImage(const std::string& path) {
    sim::MemoryImage image;
    std::ifstream in(path);
    std::string line;
    std::uint32_t upper = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::uint8_t> bytes;
        // Index 1 skips the leading colon; each byte takes two digits.
        for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
        }
        // The record's own checksum byte is summed too, so a sound record comes to 0 modulo 256:
        // 01 + FF in the end record :00000001FF.
        std::uint8_t sum = 0;
        for (auto b : bytes) {
            sum = static_cast<std::uint8_t>(sum + b);
        }
        EXPECT_EQ(sum, 0) << "record checksum of " << line;
        const std::uint32_t offset = static_cast<std::uint32_t>(bytes[1] << 8 | bytes[2]);
        if (bytes[3] == 0x04) {
            upper = static_cast<std::uint32_t>(bytes[4] << 8 | bytes[5]);
        } else if (bytes[3] == 0x00 && ((upper == 0 && offset >= 0x1000) || upper == 0x00F0)) {
            auto& region = upper == 0 ? image.flash : image.eeprom;
            for (std::uint8_t i = 0; i < bytes[0]; ++i) {
                if (bytes[4 + i] != sim::kErased) {  // the dump leaves erased bytes out
                    // Upper half 0x00F0 and offset 0x0010 give the key 0x00F00010.
                    region[(upper << 16) + offset + i] = bytes[4 + i];
                }
            }
        }
    }
    return image;
}

}  // namespace lumo::test
