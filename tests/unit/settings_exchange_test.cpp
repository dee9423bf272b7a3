/*
 * Runs writeSettings and storeSettings against a scripted serial port and a fake clock, so that
 * replies, write failures and waiting times are exact. An exchange sends the whole settings frame
 * under a WriteEPROM header, waits for the acknowledgement, sends a bare ReadEPROM header and
 * takes the reply as the new frame. The tests arrange the script's responder, run the exchange,
 * then check its result, the caller's frame, the debug lines or the clock. A failed exchange keeps
 * the edited block in the caller's frame, and bytes left over from one exchange must not reach the
 * next.
 */
#include <gtest/gtest.h>

#include "support/device_fixture.h"

namespace lumo::test {
namespace {

// The two blocks differ in every byte but the first, so a frame shows whether it still holds the
// edit (speed limit 40) or took the read-back (20).
const SettingsBlock kEdited{7, 4, 0, 0xC9, 40, {1, 2, 3, 4, 5, 6, 7}};
const SettingsBlock kReported{7, 1, 2, 0x12, 20, {9, 9, 9, 9, 9, 9, 9}};

// The tests compare debug lines as whole strings, so these must match the exchange's output to the
// character, line break included.
const char* const kError2 = "Error 2: WriteSerialPort(&data, sizeof(data))\n";
const char* const kError3 =
    "Error 3: readData(command) && command.getCommand() == CommandData::WriteEPROM\n";
const char* const kError4 = "Error 4: WriteSerialPort(&command, sizeof(CommandData)\n";
const char* const kError5 = "Error 5: response to CommandData::ReadEPROM\n";

Bytes frameBytes(const SettingsFrame& frame) {
    return Bytes(wireBytes(frame), wireBytes(frame) + SettingsFrame::kSize);
}

SettingsFrame editedFrame() {
    SettingsFrame frame;  // ReadEPROM header, as the window's copy holds it
    frame.block = kEdited;
    return frame;
}

// This is both what goes on the line and what a failed exchange leaves with the caller: the header
// is switched to WriteEPROM in the caller's own frame, and an accepted read-back brings ReadEPROM
// back.
SettingsFrame sentFrame() {
    SettingsFrame frame = editedFrame();
    frame.header = CommandData::WriteEPROM;
    return frame;
}

struct ExchangeRig {
    // A controller that acknowledges with `ack` and answers ReadEPROM with `readback`.
    void answer(Bytes ack, Bytes readback) {
        // A new call replaces the whole table, along with any wrapper a test put around the
        // responder. An empty reply stands for a controller that stays silent.
        rig.script->responder = answerByCommand({{command_code::kWriteEPROM, std::move(ack)},
                                                 {command_code::kReadEPROM, std::move(readback)}});
    }

    DeviceRig rig;
    // Must stay below rig: its initializer uses rig, and members are destroyed in reverse order,
    // so the port goes first.
    std::unique_ptr<SerialPort> port = rig.openPort();
};

class SettingsExchangeTest : public ::testing::Test, protected ExchangeRig {};

TEST_F(SettingsExchangeTest, WritesTheBlockAndTakesTheReadBack) {
    answer(ackReply(0x01), settingsReply(kReported));
    SettingsFrame frame = editedFrame();
    ASSERT_TRUE(writeSettings(*port, frame));
    EXPECT_EQ(rig.script->written(),
              (std::vector<Bytes>{frameBytes(sentFrame()), headerBytes(CommandData::ReadEPROM)}));
    // The result was true although the controller reported another block than was sent:
    // writeSettings takes the read-back without comparing the two.
    EXPECT_EQ(frameBytes(frame), settingsReply(kReported));
    EXPECT_TRUE(rig.diagnostics.debug_lines.empty());
}

TEST_F(SettingsExchangeTest, AnAcknowledgementWithItsKeysWipedIsTaken) {
    // Some bootloader builds wipe their copy of the keys after a write.
    const CommandData wiped = CommandData::make(command_code::kWriteEPROM, 12, false, 0xF00010);
    answer(ackReply(0x01, wiped), settingsReply(kReported));
    SettingsFrame frame = editedFrame();
    EXPECT_TRUE(writeSettings(*port, frame));
    EXPECT_EQ(frameBytes(frame), settingsReply(kReported));
}

TEST_F(SettingsExchangeTest, DropsExtraAckBytes) {
    // Left in the queue, the two surplus bytes would be read as the start of the read-back and
    // shift it by two.
    answer(concat(ackReply(0x01), Bytes{0xAA, 0xBB}), settingsReply(kReported));
    SettingsFrame frame = editedFrame();
    ASSERT_TRUE(writeSettings(*port, frame));
    EXPECT_EQ(frameBytes(frame), settingsReply(kReported));
    EXPECT_EQ(rig.script->queued(), 0u);
}

TEST_F(SettingsExchangeTest, AReadBackWithoutTheReadEpromHeaderNeverReplacesTheCopy) {
    // Only the header differs from a read-back that is accepted, so the header alone must cause
    // the refusal.
    answer(ackReply(0x01), settingsReply(kReported, CommandData::EraseFlash));
    SettingsFrame frame = editedFrame();
    EXPECT_FALSE(writeSettings(*port, frame));
    EXPECT_EQ(rig.diagnostics.debug_lines, std::vector<std::string>{kError5});
    EXPECT_EQ(frame.block.speed_limit, kEdited.speed_limit) << "the edit is kept, not the bytes";
}

TEST_F(SettingsExchangeTest, ALateReadBackOfAnEarlierExchangeIsPurgedFirst) {
    // The read-back comes too late for its exchange and waits in the queue.
    answer(ackReply(0x01), settingsReply(kReported));
    // The capture copies the old responder before the assignment replaces it, so inner still gives
    // the plain answers. A frame of CommandData::kSize is the bare ReadEPROM header; its answer is
    // put off by 100 ms, longer than the 70 ms the exchange waits for it.
    rig.script->responder = [inner = rig.script->responder, this](const Bytes& frame) {
        if (frame.size() == CommandData::kSize) {
            rig.script->arriveAt(rig.clock.nowMs() + 100, inner(frame));
            return Bytes{};
        }
        return inner(frame);
    };
    SettingsFrame frame = editedFrame();
    EXPECT_FALSE(writeSettings(*port, frame));
    rig.clock.sleepMs(100);
    ASSERT_EQ(rig.script->queued(), SettingsFrame::kSize);

    // Drops the delaying wrapper. If the old read-back stayed queued, its first bytes would be
    // taken for this exchange's acknowledgement and the write would fail.
    answer(ackReply(0x01), settingsReply(kReported));
    SettingsFrame again = editedFrame();
    EXPECT_TRUE(writeSettings(*port, again));
    EXPECT_EQ(frameBytes(again), settingsReply(kReported));
}

TEST_F(SettingsExchangeTest, EachFailingStepReportsItsErrorAndKeepsTheEditedFrame) {
    // The last value is one higher than in the wiped header that is accepted above, so an
    // acknowledgement with a good result byte still does not count.
    const CommandData other_header =
        CommandData::make(command_code::kWriteEPROM, 12, true, 0xF00011);
    struct Case {
        const char* what;
        std::function<void(ExchangeRig&)> arrange;
        const char* message;
        std::size_t writes;
        std::uint64_t elapsed_ms;
    };
    // Each case expects exactly one debug line. After a missing or refused acknowledgement
    // ReadEPROM is still sent, hence two writes, but kError3 stays the only message even if the
    // read-back fails too. With nothing answered the waits add up: 190 ms for the acknowledgement
    // and 70 ms for the read-back.
    const Case cases[] = {
        {"the frame cannot be written", [](auto& t) { t.rig.script->fail_write = true; }, kError2,
         0, 0},
        // Without an acknowledgement the read-back judges: the old block read
        // back (or none) is no change.
        {"no acknowledgement", [](auto&) {}, kError3, 2, 190 + 70},
        {"acknowledgement refused",
         [](auto& t) { t.answer(ackReply(0x00), settingsReply(kReported)); }, kError3, 2, 0},
        {"acknowledgement of another header",
         [&](auto& t) { t.answer(ackReply(0x01, other_header), settingsReply(kReported)); },
         kError3, 2, 0},
        {"ReadEPROM cannot be written",
         [](auto& t) {
             // The flag is raised while the first write is being answered, so that write succeeds
             // and the next one, ReadEPROM, fails.
             t.rig.script->responder = [&t](const Bytes&) {
                 t.rig.script->fail_write = true;
                 return ackReply(0x01);
             };
         },
         kError4, 1, 0},
        {"no read-back", [](auto& t) { t.answer(ackReply(0x01), {}); }, kError5, 2, 70},
    };
    for (const auto& c : cases) {
        // A rig for each case starts its clock at 0, so nowMs() below is the duration of the
        // exchange, and no failure flag carries over.
        ExchangeRig t;
        c.arrange(t);
        SettingsFrame frame = editedFrame();
        EXPECT_FALSE(writeSettings(*t.port, frame)) << c.what;
        EXPECT_EQ(t.rig.diagnostics.debug_lines, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(frameBytes(frame), frameBytes(sentFrame())) << c.what;
        EXPECT_EQ(t.rig.script->written().size(), c.writes) << c.what;
        EXPECT_EQ(t.rig.clock.nowMs(), c.elapsed_ms) << c.what;
        EXPECT_TRUE(t.rig.script->isOpen()) << c.what << ": the port stays connected";
    }
}

TEST_F(SettingsExchangeTest, TheAcknowledgementIsAwaitedAsLongAsASlowEepromTakesAndNoLonger) {
    // 12 bytes at up to 5 ms each, the frame's and the reply's 17.2 ms on the
    // line at 19200 baud, a USB adapter's 16 ms, and as much again: polls
    // every 10 ms, the last at 180 ms.
    struct Case {
        std::uint32_t ack_after_ms;
        bool written;
        std::uint64_t elapsed_ms;  // the exchange ends as soon as the reply is whole
    };
    // Worked out: 12 * 5 = 60 ms, plus 17.2 and 16 is 93.2 ms, doubled 186.4 ms. The poll at 180
    // ms is the last that fits, so 180 passes and 181 does not.
    const Case cases[] = {{0, true, 0}, {78, true, 78}, {180, true, 180}, {181, false, 181}};
    for (const Case& c : cases) {
        ExchangeRig t;
        t.answer(ackReply(0x01), settingsReply(kReported));
        t.rig.script->responder = [&t, c, inner = t.rig.script->responder](const Bytes& frame) {
            // Only the answer to the settings frame is delayed; the read-back arrives at once, so
            // the elapsed time is the wait for the acknowledgement alone.
            const bool settings = frame.size() == SettingsFrame::kSize;
            t.rig.script->arriveAt(t.rig.clock.nowMs() + (settings ? c.ack_after_ms : 0),
                                   inner(frame));
            return Bytes{};
        };
        SettingsFrame frame = editedFrame();
        EXPECT_EQ(writeSettings(*t.port, frame), c.written) << c.ack_after_ms;
        EXPECT_EQ(t.rig.clock.nowMs(), c.elapsed_ms) << c.ack_after_ms;
    }
}

TEST_F(SettingsExchangeTest, LateAcknowledgementIsConsumedByTheNextExchange) {
    answer(ackReply(0x01), settingsReply(kReported));
    // Delays both replies beyond their waits of 190 and 70 ms, so both are still unread when the
    // exchange gives up.
    rig.script->reply_after_ms = 200;
    SettingsFrame frame = editedFrame();
    EXPECT_FALSE(writeSettings(*port, frame));
    EXPECT_EQ(rig.script->queued(), AckReply::kSize + SettingsFrame::kSize);

    // The next exchange drops the stale acknowledgement and read-back first.
    rig.script->reply_after_ms = 0;
    // The last reply was asked for before the first exchange ended, so another 200 ms is enough
    // for it to have arrived.
    rig.clock.sleepMs(200);
    SettingsFrame again = editedFrame();
    EXPECT_TRUE(writeSettings(*port, again));
}

TEST_F(SettingsExchangeTest, TheReadBackJudgesWhatTheControllerHolds) {
    // A stray byte before the acknowledgement garbles it; a worn cell keeps
    // another speed limit than was written.
    SettingsBlock worn = kEdited;
    worn.speed_limit = 39;
    Bytes noisy = ackReply(0x01);
    noisy.insert(noisy.begin(), 0xFF);
    struct Case {
        const char* what;
        Bytes ack;
        SettingsBlock held;
        SettingsWrite outcome;
        SettingsBlock frame_after;
    };
    // A matching read-back outweighs a bad acknowledgement. A differing one replaces the frame
    // only if the write was acknowledged; otherwise the outcome is Failed and the edit stays. A
    // single byte, 39 for 40, is enough to count as different.
    const Case cases[] = {
        {"garbled acknowledgement, block held", noisy, kEdited, SettingsWrite::Stored, kEdited},
        {"acknowledged, another speed held", ackReply(0x01), worn, SettingsWrite::HoldsOther, worn},
        {"garbled acknowledgement, another speed held", noisy, worn, SettingsWrite::Failed,
         kEdited},
    };
    for (const Case& c : cases) {
        ExchangeRig t;
        t.answer(c.ack, settingsReply(c.held));
        SettingsFrame frame = editedFrame();
        EXPECT_EQ(storeSettings(*t.port, frame), c.outcome) << c.what;
        EXPECT_EQ(frame.block, c.frame_after) << c.what;
    }
}

}  // namespace
}  // namespace lumo::test
