// The upload engine on a scripted line whose replies come from the simulated
// controller's model.
#include <gtest/gtest.h>

#include "sim/controller_model.h"
#include "support/window_fixture.h"
#include "update/upload_engine.h"

namespace lumo::test {
namespace {

using Outcome = UploadEngine::TickOutcome;

class RecordingObserver final : public UploadObserver {
public:
    void lineConsumed(int line_counter) override { positions.push_back(line_counter); }
    void showStatus(std::string_view text) override { statuses.emplace_back(text); }

    std::vector<int> positions;
    std::vector<std::string> statuses;
};

class UploadEngineTest : public ::testing::Test {
protected:
    UploadEngineTest() {
        device.script->responder = answerFromModel(model, device.clock);
        port = device.openPort();
        engine.start();
    }

    // Runs ticks until the engine stops or the queue empties; answers the
    // last outcome and counts the ticks.
    Outcome run(std::vector<std::string> file) {
        lines.assign(file.begin(), file.end());
        Outcome outcome = Outcome::Continue;
        while (outcome == Outcome::Continue && ticks < 10000) {
            outcome = engine.uploadTick(*port, lines, line_counter, observer);
            ++ticks;
        }
        return outcome;
    }

    std::vector<Bytes> sent() const { return device.script->written(); }

    DeviceRig device;
    sim::ControllerModel model{{}};
    std::unique_ptr<SerialPort> port;
    UploadEngine engine{device.diagnostics};
    RecordingObserver observer;
    std::deque<std::string> lines;
    int line_counter = 0;
    int ticks = 0;
};

Bytes header(std::initializer_list<std::uint8_t> bytes) {
    return Bytes(bytes);
}

TEST_F(UploadEngineTest, DataRecordBecomesAWriteFlashPacketAndAChecksumQuery) {
    EXPECT_EQ(run({":0410000001020304E2"}), Outcome::QueueEmpty);
    EXPECT_EQ(sent(),
              (std::vector<Bytes>{
                  header({0x55, 0x02, 0x04, 0x00, 0x55, 0xAA, 0x00, 0x10, 0x00, 0x00, 1, 2, 3, 4}),
                  header({0x55, 0x08, 0x04, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00})}));
    EXPECT_EQ(engine.packet().length, 14);
    EXPECT_EQ(engine.packet().sum, 0x0604);
    EXPECT_EQ(engine.packet().count, 4);
    EXPECT_EQ(observer.positions, std::vector<int>{1});
    EXPECT_TRUE(engine.finalCheck(*port, observer)) << "the controller computes the same sum";
}

TEST_F(UploadEngineTest, SumsAreLittleEndianWordsAndWrap) {
    const std::pair<const char*, std::uint16_t> cases[] = {
        {":03100000010203E7", 0x0204},
        {":04100000FFFFFFFFF0", 0xFFFE},
        {":00100000F0", 0x0000},
    };
    for (const auto& [line, sum] : cases) {
        engine.start();
        run({line});
        EXPECT_EQ(engine.packet().sum, sum) << line;
    }
}

TEST_F(UploadEngineTest, OnePacketPerTickAndNonDataLinesCostNoTick) {
    EXPECT_EQ(run({":020000040000FA", ":0100000001FE", ":0100010002FC", ":020000040030CA",
                   ":0100000003FC", ":0100010004FA", ":0100100005EA"}),
              Outcome::QueueEmpty);
    // Each program packet ends its tick; the records at 0x300000 are skipped
    // within the third, without any wait, yet advance the progress bar.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(observer.positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(sent().size(), 4u);
    EXPECT_EQ(model.flash()[0], 0x01);
    EXPECT_EQ(model.flash()[1], 0x02);
    EXPECT_EQ(model.flash()[0x10], sim::kErased);
}

TEST_F(UploadEngineTest, EepromRecordsGoOutAsWriteEepromWithoutAChecksumQuery) {
    run({":0410000001020304E2", ":0200000400F00A", ":0C0010000502032119112200000000333A"});
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(Bytes(frames[2].begin(), frames[2].begin() + 10),
              header({0x55, 0x05, 0x0C, 0x00, 0x55, 0xAA, 0x10, 0x00, 0xF0, 0x00}));
    EXPECT_EQ(frames[2].size(), 22u);
    EXPECT_EQ(engine.packet().sum, 0x0604) << "sum and count stay those of the program packet";
    EXPECT_EQ(engine.packet().count, 4);
    EXPECT_EQ(model.settings()[3], 0x21);

    // The final query asks again for the last program packet's block.
    EXPECT_TRUE(engine.finalCheck(*port, observer));
    EXPECT_EQ(sent().back(), header({0x55, 0x08, 0x04, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}));
}

TEST_F(UploadEngineTest, EepromOnlyFileEndsWithTheStartQuery) {
    run({":0200000400F00A", ":0100000007F8"});
    EXPECT_TRUE(engine.finalCheck(*port, observer)) << "the checksum of 0 bytes is 0";
    EXPECT_EQ(sent().back(), header({0x55, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}));
}

TEST_F(UploadEngineTest, EmptyProgramRecordIsSentAsTenBytes) {
    run({":00200000E0"});
    EXPECT_EQ(sent(), (std::vector<Bytes>{
                          header({0x55, 0x02, 0x00, 0x00, 0x55, 0xAA, 0x00, 0x20, 0x00, 0x00}),
                          header({0x55, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00})}));
}

TEST_F(UploadEngineTest, UnexpectedRecordsAreReportedAndOneMorePacketEndsTheTick) {
    const auto outcome =
        run({":0100000001FE", ":0400000500001000E7", ":0100010002FC", ":0100020003FA"});
    EXPECT_EQ(outcome, Outcome::ErrorStop);
    EXPECT_EQ(lines.size(), 1u) << "exactly one packet after the bad record";
    EXPECT_EQ(observer.statuses, std::vector<std::string>{"Unexpected data"});
    EXPECT_EQ(device.diagnostics.debug_lines,
              std::vector<std::string>{"Error 7: Unexpected line header reading line 2\n"});
    EXPECT_EQ(engine.failure(), "Unexpected data");
}

TEST_F(UploadEngineTest, MalformedRecordsNeverReadOrWritePastTheirBytes) {
    const char* cases[] = {
        ":FF100000"
        "00000000",           // count 255: more than a packet holds
        ":F6100000",          // count 246, no data at all
        ":0410000001",        // shorter than its count
        ":041",               // no type byte
        ":",                  // nothing
        ":02000004",          // address record without its address
        ":0300000301020304",  // start segment address record
    };
    for (const char* line : cases) {
        engine.start();
        device.diagnostics.debug_lines.clear();
        line_counter = 0;
        EXPECT_EQ(run({line}), Outcome::QueueEmpty) << line;
        EXPECT_EQ(engine.failure(), "Unexpected data") << line;
        EXPECT_EQ(device.diagnostics.debug_lines.size(), 1u) << line;
    }
    EXPECT_TRUE(sent().empty());
}

TEST_F(UploadEngineTest, FailedWriteEndsTheTickWithTheSendError) {
    device.script->fail_write = true;
    EXPECT_EQ(run({":0100000001FE", ":0100010002FC"}), Outcome::ErrorStop);
    EXPECT_EQ(observer.statuses, std::vector<std::string>{"Error: Failed to send data record"});
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(UploadEngineTest, MissingRepliesAreWaitedForAndTheUploadGoesOn) {
    model.faults().silent = true;
    EXPECT_EQ(run({":0100000001FE", ":0100010002FC"}), Outcome::QueueEmpty);
    EXPECT_EQ(ticks, 2);
    // Each packet: 10 ms + 100 polls of 15 ms for the acknowledgement, the same
    // for the checksum reply.
    EXPECT_EQ(device.clock.nowMs(), 2u * 2u * 1510u);
    EXPECT_FALSE(engine.finalCheck(*port, observer));
    EXPECT_EQ(observer.statuses, std::vector<std::string>{"Error: Checksum is not matching!"});
}

TEST_F(UploadEngineTest, WrongChecksumIsReported) {
    model.faults().wrong_checksum = true;
    run({":0410000001020304E2"});
    EXPECT_FALSE(engine.finalCheck(*port, observer));
    EXPECT_EQ(engine.failure(), "Error: Checksum is not matching!");
}

TEST_F(UploadEngineTest, StartResetsTheAddressAndTheChecksumFrame) {
    run({":0200000400F00A", ":0100000007F8"});
    engine.start();
    EXPECT_EQ(engine.checksumFrame(), UploadEngine::checksumStart());
    EXPECT_EQ(engine.packet().frame[8], 0);
    EXPECT_TRUE(engine.failure().empty());
}

TEST_F(UploadEngineTest, EraseAndRestartFrames) {
    EXPECT_TRUE(engine.erase(*port));
    engine.sendRestart(*port);
    EXPECT_EQ(sent(), (std::vector<Bytes>{headerBytes(CommandData::EraseFlash),
                                          header({0x55, 0x09, 0, 0, 0, 0, 0, 0, 0, 0})}));
    EXPECT_EQ(model.restarts(), 1u);
    model.faults().silent = true;
    EXPECT_FALSE(engine.erase(*port));
}

}  // namespace
}  // namespace lumo::test
