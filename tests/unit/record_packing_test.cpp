// Packing contiguous program records into packets of whole write blocks,
// as large as the controller tells in its ReadInfo reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "device/connect.h"
#include "fakes/model_line.h"
#include "support/device_fixture.h"
#include "support/program_text.h"
#include "support/upload_queue.h"
#include "update/hex_record.h"
#include "update/record_packing.h"
#include "update/upload_engine.h"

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

// Each step as (address, data count), or (-1, 0) for one that sends nothing.
std::vector<std::pair<int, int>> shape(const std::vector<UploadStep>& steps) {
    std::vector<std::pair<int, int>> out;
    for (const UploadStep& step : steps) {
        const bool packet = step.kind == UploadStep::Kind::Packet;
        out.emplace_back(packet ? static_cast<int>(step.address) : -1,
                         packet ? static_cast<int>(step.data.size()) : 0);
    }
    return out;
}

// The file's lines each step stands for, added up.
int linesOf(const std::vector<UploadStep>& steps) {
    int lines = 0;
    for (const UploadStep& step : steps) {
        lines += step.lines;
    }
    return lines;
}

const WriteGeometry kGeometry{64, 256};  // the Lumo Controller: 192-byte packets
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
         {{0x1000, 32}, {-1, 0}, {0xF00010, 1}, {0xF00010, 1}, {-1, 0}}},
        // Address bits 24-31 set: 0x01001020 is no program memory, left as it is.
        {concat(concat(records(0x1000, 2), {":020000040100F9"}), records(0x1020, 2)),
         {{0x1000, 32}, {-1, 0}, {0x01001020, 16}, {0x01001030, 16}}},
    };
    for (const auto& [lines, expected] : cases) {
        const std::vector<UploadStep> steps = packRecords(decodedRecords(lines), kGeometry);
        EXPECT_EQ(shape(steps), expected) << lines.front();
        EXPECT_EQ(linesOf(steps), static_cast<int>(lines.size())) << "the progress counts lines";
    }
    // A record cut between two packets counts with the one that ends it.
    const std::vector<UploadStep> cut = packRecords(decodedRecords(records(0x1030, 16)), kGeometry);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].lines, 9);  // 0x1030-0x10BF: nine whole records
    EXPECT_EQ(cut[1].lines, 7);
}

TEST(RecordPacking, TheBytesStayTheFiles) {
    const auto lines = records(0x1030, 30);
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    for (const auto& line : lines) {
        const HexRecord record(line, 0);
        before.insert(before.end(), record.data().begin(), record.data().end());
    }
    for (const UploadStep& step : packRecords(decodedRecords(lines), kGeometry)) {
        after.insert(after.end(), step.data.begin(), step.data.end());
    }
    EXPECT_EQ(after, before);
    // A controller that tells nothing: one step a record.
    const auto one_each = packRecords(decodedRecords(lines), {64, 0});
    ASSERT_EQ(one_each.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(one_each[i], stepOf(HexRecord(lines[i], 0)));
    }
}

TEST(RecordPacking, PacketsHoldWholeBlocksWithinWhatTheControllerTakes) {
    struct Case {
        const char* what;
        WriteGeometry geometry;
        unsigned limit;  // data bytes a packet holds; 0 for record by record
    };
    const Case cases[] = {
        {"the Lumo Controller", {64, 256}, 192},
        {"a header and three blocks", {64, 202}, 192},
        {"a byte short of a header and three blocks", {64, 201}, 128},
        {"a header and two blocks", {64, 138}, 128},
        {"the smallest that packs", {64, 75}, 64},
        {"no longer than a header and one block", {64, 74}, 0},
        {"no largest packet told", {64, 0}, 0},
        {"more than a frame holds", {64, 0xFFFF}, 192},
        {"small blocks", {16, 255}, 240},
        {"single bytes", {1, 256}, 245},
        {"128-byte blocks", {128, 256}, 128},
        {"a block larger than a frame holds", {256, 1000}, 0},
        {"a block that is no power of two", {48, 256}, 0},
        {"no write block told", {0, 256}, 0},
        {"a block beyond 256 bytes", {512, 0xFFFF}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.geometry.packetLimit(), c.limit) << c.what;
        EXPECT_EQ(c.geometry.allowsPacking(), c.limit > 0) << c.what;
    }
    InfoReply ours;
    const Bytes reply = infoReply(0x01, 0x02, 0x0A, 0x55);
    std::copy(reply.begin() + 10, reply.end(), ours.payload.begin());
    const WriteGeometry told = writeGeometry(ours);
    EXPECT_EQ(told.block, 64u);
    EXPECT_EQ(told.largest_packet, 256u);
}

class QuietObserver final : public UploadObserver {
public:
    void lineConsumed(int) override {}
    void failureMet(const UploadFailure&) override {}
};

// Program memory as the records leave it after an erase.
std::vector<std::uint8_t> imageOf(const std::vector<std::string>& lines, std::size_t size) {
    std::vector<std::uint8_t> flash(size, sim::kErased);
    for (const auto& line : lines) {
        const HexRecord record(line, 0);
        std::copy(record.data().begin(), record.data().end(),
                  flash.begin() + static_cast<long>(record.address()));
    }
    return flash;
}

// Every data packet of an upload, as (command, address, data count).
struct SentPacket {
    std::uint8_t code;
    std::uint32_t start;
    std::uint32_t count;
    std::size_t length;  // on the line, header counted
};

std::vector<SentPacket> dataPackets(const std::vector<Bytes>& written) {
    std::vector<SentPacket> packets;
    for (const Bytes& frame : written) {
        if (frame[1] == command_code::kWriteFlash || frame[1] == command_code::kWriteEPROM) {
            packets.push_back({frame[1], static_cast<std::uint32_t>(frame[6] | frame[7] << 8),
                               frame[2], frame.size()});
        }
    }
    return packets;
}

TEST(RecordPacking, PackedUploadsKeepToWhatTheSimulatedControllerTells) {
    // Two contiguous runs, neither on a block boundary, then the settings block.
    const std::vector<std::string> program = concat(records(0x1010, 100), records(0x2008, 7));
    const std::vector<std::uint8_t> settings{6, 1, 1, 0x12, 30, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<std::string> file =
        concat(program, {kEeprom, dataRecordLine(0x0010, settings)});
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> runs = {{0x1010, 0x1650},
                                                                       {0x2008, 0x2078}};
    struct Case {
        std::uint16_t told;    // the largest packet, header counted
        std::uint32_t packet;  // the most data bytes one packet carried
    };
    for (const Case& c :
         {Case{256, 192}, Case{201, 128}, Case{75, 64}, Case{74, 16}, Case{0, 16}}) {
        SCOPED_TRACE(c.told);
        DeviceRig device;
        sim::ControllerOptions options;
        options.max_packet = c.told;
        sim::ControllerModel model(options);
        device.script->responder = answerFromModel(model, *device.script, device.clock);
        auto port = device.openPort();
        ProbeResult probe = probeDevice(*port);
        ASSERT_TRUE(probe.present);
        port->keepProbe(std::move(probe));

        const WriteGeometry geometry = writeGeometry(port->info());
        const auto steps = packRecords(decodedRecords(file), geometry);
        UploadEngine engine(device.diagnostics);
        QuietObserver observer;
        ASSERT_EQ(engine.erase(*port), UploadEngine::EraseOutcome::Done);
        engine.start();
        std::deque<UploadStep> queue(steps.begin(), steps.end());
        int line_counter = 0;
        while (engine.uploadTick(*port, queue, line_counter, observer) ==
               UploadEngine::TickOutcome::Continue) {
        }
        EXPECT_TRUE(engine.finalCheck(*port, observer));
        EXPECT_FALSE(engine.failure().failed());
        EXPECT_EQ(line_counter, static_cast<int>(file.size()));

        std::uint32_t largest = 0;
        for (const SentPacket& p : dataPackets(device.script->written())) {
            EXPECT_TRUE(c.told == 0 || p.length <= c.told) << "longer than told at " << p.start;
            if (p.code != command_code::kWriteFlash) {
                continue;
            }
            largest = std::max(largest, p.count);
            const std::uint32_t end = p.start + p.count;
            // Packed, a packet begins and ends on a block boundary or at its run's ends.
            const bool whole_blocks = std::any_of(runs.begin(), runs.end(), [&](const auto& run) {
                return p.start >= run.first && end <= run.second &&
                       (p.start == run.first || p.start % geometry.block == 0) &&
                       (end == run.second || end % geometry.block == 0);
            });
            EXPECT_TRUE(whole_blocks || !geometry.allowsPacking())
                << "a packet from " << p.start << " to " << end;
        }
        EXPECT_EQ(largest, c.packet);
        EXPECT_EQ(model.flash(), imageOf(program, model.flash().size()));
        const auto held = model.settings();
        EXPECT_EQ(std::vector<std::uint8_t>(held.begin(), held.end()), settings);
    }
}

}  // namespace
}  // namespace lumo::test
