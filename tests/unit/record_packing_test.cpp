// Packing contiguous program records into packets, each within one write
// block and no longer than the controller tells in its ReadInfo reply.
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

const WriteGeometry kGeometry{64, 256};  // the Lumo Controller: one 64-byte block a packet
const std::string kEeprom = ":0200000400F00A";
const std::string kEepromData = ":0100100009E6";

TEST(RecordPacking, PacketsKeepWithinOneWriteBlock) {
    using Shape = std::vector<std::pair<int, int>>;
    const std::vector<std::pair<std::vector<std::string>, Shape>> cases = {
        {records(0x1000, 10), {{0x1000, 64}, {0x1040, 64}, {0x1080, 32}}},
        // Unaligned start: the first packet ends at its block's end.
        {records(0x1030, 8), {{0x1030, 16}, {0x1040, 64}, {0x1080, 48}}},
        // A gap ends a packet.
        {concat(records(0x1000, 2), records(0x1040, 2)), {{0x1000, 32}, {0x1040, 32}}},
        // The bootloader's area ends at 0x1000, a block's end: a run across it is cut there.
        {records(0x0FE0, 4), {{0x0FE0, 32}, {0x1000, 32}}},
        // A record that crosses a block's end is cut there.
        {{dataRecordLine(0x1038, std::vector<std::uint8_t>(16, 0xA5))}, {{0x1038, 8}, {0x1040, 8}}},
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
    const std::vector<UploadStep> cut = packRecords(decodedRecords(records(0x1030, 8)), kGeometry);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[0].lines, 1);  // 0x1030-0x103F
    EXPECT_EQ(cut[1].lines, 4);
    EXPECT_EQ(cut[2].lines, 3);
}

TEST(RecordPacking, RecordByRecordSendsEachRecordAloneCutOnlyAtABlocksEnd) {
    const std::vector<std::uint8_t> across(32, 0x5A);  // 0x1030-0x104F, over 0x1040
    const std::vector<std::string> lines = {
        dataRecordLine(0x1000, std::vector<std::uint8_t>(16, 1)),
        dataRecordLine(0x1010, std::vector<std::uint8_t>(16, 2)),
        dataRecordLine(0x1030, across),
        dataRecordLine(0x1050, {}),  // no data: still the 10-byte packet it is
        kEeprom,
        dataRecordLine(0x0030, std::vector<std::uint8_t>(32, 3))};
    const auto steps = packRecords(decodedRecords(lines), WriteGeometry{});
    using Shape = std::vector<std::pair<int, int>>;
    EXPECT_EQ(shape(steps), (Shape{{0x1000, 16},
                                   {0x1010, 16},
                                   {0x1030, 16},
                                   {0x1040, 16},
                                   {0x1050, 0},
                                   {-1, 0},
                                   {0xF00030, 16},
                                   {0xF00040, 16}}));
    EXPECT_EQ(linesOf(steps), static_cast<int>(lines.size()));
    EXPECT_EQ(steps[2].lines, 0) << "the first part of a record cut counts no line";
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
    // A controller that tells nothing: one step a record, none of which crosses a block.
    const auto one_each = packRecords(decodedRecords(lines), {64, 0});
    ASSERT_EQ(one_each.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(one_each[i], stepOf(HexRecord(lines[i], 0)));
    }
}

TEST(RecordPacking, APacketHoldsOneWriteBlockAtMostFewerWhereTheControllerTakesLess) {
    struct Case {
        const char* what;
        WriteGeometry geometry;
        unsigned limit;  // data bytes a packet holds
        bool packs;      // records that share a block share a packet
    };
    const Case cases[] = {
        {"the Lumo Controller", {64, 256}, 64, true},
        {"a header and one block", {64, 74}, 64, true},
        {"a header and half a block", {64, 42}, 32, true},
        {"a header and one byte", {64, 11}, 1, true},
        {"no more than a header", {64, 10}, 64, false},
        {"no largest packet told", {64, 0}, 64, false},
        {"more than a frame holds", {64, 0xFFFF}, 64, true},
        {"small blocks", {16, 255}, 16, true},
        {"single bytes", {1, 256}, 1, true},
        {"128-byte blocks", {128, 256}, 128, true},
        {"256-byte blocks: what a packet holds", {256, 1000}, 245, true},
        {"a block that is no power of two: 64", {48, 256}, 64, true},
        {"no write block told: 64", {0, 256}, 64, true},
        {"a block beyond 256 bytes: 64", {512, 0xFFFF}, 64, true},
        {"nothing told at all", {}, 64, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.geometry.packetLimit(), c.limit) << c.what;
        EXPECT_EQ(c.geometry.allowsPacking(), c.packs) << c.what;
    }
    InfoReply ours;
    const Bytes reply = infoReply(0x01, 0x02, 0x0A, 0x55);
    std::copy(reply.begin() + 10, reply.end(), ours.payload.begin());
    const WriteGeometry told = writeGeometry(identityOf(ours));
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
    for (const Case& c : {Case{256, 64}, Case{42, 32}, Case{11, 1}, Case{0, 16}}) {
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

        const WriteGeometry geometry = writeGeometry(port->identity());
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
            // A packet lies within one block and within its run.
            const bool within = std::any_of(runs.begin(), runs.end(), [&](const auto& run) {
                return p.start >= run.first && end <= run.second &&
                       (p.start / 64 == (end - 1) / 64);
            });
            EXPECT_TRUE(within) << "a packet from " << p.start << " to " << end;
        }
        EXPECT_EQ(largest, c.packet);
        EXPECT_EQ(model.flash(), imageOf(program, model.flash().size()));
        const auto held = model.settings();
        EXPECT_EQ(std::vector<std::uint8_t>(held.begin(), held.end()), settings);
    }
}

}  // namespace
}  // namespace lumo::test
