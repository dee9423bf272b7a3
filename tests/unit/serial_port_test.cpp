/*
 * Checks how a port opens, reads, writes and closes on a scripted line, with a simulated clock
 * that records each pause. Bytes are put on the line at once or for a later time, then a read is
 * made and its result, its pauses and the bytes left in the queue are compared. readFixed copies a
 * reply of known size into the caller's object, while readData and readAnswer return a pointer to
 * the bytes or null. The expected pauses are exact, so a change to the polling shows up here even
 * where the result stays the same.
 */
#include <gtest/gtest.h>

#include "support/device_fixture.h"
#include "words/port_words.h"

namespace lumo::test {
namespace {

using Sleeps = std::vector<std::uint32_t>;

// The round brackets matter: they give `times` entries of `ms`, where braces would make a list of
// the two numbers.
Sleeps repeat(std::uint32_t ms, std::size_t times) {
    return Sleeps(times, ms);
}

// Used for waits whose first pause differs: {10} with five times 15 stands for 10 + 5 * 15 = 85
// ms.
Sleeps concat(Sleeps a, const Sleeps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Counts from 1, so the first byte differs from a zeroed buffer. Values wrap after 255: the 256th
// byte is 0 and the 257th is 1 again.
Bytes numbered(std::size_t n) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    }
    return bytes;
}

// GoogleTest builds this object anew for each test, so the line and the clock start fresh. Tests
// that go through several cases make a rig of their own for each one.
class SerialPortTest : public ::testing::Test {
protected:
    DeviceRig rig;
};

// The events are compared as a whole, so the order counts too: the settings are read before they
// are set, and the purge comes last.
TEST_F(SerialPortTest, OpensTheLineAt19200EightNoneOneWithDtrOffAndPurges) {
    auto port = rig.openPort();
    ASSERT_TRUE(port->ready());
    const LineSettings applied = rig.script->applied();
    EXPECT_EQ(applied.baud_rate, 19200u);
    EXPECT_EQ(applied.byte_size, 8);
    EXPECT_EQ(applied.parity, Parity::None);
    EXPECT_EQ(applied.stop_bits, StopBits::One);
    EXPECT_FALSE(applied.dtr);
    EXPECT_EQ(rig.script->events(),
              (std::vector<std::string>{"open /dev/ttyTEST0", "get", "set", "purge"}));
    EXPECT_TRUE(rig.diagnostics.console_text.empty());

    // Four unread bytes give the purge on release something to drop; the empty queue below shows
    // that it did.
    rig.script->arriveNow(numbered(4));
    port.reset();  // releasing purges, then closes
    const auto events = rig.script->events();
    // Looks at the last two events only, as the four from the opening come before them.
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
              (std::vector<std::string>{"purge", "close"}));
    EXPECT_EQ(rig.script->queued(), 0u);
    EXPECT_FALSE(rig.script->isOpen());
}

TEST_F(SerialPortTest, FailedOpeningLeavesThePortNotReadyAndClosed) {
    struct Case {
        const char* what;
        // Points to the switch in the script that makes one step of the opening fail, so that one
        // loop can serve all three steps.
        bool LineScript::*failure;
        const char* warning;
        LineCall failed_call;
        OpenFailure kind;  // a line that cannot be set up is a port that did not open
    };
    const Case cases[] = {
        {"missing or held port", &LineScript::fail_open, "", LineCall::Open,
         OpenFailure::PermissionDenied},
        {"line settings unreadable", &LineScript::fail_get_settings,
         "Warning: Failed to get current serial params", LineCall::GetSettings, OpenFailure::Other},
        {"line settings refused", &LineScript::fail_set_settings,
         "Warning: could not set serial port params\n", LineCall::SetSettings, OpenFailure::Other},
    };
    for (const auto& c : cases) {
        DeviceRig local;
        // The ->* operator needs a plain pointer, hence get().
        local.script.get()->*c.failure = true;
        local.script->system_reason = "the system's reason";
        auto port = local.openPort();
        EXPECT_FALSE(port->ready()) << c.what;
        EXPECT_EQ(local.diagnostics.console_text, c.warning) << c.what;
        EXPECT_EQ(port->lineFailure().call, c.failed_call) << c.what;
        EXPECT_EQ(port->lineFailure().open, c.kind) << c.what;
        EXPECT_EQ(port->lineFailure().reason, "the system's reason") << c.what;
        // A port that failed to open must still take a read and answer it with null.
        EXPECT_EQ(port->readData(4), nullptr) << c.what;
        port.reset();
        // The handle is closed, so the same port opens again at once.
        local.script.get()->*c.failure = false;
        // Checked before the next opening, which would succeed only on a line that was let go.
        EXPECT_FALSE(local.script->isOpen()) << c.what;
        EXPECT_TRUE(local.openPort()->ready()) << c.what;
    }
}

// Both ports share one scripted line. The first is checked after the second attempt, so a refused
// opening must not disturb the holder.
TEST_F(SerialPortTest, SecondOpenOfAHeldPortFails) {
    auto first = rig.openPort();
    auto second = rig.openPort();
    EXPECT_TRUE(first->ready());
    EXPECT_FALSE(second->ready());
}

// All 26 bytes are there before the read, and readFixed asks the queue before it pauses, so no
// pause is recorded.
TEST_F(SerialPortTest, FixedReplyReadAtOnceWhenComplete) {
    auto port = rig.openPort();
    const Bytes reply = infoReply(0xAB, 0x0C, 0x0A, 0x55);
    rig.script->arriveNow(reply);
    InfoReply info;
    ASSERT_TRUE(port->readFixed(&info, InfoReply::kSize));
    EXPECT_TRUE(rig.clock.sleeps().empty());
    EXPECT_EQ(Bytes(wireBytes(info), wireBytes(info) + 26), reply);
}

// Of the 40 bytes read, the first 26 fill the reply and the other 14 are dropped, so they cannot
// pass for the start of the next reply.
TEST_F(SerialPortTest, FixedReplyTakesEveryWaitingByteAndDropsTheRest) {
    auto port = rig.openPort();
    rig.script->arriveNow(numbered(40));
    InfoReply info;
    ASSERT_TRUE(port->readFixed(&info, InfoReply::kSize));
    EXPECT_EQ(Bytes(wireBytes(info), wireBytes(info) + 26), Bytes(numbered(26)));
    EXPECT_EQ(rig.script->queued(), 0u);
    EXPECT_EQ(rig.script->events().back(), "read 40");
}

// A single read takes 255 of the 300 bytes although 11 were asked for. The 45 beyond the limit
// stay queued and would meet the next read.
TEST_F(SerialPortTest, FixedReplyReadsAtMost255Bytes) {
    auto port = rig.openPort();
    rig.script->arriveNow(numbered(300));
    AckReply ack;
    ASSERT_TRUE(port->readFixed(&ack, AckReply::kSize, kSettingsAckPolls));
    EXPECT_EQ(rig.script->events().back(), "read 255");
    EXPECT_EQ(rig.script->queued(), 45u);
}

// Each row has one byte too few: 25 of 26, 21 of 22 and 10 of 11. The waits come to 7 * 10 = 70
// ms, or 19 * 10 = 190 ms for the acknowledgement. A short reply is not taken from the queue, so a
// later read can still find it whole.
TEST_F(SerialPortTest, ShortFixedReplyGivesUpAfterSevenPollsAndStaysQueued) {
    struct Case {
        const char* what;
        std::size_t waiting;
        // Each reply has its own type and size, so the row brings the call along instead of a
        // size.
        std::function<bool(SerialPort&)> read;
        int polls;  // each followed by a pause of 10 ms
    };
    const Case cases[] = {
        {"InfoReply", 25,
         [](SerialPort& p) {
             InfoReply r;
             return p.readFixed(&r, InfoReply::kSize);
         },
         7},
        {"SettingsFrame", 21,
         [](SerialPort& p) {
             SettingsFrame f;
             return p.readFixed(&f, SettingsFrame::kSize);
         },
         7},
        // The settings block's acknowledgement waits for a slow EEPROM.
        {"AckReply", 10,
         [](SerialPort& p) {
             AckReply a;
             return p.readFixed(&a, AckReply::kSize, kSettingsAckPolls);
         },
         19},
    };
    for (const auto& c : cases) {
        DeviceRig local;
        auto port = local.openPort();
        local.script->arriveNow(numbered(c.waiting));
        EXPECT_FALSE(c.read(*port)) << c.what;
        EXPECT_EQ(local.clock.sleeps(), repeat(10, c.polls)) << c.what;
        EXPECT_EQ(local.clock.nowMs(), 10u * static_cast<unsigned>(c.polls)) << c.what;
        EXPECT_EQ(local.script->queued(), c.waiting) << c.what;
    }
}

// The frame starts with a known header and a changed field, so a partial copy of the five waiting
// bytes would show in one or the other.
TEST_F(SerialPortTest, FailedFixedReadLeavesTheDestinationUnchanged) {
    auto port = rig.openPort();
    SettingsFrame frame;
    frame.block.fob1 = 3;
    rig.script->arriveNow(numbered(5));
    EXPECT_FALSE(port->readFixed(&frame, SettingsFrame::kSize));
    EXPECT_EQ(frame.header, CommandData::ReadEPROM);
    EXPECT_EQ(frame.block.fob1, 3);
}

// The queue status announced the whole reply, but the read delivered less.
TEST_F(SerialPortTest, ReadsThatDeliverLessThanAnnouncedFail) {
    // The read comes back one byte short of what the queue status promised, for instance 21 bytes
    // of a 22-byte settings frame.
    rig.script->read_loses = 1;
    auto port = rig.openPort();

    SettingsFrame frame;
    frame.block.fob1 = 3;
    rig.script->arriveNow(numbered(SettingsFrame::kSize));
    EXPECT_FALSE(port->readFixed(&frame, SettingsFrame::kSize));
    EXPECT_EQ(frame.header, CommandData::ReadEPROM);
    EXPECT_EQ(frame.block.fob1, 3);

    rig.script->arriveNow(numbered(11));
    EXPECT_EQ(port->readData(11), nullptr);

    // Ten header bytes and two for the checksum, 12 in all. With one lost the result is 0 rather
    // than a value made from what did arrive.
    Bytes reply = headerBytes(CommandData::make(command_code::kChecksum, 4, false, 0x1000));
    reply.push_back(0x34);
    reply.push_back(0x12);
    rig.script->arriveNow(reply);
    EXPECT_EQ(readChecksum(*port), 0);
    EXPECT_EQ(rig.script->queued(), 0u);  // the lost bytes are gone, nothing is left
}

// A pause is cut short once the awaited number of bytes is there, so the reply is taken at 35 ms
// and not at 40.
TEST_F(SerialPortTest, LateReplyIsFoundByTheNextPoll) {
    auto port = rig.openPort();
    rig.script->arriveAt(35, ackReply(0x01));
    AckReply ack;
    ASSERT_TRUE(port->readFixed(&ack, AckReply::kSize, kSettingsAckPolls));
    // The fourth pause ends when the reply is there, not 5 ms later.
    EXPECT_EQ(rig.clock.sleeps(), (Sleeps{10, 10, 10, 5}));
    EXPECT_EQ(ack.status, 0x01);
}

TEST_F(SerialPortTest, ATricklingReplyEndsAPauseOnlyWhenWhole) {
    // One byte a millisecond from 3 ms: the 11 bytes are there at 13 ms.
    auto port = rig.openPort();
    const Bytes ack = ackReply(0x01);
    // Byte i arrives at 3 + i ms. The poll at 10 ms finds eight of the 11 bytes, and the next
    // pause ends after 3 ms with the last one. Ending a pause at the first byte would use up the
    // polls on a reply still under way.
    for (std::size_t i = 0; i < ack.size(); ++i) {
        rig.script->arriveAt(3 + i, Bytes{ack[i]});
    }
    AckReply reply;
    ASSERT_TRUE(port->readFixed(&reply, AckReply::kSize, kSettingsAckPolls));
    EXPECT_EQ(rig.clock.sleeps(), (Sleeps{10, 3}));

    // One byte every 10 ms is too slow for a ReadInfo reply: seven polls
    // and exactly 70 ms, as ever.
    DeviceRig slow;
    auto slow_port = slow.openPort();
    const Bytes info = infoReply(0x01, 0x02, 0x0A, 0x55);
    for (std::size_t i = 0; i < info.size(); ++i) {
        // Byte i arrives at 5 + 10 * i ms, so by 70 ms only the seven due from 5 to 65 ms have
        // come, far from the 26 needed.
        slow.script->arriveAt(5 + 10 * i, Bytes{info[i]});
    }
    InfoReply info_reply;
    EXPECT_FALSE(slow_port->readFixed(&info_reply, InfoReply::kSize));
    EXPECT_EQ(slow.clock.sleeps(), repeat(10, 7));
    EXPECT_EQ(slow.script->queued(), info.size()) << "what came stays queued";
}

TEST_F(SerialPortTest, AnAnswerSplitAcrossReadsBehindALateReplyIsFound) {
    // A late acknowledgement of an earlier packet and the first `split`
    // bytes of the awaited one come in one read, the rest 40 ms later.
    const CommandData packet = CommandData::make(command_code::kWriteFlash, 64, true, 0x1040);
    // Differs from the awaited packet in the address alone, so the late reply can be told apart
    // only by comparing that part of the header.
    const CommandData earlier = CommandData::make(command_code::kWriteFlash, 64, true, 0x1000);
    const Bytes answer = ackReply(0x01, packet);
    // The splits cover nothing of the answer, its first byte, half a header, the header without
    // its status byte, and the whole 11 bytes.
    for (const std::size_t split : {0u, 1u, 5u, 10u, 11u}) {
        DeviceRig line;
        auto port = line.openPort();
        Bytes first = ackReply(0x01, earlier);
        first.insert(first.end(), answer.begin(), answer.begin() + static_cast<long>(split));
        line.script->arriveNow(first);
        // With a split of 11 the answer is complete in the first read, and nothing is left to send
        // later.
        if (split < answer.size()) {
            line.script->arriveAt(40,
                                  Bytes(answer.begin() + static_cast<long>(split), answer.end()));
        }
        // Has to skip the 11 bytes of the earlier reply and keep the beginning of the awaited one
        // across reads. Dropping everything behind the earlier reply would lose that beginning for
        // good.
        const std::uint8_t* reply = port->readAnswer(packet, AckReply::kSize);
        ASSERT_NE(reply, nullptr) << split;
        EXPECT_EQ(Bytes(reply, reply + AckReply::kSize), answer) << split;
        // Found as soon as it is whole: at once when it was held already.
        EXPECT_EQ(line.clock.nowMs(), split == answer.size() ? 0u : 40u) << split;
    }
}

TEST_F(SerialPortTest, AwaitedReplyIsReadWholeIntoTheReplyBuffer) {
    auto port = rig.openPort();
    rig.script->arriveNow(numbered(11));
    const std::uint8_t* reply = port->readData(11);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(Bytes(reply, reply + 11), numbered(11));
    EXPECT_TRUE(rig.clock.sleeps().empty()) << "the first pause ends at once: the reply is there";
}

// The limit here is 256 bytes, one more than for readFixed, so 44 of the 300 stay queued.
TEST_F(SerialPortTest, AwaitedReplyTakesEveryWaitingByteUpTo256) {
    auto port = rig.openPort();
    rig.script->arriveNow(numbered(300));
    EXPECT_NE(port->readData(12), nullptr);
    EXPECT_EQ(rig.script->events().back(), "read 256");
    EXPECT_EQ(rig.script->queued(), 44u);
}

// With 10 of 11 bytes there, the wait runs its full length: a first pause of 10 ms and a hundred
// of 15 ms, 1510 ms in all. The incomplete reply stays in the queue.
TEST_F(SerialPortTest, MissingAwaitedReplyGivesNullAfterAHundredPolls) {
    auto port = rig.openPort();
    rig.script->arriveNow(numbered(10));
    EXPECT_EQ(port->readData(11), nullptr);
    EXPECT_EQ(rig.clock.sleeps(), concat({10}, repeat(15, 100)));
    EXPECT_EQ(rig.clock.nowMs(), 1510u);
    EXPECT_EQ(rig.script->queued(), 10u);
}

// 0x34 comes first and is the low byte, so the result is 0x12 * 256 + 0x34 = 0x1234. The reply is
// due at 20 ms, which cuts the second pause from 15 ms to 10.
TEST_F(SerialPortTest, ChecksumComesFromBytesTenAndElevenLowFirst) {
    auto port = rig.openPort();
    Bytes reply = headerBytes(CommandData::make(command_code::kChecksum, 4, false, 0x1000));
    reply.push_back(0x34);
    reply.push_back(0x12);
    rig.script->arriveAt(20, reply);
    EXPECT_EQ(readChecksum(*port), 0x1234);
    EXPECT_EQ(rig.clock.sleeps(), (Sleeps{10, 10}));
}

// Eleven bytes are one short of the 12 in a checksum reply. The wait ends after 10 + 5 * 15 = 85
// ms with 0, the same value a real checksum of 0 would give.
TEST_F(SerialPortTest, MissingChecksumGivesZeroAfterFivePolls) {
    auto port = rig.openPort();
    rig.script->arriveNow(numbered(11));
    EXPECT_EQ(readChecksum(*port), 0);
    EXPECT_EQ(rig.clock.sleeps(), concat({10}, repeat(15, 5)));
    EXPECT_EQ(rig.clock.nowMs(), 85u);
    EXPECT_EQ(rig.script->queued(), 11u);
}

TEST_F(SerialPortTest, ReadsOnANotReadyPortDoNothing) {
    rig.script->fail_set_settings = true;
    auto port = rig.openPort();
    // Thirty bytes would satisfy each of the three reads, so their failure comes from the port's
    // state and not from missing input.
    rig.script->arriveNow(numbered(30));
    InfoReply info;
    EXPECT_FALSE(port->readFixed(&info, InfoReply::kSize));
    EXPECT_EQ(port->readData(11), nullptr);
    EXPECT_EQ(readChecksum(*port), 0);
    EXPECT_TRUE(rig.clock.sleeps().empty());
}

// A write counts as done only when all of its bytes went out; one that sends a part is reported
// like one that fails.
TEST_F(SerialPortTest, WritesReportFailureAndShortWrites) {
    auto port = rig.openPort();
    const Bytes frame = headerBytes(CommandData::ReadInfo);
    EXPECT_TRUE(port->WriteSerialPort(frame.data(), frame.size()));
    EXPECT_EQ(rig.script->written().back(), frame);

    rig.script->short_write = true;
    EXPECT_FALSE(port->WriteSerialPort(frame.data(), frame.size()));

    rig.script->short_write = false;
    rig.script->fail_write = true;
    EXPECT_FALSE(port->WriteSerialPort(frame.data(), frame.size()));
    port.reset();  // still released normally
    EXPECT_FALSE(rig.script->isOpen());
}

// The line's failure belongs to the operation it broke: the next operation
// starts without one, and a reply that does not come is no failure of the line.
TEST_F(SerialPortTest, ALineFailureIsKeptWithTheOperationItBroke) {
    rig.script->system_reason = "Input/output error";
    auto port = rig.openPort();
    // Opening went well, so the reason set in the script must not show before an operation fails.
    EXPECT_FALSE(port->lineFailure().failed());
    const Bytes frame = headerBytes(CommandData::ReadInfo);

    rig.script->fail_write = true;
    EXPECT_FALSE(port->WriteSerialPort(frame.data(), frame.size()));
    EXPECT_EQ(lineFailureText(*port), "ttyTEST0: write failed: Input/output error");

    rig.script->fail_write = false;
    // This read fails too, but only because nothing arrives. It replaces the write's failure with
    // none, so a caller has to fetch the text before the next operation.
    EXPECT_EQ(port->readData(11), nullptr);
    EXPECT_FALSE(port->lineFailure().failed()) << "the controller's silence";

    rig.script->short_write = true;
    EXPECT_FALSE(port->WriteSerialPort(frame.data(), frame.size()));
    // A short write has no reason from the system, so the text gives the byte counts and the
    // scripted reason does not appear.
    EXPECT_EQ(lineFailureText(*port), "ttyTEST0: write failed: only 5 of 10 bytes went out");

    // A device that is gone fails the queue status that every read asks.
    rig.script->hung_up = true;
    InfoReply info;
    EXPECT_FALSE(port->readFixed(&info, InfoReply::kSize));
    EXPECT_EQ(lineFailureText(*port),
              "ttyTEST0: asking the input queue failed: Input/output error");
}

}  // namespace
}  // namespace lumo::test
