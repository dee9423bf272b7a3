// Uploads over a line that loses frames and replies, as a loose contact or a
// worn cable does: the controller must end up holding the file, or the
// upload must say that its firmware is incomplete.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fakes/model_line.h"
#include "sim/controller_model.h"
#include "sim/memory_dump.h"
#include "support/device_fixture.h"
#include "support/hex_reference.h"
#include "update/record_packing.h"
#include "update/update_catalogue.h"
#include "update/upload_check.h"
#include "update/upload_engine.h"
#include "words/upload_words.h"

namespace lumo::test {
namespace {

using Kind = sim::LineLoss::Kind;
using Losses = std::vector<sim::LineLoss>;

// Ignores what the engine reports on its way; the tests judge an upload by the engine's failure
// and report once it has ended.
class SilentObserver final : public UploadObserver {
public:
    void lineConsumed(int) override {}
    void failureMet(const UploadFailure&) override {}
};

// What is left when an upload is over. final_matched stays false if the queue did not empty,
// because the final checksum is then not asked for.
struct Upload {
    UploadEngine::TickOutcome outcome;
    UploadFailure failure;
    UploadReport report;
    bool final_matched;
    sim::MemoryImage memory;
};

// Sends the file's steps as lumo-cli does, then confirms every write and asks
// the final checksum.
Upload uploadOverLossyLine(const std::string& path, bool packed,
                           const std::vector<sim::LineLoss>& losses) {
    DeviceRig rig;
    sim::ControllerOptions options;
    // Starting from other settings makes a lost EEPROM write visible: had the controller held the
    // file's block already, the memory comparison would pass without any write.
    options.settings = {9, 1, 1, 0, 20, 0, 0, 0, 0, 0, 0, 0};  // not the file's settings block
    sim::ControllerModel model(options);
    model.faults().line_losses = losses;
    rig.script->responder = answerFromModel(model, *rig.script, rig.clock);
    auto port = rig.openPort();
    const std::optional<UpdateFile> file = loadUpdateFile(path);
    // Both this geometry and the one in programPackets must stay the same, or the packet numbers
    // the losses are built from would point at other frames.
    WriteGeometry geometry;
    if (packed) {
        geometry.largest_packet = 256;
        geometry.block = 64;
    }
    const std::vector<UploadStep> steps = packRecords(planUpload(*file).records, geometry);
    std::deque<UploadStep> queue(steps.begin(), steps.end());
    UploadEngine engine(rig.diagnostics);
    SilentObserver observer;
    engine.start();
    int counter = 0;
    auto outcome = UploadEngine::TickOutcome::Continue;
    // The work is all in the condition: each tick takes the upload a step further, and the loop
    // ends on the first outcome other than Continue, be it an empty queue or a failure.
    while ((outcome = engine.uploadTick(*port, queue, counter, observer)) ==
           UploadEngine::TickOutcome::Continue) {
    }
    bool matched = false;
    if (outcome == UploadEngine::TickOutcome::QueueEmpty) {
        // Confirming comes before the final checksum, so that blocks found missing are written
        // again before the whole is judged.
        engine.confirmWrites(*port);
        matched = engine.finalCheck(*port, observer);
    }
    // The failure and the report are read after the confirmation, which can still change them: an
    // upload whose queue emptied may yet turn out incomplete.
    return {outcome, engine.failure(), engine.report(), matched, sim::imageOf(model)};
}

// The program packets the file goes out in: the WriteFlash frames before any
// is written again.
unsigned programPackets(const std::string& path, bool packed) {
    WriteGeometry geometry;
    if (packed) {
        geometry.largest_packet = 256;
        geometry.block = 64;
    }
    const auto steps = packRecords(planUpload(*loadUpdateFile(path)).records, geometry);
    // Counts packets from 0x1000 up to but not including 0x10000. Packets outside that range and
    // steps of other kinds are left out, so the result is also the number of the last program
    // packet, counting from one.
    return static_cast<unsigned>(std::count_if(steps.begin(), steps.end(), [](const UploadStep& s) {
        return s.kind == UploadStep::Kind::Packet && s.address >= 0x1000 && s.address < 0x10000;
    }));
}

const std::string kTable = std::string(LUMO_TEST_DATA) + "/sample_v6_table.hex";
const std::string kSample = std::string(LUMO_TEST_DATA) + "/sample_v5.hex";

TEST(LineLossUpload, WhatTheLineLostIsWrittenAgainUntilTheControllerHoldsTheFile) {
    struct Case {
        const char* what;
        std::string file;
        // The losses, given the number of program packets.
        std::function<std::vector<sim::LineLoss>(unsigned)> losses;
        // A lower bound, as more than the lost frame may be written again. Where it is 0 the case
        // asks nothing of the count, and the memory comparison carries the test.
        unsigned lost_packets;  // WriteFlash frames lost, at least: each is written again
    };
    const Case cases[] = {
        {"a packet and the checksum query after it", kTable,
         [](unsigned) {
             // The third value is the number of the frame, counted from one, and the trailing 1
             // extends the loss to the frame after it. The next case leaves that out and loses the
             // packet alone.
             return Losses{{Kind::FrameLost, command_code::kWriteFlash, 5, 1}};
         },
         1},
        {"the first packet", kTable,
         [](unsigned) {
             return Losses{{Kind::FrameLost, command_code::kWriteFlash, 1}};
         },
         1},
        {"the last program packet of a small file", kSample,
         [](unsigned last) {
             return Losses{{Kind::FrameLost, command_code::kWriteFlash, last, 1}};
         },
         1},
        {"two packets far apart", kTable,
         [](unsigned last) {
             // With 20 program packets these are numbers 3 and 18. The two differ as long as the
             // file has more than 5 packets.
             return Losses{{Kind::FrameLost, command_code::kWriteFlash, 3, 1},
                           {Kind::FrameLost, command_code::kWriteFlash, last - 2, 1}};
         },
         2},
        // The final query follows the file's last block query.
        {"the final checksum query", kSample,
         [](unsigned last) {
             // The number of packets serves here as the number of block queries: with 4 of them,
             // the final query is the fifth checksum frame. A file with several packets to a block
             // would not fit this sum.
             return Losses{{Kind::FrameLost, command_code::kChecksum, last + 1}};
         },
         0},
        {"the first EEPROM write", kSample,
         [](unsigned) {
             return Losses{{Kind::FrameLost, command_code::kWriteEPROM, 1}};
         },
         0},
        {"an acknowledgement and a read-back lost", kSample,
         [](unsigned) {
             // The controller has received these frames and only its answers are missing, so no
             // packet counts as lost.
             return Losses{{Kind::ReplyLost, command_code::kWriteFlash, 2},
                           {Kind::ReplyLost, command_code::kReadEPROM, 1}};
         },
         0},
        {"noise before replies", kSample,
         [](unsigned) {
             return Losses{{Kind::NoiseBeforeReply, command_code::kWriteFlash, 2},
                           {Kind::NoiseBeforeReply, command_code::kChecksum, 3},
                           {Kind::NoiseBeforeReply, command_code::kWriteEPROM, 1}};
         },
         0},
    };
    for (const Case& c : cases) {
        // Packing changes how many packets there are, so the losses are worked out afresh for each
        // way of sending.
        for (const bool packed : {true, false}) {
            const std::string what =
                std::string(c.what) + (packed ? ", packed" : ", record by record");
            const Upload upload =
                uploadOverLossyLine(c.file, packed, c.losses(programPackets(c.file, packed)));
            EXPECT_EQ(upload.outcome, UploadEngine::TickOutcome::QueueEmpty) << what;
            EXPECT_FALSE(upload.failure.failed()) << what;
            EXPECT_TRUE(upload.final_matched) << what;
            EXPECT_EQ(upload.report.unconfirmed.count, 0u) << what;
            EXPECT_GE(upload.report.written_again.count, c.lost_packets) << what;
            // The final checksum alone would not show a wrong EEPROM byte or where the flash
            // differs, so both memories are compared with the file itself.
            const sim::MemoryImage expected = expectedImage(c.file);
            EXPECT_EQ(upload.memory.flash, expected.flash) << what;
            EXPECT_EQ(upload.memory.eeprom, expected.eeprom) << what;
        }
    }
}

TEST(LineLossUpload, ABlockLostAgainWhenWrittenAgainLeavesTheFirmwareIncomplete) {
    // The first packet is lost, and again when it is written again: the
    // first WriteFlash after the file's packets.
    const unsigned rewrite = programPackets(kSample, false) + 1;
    // If the file goes out in 4 packets, frames 1 to 4 are the first pass and frame 5 is the
    // rewrite, so the block at 0x1000 is lost both times.
    const Upload upload =
        uploadOverLossyLine(kSample, false,
                            {{Kind::FrameLost, command_code::kWriteFlash, 1},
                             {Kind::FrameLost, command_code::kWriteFlash, rewrite}});
    // The queue still empties, because the loss comes to light in the confirmation afterwards; a
    // caller that looked at the outcome alone would take this upload for a good one.
    EXPECT_EQ(upload.outcome, UploadEngine::TickOutcome::QueueEmpty);
    EXPECT_EQ(upload.failure.severity, UploadSeverity::Incomplete);
    EXPECT_EQ(upload.failure.packets.count, 1u);
    EXPECT_EQ(upload.failure.packets.first, 0x1000u);
    EXPECT_EQ(
        incompleteText(upload.failure.packets),
        "Error: firmware incomplete: 1 write not confirmed even when written again, the first "
        "at 0x001000");
}

// The cases above accept more rewrites than losses, so this one makes sure that a sound line
// causes none.
TEST(LineLossUpload, NothingLostWritesNothingAgain) {
    for (const bool packed : {true, false}) {
        const Upload upload = uploadOverLossyLine(kTable, packed, {});
        EXPECT_FALSE(upload.failure.failed());
        EXPECT_EQ(upload.report.written_again.count, 0u);
        EXPECT_EQ(upload.report.missing_replies, 0u);
        EXPECT_EQ(upload.memory.flash, expectedImage(kTable).flash);
    }
}

}  // namespace
}  // namespace lumo::test
