// The ledger of an upload's writes: which rows a block the controller does
// not hold lies in, and which writes go out again once they are erased.
#include <gtest/gtest.h>

#include "update/write_ledger.h"

namespace lumo::test {
namespace {

using Runs = std::vector<std::pair<std::uint32_t, std::uint16_t>>;

Runs runsOf(const WriteLedger& ledger) {
    Runs runs;
    for (const auto& run : ledger.rowsToWriteAgain()) {
        runs.emplace_back(run.address, run.rows);
    }
    return runs;
}

TEST(WriteLedger, ABlockNotConfirmedIsWrittenAgainInEveryRowItTouches) {
    struct Case {
        const char* what;
        std::uint32_t address;
        std::size_t count;
        Runs runs;
    };
    const Case cases[] = {
        {"within one row", 0x1010, 16, {{0x1000, 1}}},
        {"a whole row", 0x1040, 64, {{0x1040, 1}}},
        {"across two rows", 0x1030, 32, {{0x1000, 2}}},
        {"a packet of three rows", 0x1020, 192, {{0x1000, 4}}},
        {"no data: its row", 0x1080, 0, {{0x1080, 1}}},
    };
    for (const Case& c : cases) {
        WriteLedger ledger;
        const std::vector<std::uint8_t> data(c.count, 0x5A);
        ledger.add(c.address, data.data(), data.size(), false);
        EXPECT_EQ(runsOf(ledger), c.runs) << c.what;
    }
}

TEST(WriteLedger, RowsJoinIntoRunsAndEveryWriteInThemGoesOutAgain) {
    WriteLedger ledger;
    const std::vector<std::uint8_t> data(32, 0x11);
    for (std::uint32_t address = 0x1000; address < 0x1200; address += 32) {
        ledger.add(address, data.data(), data.size(), false);
    }
    ledger.add(0xF00010, data.data(), 12, true);  // EEPROM: never a row
    for (UploadWrite& write : ledger.writes()) {
        write.confirmed = true;
    }
    ledger.at(2).confirmed = false;   // 0x1040: row 0x1040
    ledger.at(3).confirmed = false;   // 0x1060: the same row
    ledger.at(4).confirmed = false;   // 0x1080: the next row
    ledger.at(12).confirmed = false;  // 0x1180
    ledger.refuse(14);                // refused: never written again
    ledger.at(14).confirmed = false;
    ledger.at(16).confirmed = false;  // the EEPROM write
    EXPECT_EQ(runsOf(ledger), (Runs{{0x1040, 2}, {0x1180, 1}}));
    // The confirmed writes in those rows are erased with them: they go out too.
    EXPECT_EQ(ledger.writesIn(ledger.rowsToWriteAgain()),
              (std::vector<std::size_t>{2, 3, 4, 5, 12, 13}));
}

TEST(WriteLedger, TheExpectedSumIsTheFilesMemoryWithTheByteAfterAnOddBlock) {
    WriteLedger ledger;
    const std::uint8_t first[] = {0x01, 0x02, 0x03};
    const std::uint8_t after[] = {0x0F, 0xF0};
    const std::uint8_t over[] = {0x0E};
    ledger.add(0x1000, first, 3, false);
    ledger.add(0x1003, after, 2, false);
    ledger.add(0x1003, over, 1, false);  // written twice: flash keeps the AND
    EXPECT_EQ(ledger.expectedSum(ledger.writes()[0]), 0x0201 + 0x0E03);
    ledger.refuse(2);  // a refused write is in no memory
    EXPECT_EQ(ledger.expectedSum(ledger.writes()[0]), 0x0201 + 0x0F03);
}

}  // namespace
}  // namespace lumo::test
