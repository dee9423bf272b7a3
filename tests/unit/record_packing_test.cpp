// Packing contiguous program records into packets of whole write blocks.
#include <gtest/gtest.h>

#include "update/hex_record.h"
#include "update/record_packing.h"

namespace lumo::test {
namespace {

// A run of `count` 16-byte program records from `address`, bytes numbered.
std::vector<std::string> records(std::uint16_t address, int count) {
    std::vector<std::string> lines;
    for (int r = 0; r < count; ++r) {
        std::vector<std::uint8_t> data(16);
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<std::uint8_t>(r * 16 + static_cast<int>(i));
        }
        lines.push_back(dataRecordLine(static_cast<std::uint16_t>(address + r * 16), data));
    }
    return lines;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each packed line as (address, data count), or (-1, type) for other records.
std::vector<std::pair<int, int>> shape(const std::vector<std::string>& lines) {
    std::vector<std::pair<int, int>> out;
    for (const auto& line : lines) {
        EXPECT_TRUE(recordIsIntact(line)) << line;
        const auto r = decodeRecordLine(line);
        out.emplace_back(r[3] == 0 ? r[1] << 8 | r[2] : -1, r[3] == 0 ? r[0] : r[3]);
    }
    return out;
}

const WriteGeometry kGeometry{64, 192};
const std::string kEeprom = ":0200000400F00A";
const std::string kEepromData = ":0100100009E6";

TEST(RecordPacking, PacketsEndAtTheRunOrAtWholeBlocks) {
    using Shape = std::vector<std::pair<int, int>>;
    const std::vector<std::pair<std::vector<std::string>, Shape>> cases = {
        {records(0x1000, 30), {{0x1000, 192}, {0x10C0, 192}, {0x1180, 96}}},
        // Unaligned start: the first packet ends where whole blocks from its block end.
        {records(0x1030, 16), {{0x1030, 144}, {0x10C0, 112}}},
        // A gap ends a packet.
        {concat(records(0x1000, 2), records(0x1040, 2)), {{0x1000, 32}, {0x1040, 32}}},
        // The bootloader's area ends at 0x1000: a run across it is cut there.
        {records(0x0FE0, 4), {{0x0FE0, 32}, {0x1000, 32}}},
        // Address records end runs; EEPROM records go one by one, as they are.
        {concat(concat(records(0x1000, 2), {kEeprom, kEepromData, kEepromData}),
                {":020000040000FA"}),
         {{0x1000, 32}, {-1, 4}, {0x0010, 1}, {0x0010, 1}, {-1, 4}}},
        // Address bits 24-31 set: 0x01001020 is no program memory, left as it is.
        {concat(concat(records(0x1000, 2), {":020000040100F9"}), records(0x1020, 2)),
         {{0x1000, 32}, {-1, 4}, {0x1020, 16}, {0x1030, 16}}},
    };
    for (const auto& [lines, expected] : cases) {
        EXPECT_EQ(shape(packRecords(lines, kGeometry)), expected) << lines.front();
    }
}

TEST(RecordPacking, TheBytesStayTheFilesAndTheLimitsHold) {
    const auto lines = records(0x1000, 30);
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    for (const auto& line : lines) {
        const auto r = decodeRecordLine(line);
        before.insert(before.end(), r.begin() + 4, r.end() - 1);
    }
    for (const auto& line : packRecords(lines, {64, 245})) {
        const auto r = decodeRecordLine(line);
        EXPECT_LE(r[0], 192) << "whole blocks within 245 bytes";
        after.insert(after.end(), r.begin() + 4, r.end() - 1);
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(packRecords(lines, {0, 0}), lines) << "a controller that tells nothing";
    EXPECT_EQ(packRecords(lines, {64, 32}), lines) << "less than a block: record by record";
    EXPECT_EQ(WriteGeometry({16, 255}).packetLimit(), 240u);
}

}  // namespace
}  // namespace lumo::test
