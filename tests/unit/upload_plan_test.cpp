// The plan of an update file before anything is sent: which files an upload
// refuses before the erase, naming the line or the addresses, and what the
// vectors at 0x0000 come to.
#include <gtest/gtest.h>

#include "update/upload_check.h"
#include "words/refusal_words.h"

namespace lumo::test {
namespace {

// Feeds short Intel HEX files, given as lists of lines, through planUpload and checks the plan
// that comes back. The first test compares the refusal text for files that must not be sent; the
// next takes a file with vectors, configuration, user id and EEPROM data and checks its counts and
// notes. The last two go through the edges of the address ranges, with placeOf directly and with
// the plan's writes_settings. Records carry a checksum that makes their bytes add up to 0 modulo
// 256, so a changed digit needs a new last byte.
constexpr const char* kAppRecord = ":0410000001020304E2";  // 4 bytes at 0x1000
// A type 04 record sets the upper 16 bits for the records after it: 0x00F0 moves offset 0x0010 to
// 0xF00010. It must come before the EEPROM records, or their offsets would count as program
// addresses.
constexpr const char* kEepromAddress = ":0200000400F00A";
// Twelve bytes at offset 0x0010, so 0xF00010 to 0xF0001B once kEepromAddress stands before it.
// Alone it would fall among the vectors.
constexpr const char* kSettings = ":0C0010000502032119112200000000333A";

// Positions in this list are the line numbers that the refusals name, counted from 1, so moving a
// record in a case changes the expected text.
UploadPlan plan(std::vector<std::string> lines) {
    return planUpload(UpdateFile{0, std::move(lines)});
}

TEST(UploadPlan, EveryFileThatCannotBeWrittenWholeIsRefusedWithItsLineOrAddresses) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* refusal;
    };
    // Apart from the cases about a damaged record, the checksums are right, so that each file
    // reaches the check it is meant for. Ranges come from start plus count less one: 8 bytes at
    // 0x001C end at 0x0023, past the vectors' 0x001F, and the whole record is named. For the
    // EEPROM just the part outside is named: 16 bytes at 0xF000F8 end at 0xF00107, so the text
    // starts at 0xF00100. Records after an end record are still read, which is how two joined
    // files are found.
    const Case cases[] = {
        {"a damaged record",
         {kAppRecord, ":0410040001020304E0"},
         "Bad checksum on line 2: the update file is damaged, nothing was erased"},
        // A sound record with blanks after it: the blanks are named, not its checksum.
        {"a space after a record",
         {kAppRecord, ":0410040001020304DE "},
         "Not started: line 2 holds blanks after its record (a space, a tab or a carriage "
         "return): remove them; nothing was erased"},
        {"a tab and a carriage return after a record",
         {":0410040001020304DE\t\r", kAppRecord},
         "Not started: line 1 holds blanks after its record (a space, a tab or a carriage "
         "return): remove them; nothing was erased"},
        {"blanks after a damaged record",
         {kAppRecord, ":0410040001020304E0 "},
         "Bad checksum on line 2: the update file is damaged, nothing was erased"},
        {"a type the upload stops at",
         {kAppRecord, ":0400000500001000E7"},
         "Not started: line 2 is a record of type 05, which the upload cannot send; nothing was "
         "erased"},
        {"a start segment address",
         {":0400000300001000E9", kAppRecord},
         "Not started: line 1 is a record of type 03, which the upload cannot send; nothing was "
         "erased"},
        {"more data than a packet takes",
         {":F6100000" + std::string(246 * 2, '0') + "FA"},
         "Not started: line 1 holds 246 data bytes, more than a packet takes; nothing was erased"},
        {"an address record without its address",
         {":00000004FC"},
         "Not started: line 1 is too short for its record type; nothing was erased"},
        {"a segment address that moves the data",
         {":020000021000EC", kAppRecord},
         "Not started: line 1 sets the segment address 0x1000, which the upload does not apply; "
         "nothing was erased"},
        {"a record across 0x1000",
         {":100FF800000102030405060708090A0B0C0D0E0F71"},
         "Not started: line 1 runs from 0x0FF8 across 0x1000 into the application; nothing was "
         "erased"},
        {"program data in the bootloader's area",
         {":020100000102FA", kAppRecord},
         "Not started: program data at 0x0100-0x0101 lies in the bootloader's area below 0x1000: "
         "the file is not built for the bootloader, nothing was erased"},
        {"a vector record that runs past the vectors",
         {":08001C000101010101010101D4"},
         "Not started: program data at 0x001C-0x0023 lies in the bootloader's area below 0x1000: "
         "the file is not built for the bootloader, nothing was erased"},
        {"program data beyond the erase",
         {":0290000001026B"},
         "Not started: program data at 0x9000-0x9001 lies beyond the erased memory "
         "(0x1000-0x7FFF), nothing was erased"},
        {"program data beyond the erase through a linear address",
         {":020000040001F9", ":020000000102FB"},
         "Not started: program data at 0x10000-0x10001 lies beyond the erased memory "
         "(0x1000-0x7FFF), nothing was erased"},
        {"two files joined",
         {kAppRecord, ":00000001FF", kAppRecord, ":00000001FF"},
         "Not started: line 3 gives data at 0x1000 that line 1 gave already (two files "
         "joined?); nothing was erased"},
        {"program bytes given twice, from the middle of a record",
         {kAppRecord, ":0410040001020304DE", ":0110030009E3", ":0410020005060708D0"},
         "Not started: line 3 gives data at 0x1003 that line 1 gave already, and 1 more line "
         "gives bytes again (two files joined?); nothing was erased"},
        {"an EEPROM byte given twice",
         {kEepromAddress, kSettings, ":0100150009E1"},
         "Not started: line 3 gives data at 0xF00015 that line 2 gave already (two files "
         "joined?); nothing was erased"},
        {"EEPROM data past its 256 bytes",
         {kEepromAddress, ":1000F800000102030405060708090A0B0C0D0E0F80"},
         "Not started: EEPROM data at 0xF00100-0xF00107 lies beyond the controller's 256 bytes, "
         "nothing was erased"},
    };
    for (const auto& c : cases) {
        // The full wording is compared, so a change to a refusal's text has to be made in this
        // table as well.
        EXPECT_EQ(uploadRefusal(plan(c.lines)), c.refusal) << c.what;
    }
}

TEST(UploadPlan, VectorsConfigurationAndUserIdAreTheNormalCase) {
    const UploadPlan sound =
        plan({":020000040000FA", ":0400000000EF08F015", ":0400080004EF08F009",
              ":040018000CEF08F0F1", kAppRecord, ":020000040030CA", ":03000100280E3C8A",
              ":020000040020DA", ":0100000011EE", kEepromAddress, kSettings});
    // The list of refusals must be empty: vectors, configuration and user id are left out of the
    // upload, but they are no reason to refuse the file.
    EXPECT_EQ(uploadRefusals(sound), std::vector<std::string>{});
    EXPECT_EQ(sound.vectors.count, 3u);
    EXPECT_EQ(sound.vectors.first, 0x0000u);
    // The last byte, not the one after it: the third vector record has 4 bytes at 0x0018. The gaps
    // between the three records do not matter to first and last.
    EXPECT_EQ(sound.vectors.last, 0x001Bu);
    EXPECT_EQ(vectorsNote(sound.vectors),
              "3 records at 0x0000-0x001B hold the reset and interrupt vectors, which the "
              "bootloader keeps: not sent");
    // One packet for the record at 0x1000. The EEPROM record is not counted here either.
    EXPECT_EQ(sound.flash_packets, 1u) << "the vectors are not sent";
    // The address records that lead to these two are not counted, and neither are the vectors,
    // which have their own count.
    EXPECT_EQ(sound.skipped_records, 2u) << "configuration and user id";
    EXPECT_EQ(sound.data_bytes, (std::vector<std::size_t>{0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 12}));
    EXPECT_TRUE(sound.writes_settings);
    // Records side by side give no byte twice.
    EXPECT_EQ(plan({kAppRecord, ":0410040001020304DE"}).written_twice.lines, 0u);
    // Without vector records the note is empty, so there is nothing to show.
    EXPECT_EQ(vectorsNote(plan({kAppRecord}).vectors), "");
}

TEST(UploadPlan, EachPlaceEndsWhereItsMemoryEnds) {
    struct Case {
        std::uint32_t start;
        std::uint32_t count;
        DataPlace place;
    };
    // The second value is a count, so the last byte is start + count - 1: 0x0FF0 with 17 bytes
    // reaches 0x1000. A block that starts among the vectors but runs past 0x001F belongs to the
    // bootloader's area as a whole. With no bytes that sum would give 0x0FFF for a start of
    // 0x1000; the start alone decides there.
    const Case cases[] = {
        {0x0000, 0x20, DataPlace::Vectors},       // the whole vector area
        {0x0010, 16, DataPlace::Vectors},         // ends at 0x001F
        {0x0010, 17, DataPlace::BootloaderArea},  // one byte past it
        {0x0FF0, 16, DataPlace::BootloaderArea},  // ends at 0x0FFF
        {0x0FF0, 17, DataPlace::CrossesErase},    // into 0x1000
        {0x1000, 0, DataPlace::Application},      //
        {0x7FF0, 16, DataPlace::Application},     // ends at 0x7FFF, the erase's last byte
        {0x7FF0, 17, DataPlace::BeyondErase},     // one byte past it
        {0x1FFFF0, 16, DataPlace::BeyondErase},   // the last program addresses
        {0x200000, 1, DataPlace::Elsewhere},      // the user id
        {0xF000F0, 16, DataPlace::Eeprom},        // ends at the EEPROM's last byte
        {0xF000F0, 17, DataPlace::BeyondEeprom},  // one byte past it
        {0xF10000, 1, DataPlace::Elsewhere},      //
    };
    for (const Case& c : cases) {
        // std::hex stays on for the rest of the message, so the count is shown in hex too: 17
        // bytes appear as 11.
        EXPECT_EQ(placeOf(c.start, c.count), c.place) << std::hex << c.start << "+" << c.count;
    }
}

TEST(UploadPlan, TheSettingsBlockIsTouchedOnlyByDataOverIt) {
    // The block is the 12 bytes from 0xF00010 to 0xF0001B, and a single byte shared with it is
    // enough. Two bytes at 0x000F touch it through their second, while 0x001C is already outside.
    const std::pair<const char*, bool> cases[] = {
        {":10000000000102030405060708090A0B0C0D0E0F78", false},  // 0xF00000-0xF0000F: just before
        {":01000F0000F0", false},                                // its last byte before
        {":02000F00FF05EB", true},  // from the byte before into its first
        {":0100100009E6", true},    // its first byte
        {":01001B0009DB", true},    // its last byte
        {":01001C0009DA", false},   // just after
    };
    for (const auto& [record, touches] : cases) {
        // The address record goes first so that the offsets in the table land in the EEPROM;
        // without it 0x0010 would be a program address.
        EXPECT_EQ(plan({kEepromAddress, record}).writes_settings, touches) << record;
    }
}

}  // namespace
}  // namespace lumo::test
