/*
 * Checks that hexToBytes cuts its text into pairs and reads each as a signed hex number kept to
 * one byte: "-F" is -15, so 0xF1, and an odd last character is read alone.
 */
#include <gtest/gtest.h>

#include "update/hex_text.h"

namespace lumo {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HexToBytes, ReadsEachPairAsASignedHexNumber) {
    const std::pair<const char*, Bytes> cases[] = {
        {"10", {0x10}},
        {"ff", {0xFF}},
        {"-1", {0xFF}},
        {"1G", {0x01}},
        {"G1", {0x00}},
        {"5", {0x05}},
        {"", {}},
        {"0410000001020304E2", {0x04, 0x10, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0xE2}},
        {"abc", {0xAB, 0x0C}},
        {" 7+8-F", {0x07, 0x08, 0xF1}},
        {"\xff\x80", {0x00}},
    };
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(hexToBytes(text), bytes) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace lumo
