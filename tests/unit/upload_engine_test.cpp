// The upload engine on a scripted line whose replies come from the simulated
// controller's model.
#include <gtest/gtest.h>

#include <set>

#include "device/bootloader.h"
#include "sim/controller_model.h"
#include "support/upload_queue.h"
#include "support/window_fixture.h"
#include "update/upload_check.h"
#include "update/upload_engine.h"
#include "words/refusal_words.h"
#include "words/upload_words.h"

namespace lumo::test {
namespace {

using Outcome = UploadEngine::TickOutcome;

// Records what the engine tells; its findings go to the debug output, as
// the window and lumo-cli write them.
class RecordingObserver final : public UploadObserver {
public:
    explicit RecordingObserver(Diagnostics& diagnostics) : m_diagnostics(diagnostics) {}
    void lineConsumed(int line_counter) override { positions.push_back(line_counter); }
    void failureMet(const UploadFailure& failure) override { failures.push_back(failure); }
    void reportConcluded(const UploadReport& report) override {
        traceReport(report, m_diagnostics);
    }

    std::vector<int> positions;
    std::vector<UploadFailure> failures;

private:
    Diagnostics& m_diagnostics;
};

class UploadEngineTest : public ::testing::Test {
protected:
    UploadEngineTest() {
        device.script->responder = answerFromModel(model, *device.script, device.clock);
        port = device.openPort();
        engine.start();
    }

    // Runs ticks until the engine stops or the queue empties; answers the
    // last outcome and counts the ticks.
    Outcome run(const std::vector<std::string>& file) {
        steps = recordByRecord(file);
        Outcome outcome = Outcome::Continue;
        while (outcome == Outcome::Continue && ticks < 10000) {
            outcome = engine.uploadTick(*port, steps, line_counter, observer);
            ++ticks;
        }
        return outcome;
    }

    std::vector<Bytes> sent() const { return device.script->written(); }

    // The final check with the controller answering `sum` for the block:
    // true when that is the sum the engine expects, and only that.
    bool expectsSum(std::uint16_t sum) {
        const auto check = [this](std::uint16_t answer) {
            device.script->responder = [this, answer](const Bytes& frame) {
                Bytes reply = modelReplies(model, frame, device.clock.nowMs());
                if (frame[1] == 0x08 && reply.size() == kChecksumReplySize) {
                    reply[CommandData::kSize] = static_cast<std::uint8_t>(answer & 0xFF);
                    reply[CommandData::kSize + 1] = static_cast<std::uint8_t>(answer >> 8);
                }
                return reply;
            };
            return engine.finalCheck(*port, observer);
        };
        return check(sum) && !check(static_cast<std::uint16_t>(sum + 1));
    }

    DeviceRig device;
    sim::ControllerModel model{{}};
    std::unique_ptr<SerialPort> port;
    UploadEngine engine{device.diagnostics};
    RecordingObserver observer{device.diagnostics};
    std::deque<UploadStep> steps;  // one a line
    int line_counter = 0;
    int ticks = 0;
};

Bytes header(std::initializer_list<std::uint8_t> bytes) {
    return Bytes(bytes);
}

UploadFailure failureOf(UploadSeverity severity, int line = 0, UploadReport::Tally packets = {}) {
    UploadFailure failure;
    failure.severity = severity;
    failure.line = line;
    failure.packets = packets;
    return failure;
}

TEST_F(UploadEngineTest, DataRecordBecomesAWriteFlashPacketAndAChecksumQuery) {
    EXPECT_EQ(run({":0410000001020304E2"}), Outcome::QueueEmpty);
    EXPECT_EQ(sent(),
              (std::vector<Bytes>{
                  header({0x55, 0x02, 0x04, 0x00, 0x55, 0xAA, 0x00, 0x10, 0x00, 0x00, 1, 2, 3, 4}),
                  header({0x55, 0x08, 0x04, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00})}));
    EXPECT_EQ(observer.positions, std::vector<int>{1});
    EXPECT_TRUE(engine.finalCheck(*port, observer)) << "the controller computes the same sum";
    EXPECT_TRUE(expectsSum(0x0604));
}

TEST_F(UploadEngineTest, SumsAreLittleEndianWordsAndWrap) {
    // An odd last byte is a word's low byte; the controller adds the erased
    // byte after the block (0xFF) as its high byte: 0x0201 + 0xFF03.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {":03100000010203E7", 0x0104},
        {":04100000FFFFFFFFF0", 0xFFFE},
        {":00100000F0", 0x0000},
    };
    for (const auto& [line, sum] : cases) {
        engine.start();
        run({line});
        EXPECT_TRUE(expectsSum(sum)) << line;
    }
}

TEST_F(UploadEngineTest, OnePacketPerTickAndNonDataLinesCostNoTick) {
    EXPECT_EQ(run({":020000040000FA", ":0110000001EE", ":0110010002EC", ":020000040030CA",
                   ":0110000003EC", ":0110010004EA", ":0110100005DA"}),
              Outcome::QueueEmpty);
    // Each program packet ends its tick; the records at 0x300000 are skipped
    // within the third, without any wait, yet advance the progress bar.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(observer.positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(sent().size(), 4u);
    EXPECT_EQ(model.flash()[0x1000], 0x01);
    EXPECT_EQ(model.flash()[0x1001], 0x02);
    EXPECT_EQ(model.flash()[0x1010], sim::kErased);
}

TEST_F(UploadEngineTest, EepromRecordsGoOutAsWriteEepromWithoutAChecksumQuery) {
    run({":0410000001020304E2", ":0200000400F00A", ":0C0010000502032119112200000000333A"});
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(Bytes(frames[2].begin(), frames[2].begin() + 10),
              header({0x55, 0x05, 0x0C, 0x00, 0x55, 0xAA, 0x10, 0x00, 0xF0, 0x00}));
    EXPECT_EQ(frames[2].size(), 22u);
    // Confirmed by its bytes read back.
    EXPECT_EQ(frames[3], header({0x55, 0x04, 0x0C, 0x00, 0x00, 0x00, 0x10, 0x00, 0xF0, 0x00}));
    EXPECT_EQ(model.settings()[3], 0x21);

    // The final query asks again for the last program packet's block, and
    // expects its sum.
    EXPECT_TRUE(engine.finalCheck(*port, observer));
    EXPECT_EQ(sent().back(), header({0x55, 0x08, 0x04, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}));
    EXPECT_TRUE(expectsSum(0x0604)) << "sum and count stay those of the program packet";
}

TEST_F(UploadEngineTest, AnEepromWriteIsConfirmedOnlyByEveryByteReadBackItsLastIncluded) {
    // The controller holds one byte of the 12 otherwise, whenever it is read.
    for (const std::size_t held_otherwise : {std::size_t{0}, std::size_t{11}}) {
        model = sim::ControllerModel({});
        device.script->responder = [this, held_otherwise](const Bytes& frame) {
            Bytes reply = modelReplies(model, frame, device.clock.nowMs());
            if (frame[1] == command_code::kReadEPROM && reply.size() == CommandData::kSize + 12) {
                reply[CommandData::kSize + held_otherwise] ^= 0x01;
            }
            return reply;
        };
        engine.start();
        run({":0200000400F00A", ":0C0010000502032119112200000000333A"});
        engine.confirmWrites(*port);
        EXPECT_EQ(engine.report().unconfirmed.count, 1u) << "byte " << held_otherwise;
        EXPECT_EQ(engine.report().written_again.count, 1u) << "byte " << held_otherwise;
    }
}

TEST_F(UploadEngineTest, OnlyAWriteAcknowledgedAndHeldTheSameWrongWayTwiceIsTheControllersLoss) {
    using Kind = sim::LineLoss::Kind;
    struct Case {
        const char* what;
        bool worn_cell;  // the controller stores the speed limit one higher
        std::vector<sim::LineLoss> losses;
        bool garbled;  // each read-back reaches the tool garbled another way
        unsigned lost_alike;
    };
    const Case cases[] = {
        {"a worn cell", true, {}, false, 1},
        {"its first acknowledgement lost",
         true,
         {{Kind::ReplyLost, command_code::kWriteEPROM, 1}},
         false,
         0},
        {"its second acknowledgement lost",
         true,
         {{Kind::ReplyLost, command_code::kWriteEPROM, 2}},
         false,
         0},
        {"read back garbled another way each time", false, {}, true, 0},
    };
    for (const Case& c : cases) {
        model = sim::ControllerModel({});
        model.faults().stores_other_speed = c.worn_cell;
        model.faults().line_losses = c.losses;
        std::uint8_t reads = 0;
        device.script->responder = [this, &c, &reads](const Bytes& frame) {
            Bytes reply = modelReplies(model, frame, device.clock.nowMs());
            if (c.garbled && frame[1] == command_code::kReadEPROM && reply.size() > 10) {
                reply[CommandData::kSize] ^= ++reads;
            }
            return reply;
        };
        engine.start();
        run({":0200000400F00A", ":0C0010000502032119112200000000333A"});
        engine.confirmWrites(*port);
        EXPECT_EQ(engine.report().unconfirmed.count, 1u) << c.what;
        EXPECT_EQ(engine.report().lost_alike.count, c.lost_alike) << c.what;
    }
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
        run({":0110000001EE", ":0400000500001000E7", ":0110010002EC", ":0110020003EA"});
    EXPECT_EQ(outcome, Outcome::ErrorStop);
    EXPECT_EQ(steps.size(), 1u) << "exactly one packet after the bad record";
    EXPECT_EQ(observer.failures,
              std::vector<UploadFailure>{failureOf(UploadSeverity::UnexpectedData, 2)});
    EXPECT_EQ(device.diagnostics.debug_lines,
              std::vector<std::string>{"Error 7: Unexpected line header reading line 2\n"});
    EXPECT_EQ(engine.failure(), failureOf(UploadSeverity::UnexpectedData, 2));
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
        EXPECT_EQ(engine.severity(), UploadSeverity::UnexpectedData) << line;
        EXPECT_EQ(device.diagnostics.debug_lines.size(), 1u) << line;
    }
    EXPECT_TRUE(sent().empty());
}

TEST_F(UploadEngineTest, FailedWriteEndsTheTickWithTheSendError) {
    device.script->fail_write = true;
    EXPECT_EQ(run({":0110000001EE", ":0110010002EC"}), Outcome::ErrorStop);
    // The line's failure is kept with it, for the words that name the port.
    UploadFailure send_failed = failureOf(UploadSeverity::SendFailed);
    send_failed.line_failure = port->lineFailure();
    send_failed.port_name = "ttyTEST0";
    EXPECT_EQ(send_failed.line_failure.call, LineCall::Write);
    EXPECT_EQ(observer.failures, std::vector<UploadFailure>{send_failed});
    EXPECT_EQ(steps.size(), 1u);
}

const std::vector<std::string> kFourPackets{":0110000001EE", ":0110010002EC", ":0110020003EA",
                                            ":0110030004E8"};

TEST_F(UploadEngineTest, AMissingReplyBringsTheControllerBackWithReadInfoOrStopsTheUpload) {
    using Kind = sim::LineLoss::Kind;
    struct Case {
        const char* what;
        std::vector<sim::LineLoss> losses;
        std::optional<unsigned> silent_after;
        Outcome outcome;
        std::size_t lines_left;
        std::uint64_t ms;  // the upload's time on the fake clock
        long read_infos;
    };
    // A reply that is there costs no wait; a missing acknowledgement or
    // checksum reply 1510 ms, a missing ReadInfo reply 160 ms.
    const Case cases[] = {
        {"an acknowledgement lost",
         {{Kind::ReplyLost, 0x02, 1}},
         {},
         Outcome::QueueEmpty,
         0,
         1510,
         1},
        {"a checksum reply lost",
         {{Kind::ReplyLost, 0x08, 2}},
         {},
         Outcome::QueueEmpty,
         0,
         1510,
         1},
        {"the ReadInfo reply lost too",
         {{Kind::ReplyLost, 0x02, 1}, {Kind::ReplyLost, 0x00, 1}},
         {},
         Outcome::QueueEmpty,
         0,
         1510 + 160,
         2},
        // The second block's checksum is the first reply that does not come.
        {"silent after two packets",
         {},
         2u,
         Outcome::ErrorStop,
         2,
         1510 + kRecoveryAttempts * 160,
         kRecoveryAttempts},
    };
    for (const auto& c : cases) {
        DeviceRig rig;
        sim::ControllerOptions options;
        options.write_ms = 0;
        sim::ControllerModel controller(options);
        controller.faults().line_losses = c.losses;
        controller.faults().silent_after_packets = c.silent_after;
        rig.script->responder = answerFromModel(controller, *rig.script, rig.clock);
        auto line = rig.openPort();
        UploadEngine upload(rig.diagnostics);
        upload.start();
        std::deque<UploadStep> queue = recordByRecord(kFourPackets);
        int counter = 0;
        Outcome outcome = Outcome::Continue;
        while ((outcome = upload.uploadTick(*line, queue, counter, observer)) ==
               Outcome::Continue) {
        }
        EXPECT_EQ(outcome, c.outcome) << c.what;
        EXPECT_EQ(queue.size(), c.lines_left) << c.what;
        EXPECT_EQ(rig.clock.nowMs(), c.ms) << c.what;
        EXPECT_EQ(upload.report().missing_replies, 1u) << c.what;
        const auto frames = rig.script->written();
        EXPECT_EQ(std::count(frames.begin(), frames.end(), headerBytes(CommandData::ReadInfo)),
                  c.read_infos)
            << c.what;
        if (c.outcome == Outcome::ErrorStop) {
            EXPECT_EQ(upload.severity(), UploadSeverity::Silent) << c.what;
        } else {
            EXPECT_FALSE(upload.failure().failed()) << c.what;
            upload.confirmWrites(*line);  // a block whose checksum did not come is asked again
            EXPECT_EQ(upload.report().written_again.count, 0u) << c.what;
            EXPECT_EQ(upload.report().refused.count, 0u) << c.what;
            EXPECT_EQ(upload.report().unconfirmed.count, 0u)
                << c.what << ": the blocks' checksums confirm the writes";
        }
    }
}

TEST_F(UploadEngineTest, OnlyAReplyThatEchoesThePacketBarItsUnlockBytesAcknowledgesIt) {
    // The command echoed with status 0x01, but one header byte changed: a
    // reply to another command, count or address is no answer at all, and
    // the block's checksum alone tells that the packet was written.
    struct Change {
        const char* what;
        std::size_t byte;
        std::uint8_t flip;
        unsigned missing;
    };
    const Change changes[] = {
        {"sync", 0, 0x01, 4},
        {"command", 1, 0x01, 4},
        {"count", 2, 0x02, 4},
        {"count high byte", 3, 0x01, 4},
        {"address low byte", 6, 0x10, 4},
        {"address high byte", 7, 0x01, 4},
        {"address bits 16-23", 8, 0x01, 4},
        {"address bits 24-31", 9, 0x01, 4},
        // The bootloader wipes the keys once used: they are no part of the answer.
        {"unlock bytes wiped", 4, 0x55, 0},
        {"second unlock byte wiped", 5, 0xAA, 0},
    };
    for (const Change& c : changes) {
        model = sim::ControllerModel({});
        device.script->responder = [this, c](const Bytes& frame) {
            Bytes reply = modelReplies(model, frame, device.clock.nowMs());
            if (frame[1] == 0x02 && reply.size() == 11) {
                reply[c.byte] ^= c.flip;
            }
            return reply;
        };
        engine.start();
        run(kFourPackets);
        EXPECT_TRUE(engine.finalCheck(*port, observer)) << c.what;
        EXPECT_EQ(engine.report().refused.count, 0u) << c.what;
        EXPECT_EQ(engine.report().missing_replies, c.missing) << c.what;
        EXPECT_EQ(engine.report().mismatched.count, 0u) << c.what;
    }
    // An answer with another status than 0x01 is a refusal.
    model = sim::ControllerModel({});
    device.script->responder = [this](const Bytes& frame) {
        Bytes reply = modelReplies(model, frame, device.clock.nowMs());
        if (frame[1] == 0x02) {
            reply[10] = 0xFE;
        }
        return reply;
    };
    engine.start();
    run(kFourPackets);
    engine.finalCheck(*port, observer);
    EXPECT_EQ(engine.report().refused.count, 4u);
    EXPECT_EQ(engine.severity(), UploadSeverity::Refused);
}

TEST_F(UploadEngineTest, AChecksumReplyCountsOnlyWhenItAnswersTheQuery) {
    // A reply to another block is no answer: the block is not compared, and
    // the reply counts as missing.
    struct Change {
        const char* what;
        std::size_t byte;
        std::uint8_t value;
        unsigned missing;
    };
    const Change changes[] = {
        {"another command", 1, 0x02, 1},
        {"another count", 2, 0x02, 1},
        {"another address", 6, 0x01, 1},
        {"unlock bytes set", 4, 0x55, 0},
    };
    for (const Change& c : changes) {
        model = sim::ControllerModel({});
        device.script->responder = [this, c, queries = 0](const Bytes& frame) mutable {
            Bytes reply = modelReplies(model, frame, device.clock.nowMs());
            if (frame[1] == 0x08 && ++queries == 1) {
                reply[c.byte] = c.value;
                reply[10] ^= 0xFF;  // and a sum that would not match
            }
            return reply;
        };
        engine.start();
        run({":0110000001EE"});
        EXPECT_EQ(engine.report().missing_replies, c.missing) << c.what;
        EXPECT_EQ(engine.report().mismatched.count, 1 - c.missing) << c.what;
    }
    // The final query likewise.
    device.script->responder = [this](const Bytes& frame) {
        Bytes reply = modelReplies(model, frame, device.clock.nowMs());
        if (frame[1] == 0x08) {
            reply[6] ^= 0x01;
        }
        return reply;
    };
    EXPECT_FALSE(engine.finalCheck(*port, observer));
    EXPECT_EQ(engine.report().final_check, UploadReport::Final::NoReply);
}

TEST_F(UploadEngineTest, RefusedPacketsAndMismatchedBlocksAreCountedWithTheFirstAddress) {
    model.faults().refuse_eeprom_writes = true;
    model.faults().wrong_checksum = true;
    run({":0110000001EE", ":0110010002EC", ":0200000400F00A", ":0100100009E6", ":0100110009E5"});
    EXPECT_FALSE(engine.finalCheck(*port, observer));
    const UploadReport& report = engine.report();
    EXPECT_EQ(report.refused.count, 2u);
    EXPECT_EQ(report.refused.first, 0xF00010u);
    EXPECT_EQ(report.mismatched.count, 2u);
    EXPECT_EQ(report.mismatched.first, 0x1000u);
    EXPECT_EQ(report.final_check, UploadReport::Final::NotMatching);
    // Refused outranks not matching; every finding goes to the debug output.
    EXPECT_EQ(engine.failure(), failureOf(UploadSeverity::Refused, 0, {2, 0xF00010}));
    EXPECT_EQ(device.diagnostics.debug_lines,
              (std::vector<std::string>{
                  "Upload: Error: the controller refused 2 packets, the first at 0xF00010\n",
                  "Upload: Error: 2 blocks are not matching, the first at 0x001000\n",
                  "Upload: Error: the final checksum is not matching\n"}));
}

TEST_F(UploadEngineTest, AfterARefusedPacketTheLaterBlocksAndTheEndAreStillChecked) {
    // The second of four packets is refused, and the third block's checksum
    // comes back wrong.
    model.faults().refuse_flash_at = 0x1001;
    device.script->responder = [this, queries = 0](const Bytes& frame) mutable {
        Bytes reply = modelReplies(model, frame, device.clock.nowMs());
        if (frame[1] == 0x08 && ++queries == 3) {
            reply[10] ^= 0x01;
        }
        return reply;
    };
    run(kFourPackets);
    EXPECT_TRUE(engine.finalCheck(*port, observer));
    const UploadReport& report = engine.report();
    EXPECT_EQ(report.refused.count, 1u) << "counted once, as refused, not as a mismatch too";
    EXPECT_EQ(report.refused.first, 0x1001u);
    EXPECT_EQ(report.mismatched.count, 1u);
    EXPECT_EQ(report.mismatched.first, 0x1002u);
    EXPECT_EQ(report.final_check, UploadReport::Final::Matching);

    // The last packet refused: the final checksum of its block proves
    // nothing and is not taken for a mismatch.
    model = sim::ControllerModel({});
    model.faults().refuse_flash_at = 0x1003;
    device.script->responder = answerFromModel(model, *device.script, device.clock);
    engine.start();
    run(kFourPackets);
    engine.finalCheck(*port, observer);
    EXPECT_EQ(engine.report().refused.count, 1u);
    EXPECT_EQ(engine.report().mismatched.count, 0u);
    EXPECT_EQ(engine.report().final_check, UploadReport::Final::Skipped);
    EXPECT_EQ(engine.failure(), failureOf(UploadSeverity::Refused, 0, {1, 0x1003}));
}

TEST_F(UploadEngineTest, AReplyThatComesLateIsNeverTakenForTheNextOne) {
    // EEPROM packets go without a checksum query: the first packet's late
    // acknowledgement arrives just before the second's.
    model.faults().late_reply_to_packet = 1;
    run({":0200000400F00A", ":0100100009E6", ":0100110009E5", ":0100120009E4"});
    EXPECT_EQ(engine.report().missing_replies, 1u);
    EXPECT_EQ(engine.report().refused.count, 0u);
    // The one missing reply's wait, and two more bytes written at 4 ms each.
    EXPECT_EQ(device.clock.nowMs(), 1510u + 2 * 4);

    // A program packet's late acknowledgement arrives before its block's
    // checksum, which is still found and compared.
    model = sim::ControllerModel({});
    model.faults().late_reply_to_packet = 2;
    device.script->responder = answerFromModel(model, *device.script, device.clock);
    engine.start();
    run(kFourPackets);
    EXPECT_TRUE(engine.finalCheck(*port, observer));
    EXPECT_EQ(engine.report().missing_replies, 1u);
    EXPECT_EQ(engine.report().mismatched.count, 0u);
    EXPECT_EQ(engine.report().refused.count, 0u);
    EXPECT_FALSE(engine.failure().failed());
}

TEST_F(UploadEngineTest, OnlyAReadInfoAnswerEndsTheRecoveryNotALateReply) {
    // A read-back's reply, as long as a ReadInfo reply, comes only after the
    // first ReadInfo of the recovery and in place of its answer: the second
    // ReadInfo's answer is the one that tells where frames start.
    Bytes late;
    bool withheld = false;
    device.script->responder = [&](const Bytes& frame) {
        Bytes reply = modelReplies(model, frame, device.clock.nowMs());
        if (frame[1] == command_code::kReadEPROM && !withheld) {
            withheld = true;
            late = std::move(reply);
            return Bytes{};
        }
        return frame[1] == command_code::kReadInfo && !late.empty() ? std::exchange(late, {})
                                                                    : reply;
    };
    run({":0200000400F00A", ":100010000102030405060708090A0B0C0D0E0F1058", ":00000001FF"});
    const auto frames = sent();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), headerBytes(CommandData::ReadInfo)), 2);
    EXPECT_EQ(engine.report().missing_replies, 1u);
    engine.confirmWrites(*port);
    EXPECT_EQ(engine.report().unconfirmed.count, 0u) << "read back once more";
}

TEST_F(UploadEngineTest, AControllerSilentBeforeAnythingIsWrittenAgainIsSaidSo) {
    // The first block's checksum reply is lost, and the controller falls
    // silent once the packets are out: nothing is asked or written again.
    model.faults().line_losses = {{sim::LineLoss::Kind::ReplyLost, command_code::kChecksum, 1}};
    ASSERT_EQ(run({":0410000001020304E2", ":0410400011121314A2"}), Outcome::QueueEmpty);
    model.faults().silent = true;
    const std::uint64_t before = device.clock.nowMs();
    const std::size_t frames_before = sent().size();
    engine.confirmWrites(*port);
    EXPECT_FALSE(engine.finalCheck(*port, observer));
    // Found silent once, it is not brought back again for the final check:
    // the block's checksum wait, one recovery, the final checksum's wait.
    EXPECT_EQ(device.clock.nowMs() - before, 85 + kRecoveryAttempts * 160 + 85);
    const auto frames = sent();
    EXPECT_EQ(std::count(frames.begin() + static_cast<std::ptrdiff_t>(frames_before), frames.end(),
                         headerBytes(CommandData::ReadInfo)),
              kRecoveryAttempts);
    EXPECT_EQ(engine.report().written_again.count, 0u);
    EXPECT_EQ(failureText(engine.failure()),
              "Error: firmware incomplete: 1 write not confirmed, the first at 0x001000, and the "
              "controller stopped answering before any could be written again");
}

TEST_F(UploadEngineTest, AWriteSentAgainAfterItsRowWasErasedIsConfirmedOnlyByItsNewReply) {
    // The first block's checksum is lost twice, so its row is erased and both
    // blocks in it go out again; the controller falls silent after the erase.
    using Kind = sim::LineLoss::Kind;
    model.faults().line_losses = {{Kind::ReplyLost, command_code::kChecksum, 1},
                                  {Kind::ReplyLost, command_code::kChecksum, 3}};
    device.script->responder = [this](const Bytes& frame) {
        Bytes reply = modelReplies(model, frame, device.clock.nowMs());
        model.faults().silent = model.faults().silent || frame[1] == command_code::kEraseFlash;
        return reply;
    };
    ASSERT_EQ(run({":101000000102030405060708090A0B0C0D0E0F1058",
                   ":101010001112131415161718191A1B1C1D1E1F2048"}),
              Outcome::QueueEmpty);
    engine.confirmWrites(*port);
    EXPECT_EQ(engine.report().written_again.count, 1u) << "the second found the line silent";
    EXPECT_EQ(engine.report().unconfirmed.count, 2u)
        << "the second block's earlier confirmation went with its erased row";
}

TEST_F(UploadEngineTest, BlocksHeldOtherwiseInRowsSideBySideAreWrittenAgainWithAllTheirRowsErased) {
    // The first write to each of two rows side by side reaches the
    // controller with a bit cleared, which only an erase sets again.
    std::set<std::uint8_t> damaged;
    device.script->responder = [this, &damaged](const Bytes& frame) {
        Bytes reaching = frame;
        if (frame[1] == command_code::kWriteFlash && damaged.insert(frame[6]).second) {
            reaching[CommandData::kSize] &= 0xFE;
        }
        return modelReplies(model, reaching, device.clock.nowMs());
    };
    ASSERT_EQ(run({":101000000102030405060708090A0B0C0D0E0F1058",
                   ":101040001112131415161718191A1B1C1D1E1F2018"}),
              Outcome::QueueEmpty);
    engine.confirmWrites(*port);
    EXPECT_EQ(engine.report().recovered.count, 2u);
    EXPECT_EQ(engine.report().unconfirmed.count, 0u);
}

TEST_F(UploadEngineTest, DataAboveTheLowSixteenMegabytesIsNeverProgramMemory) {
    // Address bits 24-31 set: neither program memory nor the EEPROM, though
    // bits 16-23 say 0x00 or 0xF0.
    run({":020000040100F9", ":0410000001020304E2", ":0200000401F009", ":0100100009E6"});
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(observer.positions, (std::vector<int>{1, 2, 3, 4}));
    const UploadPlan plan = planUpload(UpdateFile{
        0, {":020000040100F9", ":0410000001020304E2", ":0200000401F009", ":0100100009E6"}});
    EXPECT_EQ(plan.flash_packets, 0u);
    EXPECT_EQ(plan.eeprom_packets, 0u);
    EXPECT_EQ(plan.skipped_records, 2u);
}

TEST_F(UploadEngineTest, ARecordOfTheLargestPacketGoesOutOneWriteBlockAPacket) {
    const std::string record = ":F5100000" + std::string(245 * 2, 'A') + "49";
    EXPECT_TRUE(uploadRefusal(planUpload(UpdateFile{0, {record}})).empty());
    run({record});
    ASSERT_EQ(sent().size(), 8u) << "four packets, each with its Checksum query";
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sent()[2 * i].size(), 74u) << "10 header bytes and one 64-byte block";
    }
    EXPECT_EQ(sent()[6].size(), 63u) << "the record's last 53 bytes";
    EXPECT_EQ(observer.positions.back(), 1) << "the record counts once, with its last packet";
    EXPECT_EQ(engine.report().refused.count, 0u);
}

TEST_F(UploadEngineTest, VectorRecordsAreNotSentAndNoFailure) {
    run({":02000000EF0807", ":0100080004F3", ":0410000001020304E2"});
    EXPECT_EQ(sent(),
              (std::vector<Bytes>{
                  header({0x55, 0x02, 0x04, 0x00, 0x55, 0xAA, 0x00, 0x10, 0x00, 0x00, 1, 2, 3, 4}),
                  header({0x55, 0x08, 0x04, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00})}));
    EXPECT_EQ(ticks, 1) << "the vectors cost no tick";
    EXPECT_EQ(observer.positions, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(engine.finalCheck(*port, observer));
    EXPECT_EQ(engine.report().vectors.count, 2u);
    EXPECT_EQ(engine.severity(), UploadSeverity::None);
    EXPECT_FALSE(engine.failure().failed());
    EXPECT_EQ(device.diagnostics.debug_lines,
              std::vector<std::string>{"Upload: 2 records of the reset and interrupt vectors not "
                                       "sent: the bootloader keeps its own\n"});
    // A record that reaches past 0x001F is no vector record: the engine sends
    // it (the plan refuses such files before the erase).
    engine.start();
    run({":0200200000FFDF"});
    EXPECT_EQ(engine.report().vectors.count, 0u);
    EXPECT_EQ(engine.report().refused.count, 1u) << "the bootloader refuses its own area";
}

TEST_F(UploadEngineTest, AnOddLastBlockIsCheckedAsTheControllerAddsIt) {
    // The controller's word sum takes in the byte after the block: erased
    // 0xFF, or what an earlier record wrote there.
    const std::vector<std::vector<std::string>> files = {
        {":03100000010203E7"},
        {":011003000FDD", ":03100000010203E7"},
    };
    for (const auto& file : files) {
        engine.start();
        run(file);
        EXPECT_TRUE(engine.finalCheck(*port, observer)) << file.back();
        EXPECT_EQ(engine.report().mismatched.count, 0u) << file.back();
    }
    // The byte after the block written twice: the flash holds 0x0F AND 0xF0,
    // as the controller's does (the second write's own block differs from
    // its record, and shows as such).
    engine.start();
    run({":011003000FDD", ":01100300F0FC", ":03100000010203E7"});
    EXPECT_TRUE(engine.finalCheck(*port, observer));
    EXPECT_EQ(engine.report().final_check, UploadReport::Final::Matching);

    // A real mismatch still shows, in the low byte or in the high byte alone.
    for (bool sim::Faults::*fault :
         {&sim::Faults::wrong_checksum, &sim::Faults::wrong_checksum_high}) {
        model.faults() = {};
        model.faults().*fault = true;
        engine.start();
        run({":0410000001020304E2"});
        EXPECT_EQ(engine.report().mismatched.count, 1u);
        EXPECT_FALSE(engine.finalCheck(*port, observer));
    }
}

TEST_F(UploadEngineTest, AMissingFinalReplyIsNoMatchAlsoForASumOfZero) {
    run({":0200000400F00A", ":0100100009E6"});  // EEPROM only: the query is for 0 bytes
    model.faults().silent = true;
    EXPECT_FALSE(engine.finalCheck(*port, observer));
    EXPECT_EQ(engine.report().final_check, UploadReport::Final::NoReply);
    UploadFailure final_sum = failureOf(UploadSeverity::NotMatching);
    final_sum.final_checksum = true;
    EXPECT_EQ(engine.failure(), final_sum);
}

TEST_F(UploadEngineTest, TheMostSeriousFailureIsKept) {
    model.faults().refuse_eeprom_writes = true;
    model.faults().wrong_checksum = true;
    EXPECT_EQ(run({":0400000500001000E7", ":0110000001EE", ":0200000400F00A", ":0100100009E6",
                   ":0110010002EC"}),
              Outcome::ErrorStop);
    // Shown in the order met; the error stop keeps the most serious.
    // A block found not matching on the way is written again at the end, and
    // only fails the upload when that does not mend it.
    EXPECT_EQ(observer.failures,
              (std::vector<UploadFailure>{failureOf(UploadSeverity::UnexpectedData, 1)}));
    EXPECT_EQ(engine.report().mismatched.count, 1u);
    steps.clear();
    engine.start();
    run({":0110000001EE", ":0200000400F00A", ":0100100009E6"});
    engine.finalCheck(*port, observer);
    EXPECT_EQ(engine.failure(), failureOf(UploadSeverity::Refused, 0, {1, 0xF00010}));
}

TEST_F(UploadEngineTest, GarbageShortOrOversizedRepliesAreNeverTakenForAcknowledgements) {
    const Bytes garbage(40, 0x55);
    const std::vector<std::function<Bytes(const Bytes&)>> replies = {
        [](const Bytes& frame) { return Bytes(frame.begin(), frame.begin() + 5); },
        [&](const Bytes&) { return garbage; },
        [](const Bytes& frame) { return concat(Bytes(frame.begin(), frame.begin() + 10), {0x00}); },
    };
    for (const auto& reply : replies) {
        DeviceRig rig;
        rig.script->responder = reply;
        auto line = rig.openPort();
        UploadEngine upload(rig.diagnostics);
        upload.start();
        std::deque<UploadStep> queue = recordByRecord(kFourPackets);
        int counter = 0;
        while (upload.uploadTick(*line, queue, counter, observer) == Outcome::Continue) {
        }
        upload.finalCheck(*line, observer);
        EXPECT_TRUE(upload.failure().failed());
        EXPECT_NE(upload.severity(), UploadSeverity::None);
    }
}

TEST_F(UploadEngineTest, EachUploadStartsInProgramMemoryWithTheChecksumFrameReset) {
    run({":0200000400F00A", ":0100000007F8"});
    engine.start();
    EXPECT_FALSE(engine.failure().failed());
    // A data record after the new start lands in program memory, and the
    // final query, with no program packet sent, asks for 0 bytes at 0x1000.
    run({":0110000001EE"});
    const std::vector<Bytes> frames = sent();
    ASSERT_EQ(frames.size(), 4u) << "the EEPROM write, its read-back, the packet, its query";
    EXPECT_EQ(Bytes(frames[2].begin(), frames[2].begin() + 10),
              header({0x55, 0x02, 0x01, 0x00, 0x55, 0xAA, 0x00, 0x10, 0x00, 0x00}));
    engine.start();
    engine.finalCheck(*port, observer);
    EXPECT_EQ(sent().back(), header({0x55, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}));
}

TEST_F(UploadEngineTest, EraseAndRestartFrames) {
    EXPECT_EQ(engine.erase(*port), UploadEngine::EraseOutcome::Done);
    engine.sendRestart(*port);
    EXPECT_EQ(sent(), (std::vector<Bytes>{headerBytes(CommandData::EraseFlash),
                                          header({0x55, 0x09, 0, 0, 0, 0, 0, 0, 0, 0})}));
    EXPECT_EQ(model.restarts(), 1u);
}

TEST_F(UploadEngineTest, OnlyTheEraseAcknowledgementConfirmsTheErase) {
    using Erase = UploadEngine::EraseOutcome;
    const Bytes erase = headerBytes(CommandData::EraseFlash);
    Bytes other_address = erase;
    other_address[6] = 0x01;
    struct Case {
        const char* what;
        std::function<Bytes(const Bytes&)> reply;
        bool fail_write;
        UploadEngine::EraseOutcome outcome;
    };
    const Case cases[] = {
        {"acknowledged", [&](const Bytes&) { return concat(erase, {0x01}); }, false, Erase::Done},
        {"the command not written", [&](const Bytes&) { return concat(erase, {0x01}); }, true,
         Erase::NotSent},
        {"no reply", [](const Bytes&) { return Bytes{}; }, false, Erase::Unconfirmed},
        {"refused", [&](const Bytes&) { return concat(erase, {0xFE}); }, false, Erase::Unconfirmed},
        {"another command's echo", [&](const Bytes&) { return concat(other_address, {0x01}); },
         false, Erase::Unconfirmed},
    };
    for (const auto& c : cases) {
        DeviceRig rig;
        rig.script->responder = c.reply;
        rig.script->fail_write = c.fail_write;
        auto line = rig.openPort();
        UploadEngine upload(rig.diagnostics);
        EXPECT_EQ(upload.erase(*line), c.outcome) << c.what;
    }
}

TEST_F(UploadEngineTest, TheEraseIsAwaitedAsLongAsAskedOnly) {
    // 10 ms, then the polls: about 1.5 s for the window, about 9 s (448 rows
    // of up to 20 ms) and never more than 10 s for lumo-cli.
    const std::pair<SerialPort::PollPlan, std::uint64_t> cases[] = {
        {kEraseWait, 1510},
        {kSlowEraseWait, 8965},
    };
    for (const auto& [wait, ms] : cases) {
        DeviceRig rig;
        rig.script->responder = [](const Bytes&) { return Bytes{}; };
        auto line = rig.openPort();
        UploadEngine upload(rig.diagnostics);
        const std::uint64_t before = rig.clock.nowMs();
        EXPECT_EQ(upload.erase(*line, wait), UploadEngine::EraseOutcome::Unconfirmed);
        EXPECT_EQ(rig.clock.nowMs() - before, ms);
    }
    EXPECT_LE(10 + kSlowEraseWait.polls * kSlowEraseWait.pause_ms, 10000u);
}

TEST_F(UploadEngineTest, AnEraseOfRowsIsAwaitedAsLongAsThoseRowsCanTake) {
    // Each row up to 20 ms of the controller's time: 10 ms, then polls of
    // 15 ms for them all and 10 more; never less than the usual 1.5 s.
    const std::pair<std::uint16_t, std::uint64_t> cases[] = {
        {1, 1510},
        {100, 10 + (133 + 10) * 15},
        {448, 10 + (597 + 10) * 15},
    };
    for (const auto& [rows, ms] : cases) {
        DeviceRig rig;
        rig.script->responder = [](const Bytes&) { return Bytes{}; };
        auto line = rig.openPort();
        const std::uint64_t before = rig.clock.nowMs();
        EXPECT_EQ(eraseRows(*line, 0x1000, rows), WriteAnswer::NoReply);
        EXPECT_EQ(rig.clock.nowMs() - before, ms) << rows << " rows";
    }
}

}  // namespace
}  // namespace lumo::test
