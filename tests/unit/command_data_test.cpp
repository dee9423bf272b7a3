#include <gtest/gtest.h>

#include <vector>

#include "device/command_data.h"
#include "device/frames.h"

namespace lumo {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const CommandData& c) {
    return Bytes(c.bytes.begin(), c.bytes.end());
}

TEST(CommandData, FixedHeadersAreTheBootloaderCommands) {
    EXPECT_EQ(bytesOf(CommandData::ReadInfo), (Bytes{0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bytesOf(CommandData::ReadEPROM),
              (Bytes{0x55, 0x04, 0x0C, 0, 0, 0, 0x10, 0, 0xF0, 0}));
    EXPECT_EQ(bytesOf(CommandData::WriteEPROM),
              (Bytes{0x55, 0x05, 0x0C, 0, 0x55, 0xAA, 0x10, 0, 0xF0, 0}));
    EXPECT_EQ(bytesOf(CommandData::EraseFlash),
              (Bytes{0x55, 0x03, 0xC0, 0x01, 0x55, 0xAA, 0, 0x10, 0, 0}));
    // The table order is the index that matchReply gives.
    EXPECT_EQ(&CommandData::Known[0], &CommandData::ReadInfo);
    EXPECT_EQ(&CommandData::Known[3], &CommandData::EraseFlash);
    EXPECT_EQ(CommandData::WriteEPROM.getCommand(), command_code::kWriteEPROM);
}

TEST(CommandData, AddressesAndCountsAreLittleEndian) {
    EXPECT_EQ(bytesOf(CommandData::make(command_code::kChecksum, 0x0204, false, 0x00001000)),
              (Bytes{0x55, 0x08, 0x04, 0x02, 0, 0, 0x00, 0x10, 0, 0}));
    EXPECT_EQ(bytesOf(CommandData::make(command_code::kRestart, 0, false, 0)),
              (Bytes{0x55, 0x09, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bytesOf(CommandData::make(command_code::kWriteFlash, 16, true, 0x12345678)),
              (Bytes{0x55, 0x02, 16, 0, 0x55, 0xAA, 0x78, 0x56, 0x34, 0x12}));
}

TEST(CommandData, MatchReplyLooksOnlyAtTheHeader) {
    struct Case {
        const char* what;
        Bytes header;
        int index;
    };
    const std::vector<Case> cases = {
        {"ReadInfo", {0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"ReadEPROM", {0x55, 0x04, 0x0C, 0, 0, 0, 0x10, 0, 0xF0, 0}, 1},
        {"WriteEPROM", {0x55, 0x05, 0x0C, 0, 0x55, 0xAA, 0x10, 0, 0xF0, 0}, 2},
        {"EraseFlash", {0x55, 0x03, 0xC0, 0x01, 0x55, 0xAA, 0, 0x10, 0, 0}, 3},
        {"ReadInfo with a count", {0x55, 0, 1, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"ReadInfo with an address", {0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}, -1},
        {"no sync byte", {0x54, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"Checksum", {0x55, 0x08, 0x04, 0, 0, 0, 0, 0x10, 0, 0}, -1},
        {"WriteFlash", {0x55, 0x02, 0x10, 0, 0x55, 0xAA, 0, 0x10, 0, 0}, -1},
        {"Restart", {0x55, 0x09, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        Bytes reply = c.header;
        reply.resize(26, 0xEE);  // payload bytes never take part
        EXPECT_EQ(matchReply(reply.data()), c.index) << c.what;
    }
}

TEST(Frames, NewRecordsHoldTheCommandTheyAreSentAs) {
    const InfoReply info;
    EXPECT_EQ(info.header, CommandData::ReadInfo);
    EXPECT_EQ(info.payload, (std::array<std::uint8_t, 16>{}));

    const SettingsFrame frame;
    EXPECT_EQ(frame.header, CommandData::ReadEPROM);
    const std::uint8_t* wire = wireBytes(frame);
    EXPECT_EQ(Bytes(wire + 10, wire + 22), Bytes(12, 0));
}

TEST(Frames, SettingsFrameCarriesTheBlockFieldsInOrder) {
    SettingsFrame frame;
    frame.block = {7, 1, 2, 0x21, 25, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}};
    const std::uint8_t* wire = wireBytes(frame);
    EXPECT_EQ(Bytes(wire + 10, wire + 22),
              (Bytes{7, 1, 2, 0x21, 25, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}));
}

}  // namespace
}  // namespace lumo
