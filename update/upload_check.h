// What an update file would do in an upload, read before anything is sent:
// the packets it makes, where each record's bytes would land, and whether it
// may be uploaded at all. A file is refused before the erase when its upload
// would stop half-way or would put bytes anywhere but where the file says:
// the controller then keeps the firmware it has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/command_data.h"
#include "settings/settings_block.h"
#include "update/hex_record.h"
#include "update/update_file.h"

namespace lumo {

// The end of what EraseFlash clears (device/command_data.h): 0x8000.
inline constexpr std::uint32_t kErasedEnd = kErasedStart + kEraseRows * kEraseRowSize;
// The reset and interrupt vectors that a file built for this controller
// carries at 0x0000-0x001F: the bootloader keeps its own there.
inline constexpr std::uint32_t kVectorAreaEnd = 0x0020;
// Program memory addresses end here; user id, configuration and EEPROM follow.
inline constexpr std::uint32_t kProgramSpaceEnd = 0x200000;
// The ends of the data EEPROM and of the settings block in it.
inline constexpr std::uint32_t kEepromEnd = kEepromStart + 256;
inline constexpr std::uint32_t kSettingsEnd = kSettingsAddress + SettingsBlock::kSize;

// Where the bytes of one data record land, told by its first address and
// its data count.
enum class DataPlace {
    Vectors,         // within the vector area: the bootloader's, not sent
    BootloaderArea,  // other program data below 0x1000: the file is not built for the bootloader
    CrossesErase,    // starts below 0x1000 and runs into the application
    Application,     // within the erased 0x1000-0x7FFF
    BeyondErase,     // program data the erase does not reach
    Eeprom,          // within the controller's 256 bytes of EEPROM
    BeyondEeprom,    // past the EEPROM's end: the controller would wrap it onto its start
    Elsewhere,       // user id, configuration and the rest: not sent
};

DataPlace placeOf(std::uint32_t start, std::uint32_t count);

// What the upload does with `count` bytes for `address`: a WriteFlash to
// program memory (address bits 16-31 zero), a WriteEEData to the EEPROM
// region, nothing for the bootloader's vectors, which it keeps, or nothing
// for any other region.
enum class WriteTarget { Flash, Eeprom, Vectors, Elsewhere };
WriteTarget writeTargetOf(std::uint32_t address, std::size_t count);

struct AddressTally {
    unsigned count = 0;
    std::uint32_t first = 0;                         // lowest address
    std::uint32_t last = 0;                          // highest address
    void add(std::uint32_t from, std::uint32_t to);  // to: the last byte
};

// A record line that stops the upload or would land its bytes wrong.
struct LineProblem {
    enum class Kind {
        BadChecksum,     // the record fails its own checksum
        BlanksAfter,     // a sound record followed by blanks on its line
        UnsentType,      // a record type the upload stops at; value: the type
        TooLong,         // more data than a packet holds; value: the count
        TooShort,        // fewer bytes than its type needs
        SegmentAddress,  // an extended segment address other than 0; value: the segment
        CrossesErase,    // runs from below 0x1000 into the application; value: its address
    };
    std::size_t line;  // from 1
    Kind kind;
    std::uint32_t value = 0;
};

// Bytes that a file gives more than once (two files joined, say): the
// controller would get both, the second ANDed into the first.
struct WrittenTwice {
    std::size_t lines = 0;         // lines that give a byte again
    std::size_t first_line = 0;    // the first of them, from 1
    std::size_t earlier_line = 0;  // the line that gave that byte before
    std::uint32_t address = 0;     // the byte's address
};

struct UploadPlan {
    std::size_t lines = 0;
    unsigned flash_packets = 0;
    unsigned eeprom_packets = 0;
    std::size_t flash_bytes = 0;
    std::size_t eeprom_bytes = 0;
    unsigned skipped_records = 0;  // user id, configuration and the like: not sent
    AddressTally vectors;          // records in the vector area: kept by the bootloader, not sent
    AddressTally bootloader_area;  // other program data below 0x1000
    AddressTally beyond_erase;     // program data from 0x8000 on, however addressed
    AddressTally beyond_eeprom;    // EEPROM data past its 256 bytes
    bool writes_settings = false;  // EEPROM data over the settings block
    WrittenTwice written_twice;    // program or EEPROM bytes given more than once
    std::vector<LineProblem> line_problems;  // in line order
    std::vector<std::size_t> data_bytes;     // data bytes each line sends, for progress
    // Every line decoded, once, in file order, its data placed by the
    // extended linear addresses before it: what the upload's steps are made
    // of (packRecords), so that nothing is decoded twice on its way out.
    std::vector<HexRecord> records;
};

UploadPlan planUpload(const UpdateFile& file);

// A reason why a file must not be uploaded: what is wrong and the line or
// the addresses it is wrong at (refusalText() gives it in words).
struct UploadRefusal {
    enum class Kind {
        Damaged,         // a line fails its record checksum
        BlanksAfter,     // a sound record followed by blanks on its line
        UnsentType,      // a record type the upload stops at
        TooLong,         // more data than a packet takes
        TooShort,        // fewer bytes than its record type needs
        SegmentAddress,  // an extended segment address other than 0
        CrossesErase,    // a record from below 0x1000 into the application
        WrittenTwice,    // bytes given twice
        BootloaderArea,  // program data below 0x1000
        BeyondErase,     // program data the erase does not reach
        BeyondEeprom,    // EEPROM data past its 256 bytes
    };
    Kind kind = Kind::Damaged;
    std::size_t line = 0;          // the line named, from 1; 0 where addresses alone are
    std::uint32_t address = 0;     // the first address named
    std::uint32_t last = 0;        // BootloaderArea, BeyondErase, BeyondEeprom: the last address
    std::uint32_t value = 0;       // UnsentType: the type; TooLong: the data bytes;
                                   // SegmentAddress: the segment
    std::size_t earlier_line = 0;  // WrittenTwice: the line that gave the bytes first
    std::size_t more_lines = 0;    // WrittenTwice: further lines that give bytes again
};

// Every reason why the file must not be uploaded, the most telling first;
// empty when it may be.
std::vector<UploadRefusal> refusalsOf(const UploadPlan& plan);

}  // namespace lumo
