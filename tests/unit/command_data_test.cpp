/*
 * Checks the bytes exchanged with the bootloader at three levels: the ten-byte command header, the
 * rule that pairs a reply with the command it answers, and the records that put a payload behind a
 * header. Commands and frames are flattened to plain byte vectors and compared with literal bytes,
 * so a change of field order, width or byte order shows up at once. In the other direction,
 * recorded replies are copied over an InfoReply and read back through its accessors. No port or
 * simulated controller takes part.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "device/command_data.h"
#include "device/frames.h"
#include "support/line_bytes.h"

namespace lumo {
namespace {

using test::lineBytes;

using Bytes = std::vector<std::uint8_t>;

// Copies the header into a vector so that it can be compared with a literal list and printed byte
// by byte when a test fails.
Bytes bytesOf(const CommandData& c) {
    return Bytes(c.bytes.begin(), c.bytes.end());
}

// The layout is 0x55, the command, a two-byte count, two unlock bytes and a four-byte address.
// ReadEPROM thus asks for 0x000C, or 12 bytes, at 0x00F00010. The write and the erase carry 0x55
// 0xAA as unlock bytes, where the two reads carry zeros.
TEST(CommandData, FixedHeadersAreTheBootloaderCommands) {
    EXPECT_EQ(bytesOf(CommandData::ReadInfo), (Bytes{0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bytesOf(CommandData::ReadEPROM),
              (Bytes{0x55, 0x04, 0x0C, 0, 0, 0, 0x10, 0, 0xF0, 0}));
    EXPECT_EQ(bytesOf(CommandData::WriteEPROM),
              (Bytes{0x55, 0x05, 0x0C, 0, 0x55, 0xAA, 0x10, 0, 0xF0, 0}));
    EXPECT_EQ(bytesOf(CommandData::EraseFlash),
              (Bytes{0x55, 0x03, 0xC0, 0x01, 0x55, 0xAA, 0, 0x10, 0, 0}));
    EXPECT_EQ(CommandData::WriteEPROM.getCommand(), command_code::kWriteEPROM);
}

// The values have differing bytes so that a swap would show: count 0x0204 goes out as 04 02, and
// address 0x12345678 as 78 56 34 12. The flag passed as true is what puts 0x55 0xAA into bytes 4
// and 5.
TEST(CommandData, AddressesAndCountsAreLittleEndian) {
    EXPECT_EQ(bytesOf(CommandData::make(command_code::kChecksum, 0x0204, false, 0x00001000)),
              (Bytes{0x55, 0x08, 0x04, 0x02, 0, 0, 0x00, 0x10, 0, 0}));
    EXPECT_EQ(bytesOf(CommandData::make(command_code::kRestart, 0, false, 0)),
              (Bytes{0x55, 0x09, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bytesOf(CommandData::make(command_code::kWriteFlash, 16, true, 0x12345678)),
              (Bytes{0x55, 0x02, 16, 0, 0x55, 0xAA, 0x78, 0x56, 0x34, 0x12}));
}

// Index (0 to 3) of the fixed header that a reply answers, or -1.
int answeredHeader(const std::uint8_t* reply) {
    // The order here defines the indexes expected in the table of the next test, so the two must
    // change together.
    const CommandData* fixed[] = {&CommandData::ReadInfo, &CommandData::ReadEPROM,
                                  &CommandData::WriteEPROM, &CommandData::EraseFlash};
    for (int i = 0; i < 4; ++i) {
        if (answers(reply, *fixed[i])) {
            return i;
        }
    }
    return -1;
}

TEST(CommandData, AReplyAnswersByItsCommandCountAndAddress) {
    struct Case {
        const char* what;
        Bytes header;
        int index;
    };
    // The rejected rows that keep a fixed command each spoil one field, testing both count bytes
    // and the lowest and highest address bytes separately. The last three rows are well-formed
    // headers of commands that are not among the four.
    const std::vector<Case> cases = {
        {"ReadInfo", {0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"ReadEPROM", {0x55, 0x04, 0x0C, 0, 0, 0, 0x10, 0, 0xF0, 0}, 1},
        {"WriteEPROM", {0x55, 0x05, 0x0C, 0, 0x55, 0xAA, 0x10, 0, 0xF0, 0}, 2},
        {"EraseFlash", {0x55, 0x03, 0xC0, 0x01, 0x55, 0xAA, 0, 0x10, 0, 0}, 3},
        // The bootloader wipes its copy of the keys once used: the unlock
        // bytes are no part of the answer.
        {"EraseFlash, keys wiped", {0x55, 0x03, 0xC0, 0x01, 0, 0, 0, 0x10, 0, 0}, 3},
        {"WriteEPROM, keys wiped", {0x55, 0x05, 0x0C, 0, 0, 0, 0x10, 0, 0xF0, 0}, 2},
        {"ReadInfo, any unlock bytes", {0x55, 0, 0, 0, 0x12, 0x34, 0, 0, 0, 0}, 0},
        {"ReadInfo with a count", {0x55, 0, 1, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"ReadInfo with a count high byte", {0x55, 0, 0, 1, 0, 0, 0, 0, 0, 0}, -1},
        {"ReadEPROM at another address", {0x55, 0x04, 0x0C, 0, 0, 0, 0x11, 0, 0xF0, 0}, -1},
        {"EraseFlash at another address", {0x55, 0x03, 0xC0, 0x01, 0, 0, 0, 0x10, 0, 1}, -1},
        {"ReadInfo with an address", {0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}, -1},
        {"no sync byte", {0x54, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"Checksum", {0x55, 0x08, 0x04, 0, 0, 0, 0, 0x10, 0, 0}, -1},
        {"WriteFlash", {0x55, 0x02, 0x10, 0, 0x55, 0xAA, 0, 0x10, 0, 0}, -1},
        {"Restart", {0x55, 0x09, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        Bytes reply = c.header;
        // Ten header bytes and 16 of filler give the 26 bytes of a full info reply. The filler is
        // not zero, so a comparison running past the header would not match by luck.
        reply.resize(26, 0xEE);  // payload bytes never take part
        EXPECT_EQ(answeredHeader(reply.data()), c.index) << c.what;
    }
}

TEST(Frames, NewRecordsHoldTheCommandTheyAreSentAs) {
    const InfoReply info;
    EXPECT_EQ(info.header, CommandData::ReadInfo);
    // A new record's payload must be zeroed and not left indeterminate, so a record that was never
    // filled reads as zeros.
    EXPECT_EQ(info.payload, (std::array<std::uint8_t, 16>{}));

    const SettingsFrame frame;
    EXPECT_EQ(frame.header, CommandData::ReadEPROM);
    // The payload starts at byte 10, right behind the header, and the settings block takes 12
    // bytes, up to byte 21.
    const std::uint8_t* wire = wireBytes(frame);
    EXPECT_EQ(Bytes(wire + 10, wire + 22), Bytes(12, 0));
}

// The fields of a ReadInfo reply as one line.
std::string fieldsOf(const InfoReply& info) {
    const auto version = info.bootloaderVersion();
    const auto device_id = info.deviceId();
    // The payload starts at reply byte 10, so payload offset 12 is reply byte 22.
    const auto user_id = std::span(info.payload).subspan(12);  // reply bytes 22-25
    char text[160];
    // The braces convert each number to the unsigned int that %u expects, and would refuse a
    // narrowing conversion. The size argument makes an overlong text be cut instead of overrunning
    // the buffer.
    std::snprintf(text, sizeof text,
                  "bootloader %02X%02X, largest packet %u, device id %02X%02X, erase row %u, "
                  "write block %u, user id %02X%02X%02X%02X",
                  version[0], version[1], unsigned{info.largestPacket()}, device_id[0],
                  device_id[1], unsigned{info.eraseRow()}, unsigned{info.writeBlock()}, user_id[0],
                  user_id[1], user_id[2], user_id[3]);
    return text;
}

// In the second reply, bytes 12 and 13 are 8A 00, read low byte first as 138, while the device id
// in bytes 16 and 17 keeps its line order, 0A56. Bytes 20 and 21 are 40 20, an erase row of 64 and
// a write block of 32; their difference shows the two are not swapped. The third reply shows that
// a largest packet of 0 is passed on unchanged.
TEST(Frames, InfoReplyReadsAsTheBootloaderLaysItOut) {
    struct Case {
        const char* reply;  // as recorded on the line
        const char* fields;
    };
    const Case cases[] = {
        // The Lumo Controller: 00 01 is a largest packet of 256 bytes.
        {"55 00 00 00 00 00 00 00 00 00 01 02 00 01 00 00 0A 55 00 00 40 40 00 00 00 00",
         "bootloader 0102, largest packet 256, device id 0A55, erase row 64, write block 64, "
         "user id 00000000"},
        {"55 00 00 00 00 00 00 00 00 00 01 05 8A 00 00 00 0A 56 00 00 40 20 12 34 56 78",
         "bootloader 0105, largest packet 138, device id 0A56, erase row 64, write block 32, "
         "user id 12345678"},
        {"55 00 00 00 00 00 00 00 00 00 00 03 00 00 00 00 0A 55 00 00 40 40 00 00 00 00",
         "bootloader 0003, largest packet 0, device id 0A55, erase row 64, write block 64, "
         "user id 00000000"},
    };
    for (const Case& c : cases) {
        const Bytes reply = lineBytes(c.reply);
        // This has to stop the test, because the copy below reads kSize bytes whatever the length
        // of the recorded line.
        ASSERT_EQ(reply.size(), InfoReply::kSize) << c.reply;
        InfoReply info;
        std::memcpy(&info, reply.data(), InfoReply::kSize);
        EXPECT_EQ(fieldsOf(info), c.fields);
    }
}

TEST(Frames, SettingsFrameCarriesTheBlockFieldsInOrder) {
    SettingsFrame frame;
    // All twelve values differ, so two exchanged fields or a padding byte between them would
    // change the sequence on the wire.
    frame.block = {7, 1, 2, 0x21, 25, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}};
    const std::uint8_t* wire = wireBytes(frame);
    EXPECT_EQ(Bytes(wire + 10, wire + 22),
              (Bytes{7, 1, 2, 0x21, 25, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}));
}

}  // namespace
}  // namespace lumo
