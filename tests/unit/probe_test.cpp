/*
 * Runs connectDevice and probeDevice against a scripted serial line and a simulated clock, and
 * checks what they conclude from the replies. A rig's responder is called with the frame just
 * written and returns the bytes that come back, so a test sets it before it connects. The probe
 * asks ReadInfo for the identity and then ReadEPROM for the settings, on a thread of its own when
 * connectDevice starts it. connectDevice decides at a fixed time whether a controller is there,
 * but waits for the probe to end before it returns the port or null.
 */
#include <gtest/gtest.h>

#include "support/device_fixture.h"
#include "words/identity_words.h"

namespace lumo::test {
namespace {

// The first value is the version: 7 comes out as "Soft: 07" in the full answer below.
const SettingsBlock kBlock{7, 2, 3, 0x21, 25, {0x11, 0x22, 0, 0, 0, 0, 0x33}};

// Gives the frame as raw bytes, header included, so that one comparison covers everything a reply
// can write into it.
Bytes settingsBytes(const SettingsFrame& frame) {
    return Bytes(wireBytes(frame), wireBytes(frame) + SettingsFrame::kSize);
}

// Works on a copy, so the caller's reply stays whole. An n beyond the size would pad with zeros
// instead of cutting.
Bytes firstBytes(Bytes bytes, std::size_t n) {
    bytes.resize(n);
    return bytes;
}

// Every outcome of a connection attempt, by what the controller answered.
TEST(ConnectDevice, OutcomesByWhatTheControllerAnswered) {
    // This reply carries the command code of ReadEPROM and a full block, and only the rest of the
    // header gives it away. Checking the code byte alone would accept it.
    const Bytes wrong_eprom_header =
        settingsReply(kBlock, CommandData::make(command_code::kReadEPROM, 12, false, 0xF00011));
    // Identity and settings are compared only in rows that connect, since a failed attempt leaves
    // no port to ask. The next test looks at a rejected settings reply through probeDevice
    // instead.
    struct Case {
        const char* what;
        std::map<std::uint8_t, Bytes> replies;
        bool connected;
        std::string identity;
        Bytes settings;  // the port's m_settings afterwards
    };
    const Bytes initial = settingsBytes(SettingsFrame{});
    // The short reply has 25 of the 26 bytes of a ReadInfo reply. In the full answer two bytes of
    // 0xEE follow the identity; they must be dropped, or they would stand in front of the settings
    // reply.
    const Case cases[] = {
        {"silence", {}, false, "", initial},
        {"short ReadInfo reply",
         {{command_code::kReadInfo, firstBytes(infoReply(1, 2, 0x0A, 0x55), 25)}},
         false,
         "",
         initial},
        {"wrong ReadInfo header",
         {{command_code::kReadInfo,
           infoReply(1, 2, 0x0A, 0x55, CommandData::make(0, 0, false, 1))}},
         false,
         "",
         initial},
        // A reply to another command, such as one left from an earlier
        // connection, is no identity.
        {"a ReadEEData reply in place of ReadInfo's",
         {{command_code::kReadInfo, infoReply(1, 2, 0x0A, 0x55, CommandData::ReadEPROM)}},
         false,
         "",
         initial},
        {"a WriteEEData acknowledgement in place of ReadInfo's",
         {{command_code::kReadInfo, infoReply(1, 2, 0x0A, 0x55, CommandData::WriteEPROM)}},
         false,
         "",
         initial},
        {"an erase acknowledgement in place of ReadInfo's",
         {{command_code::kReadInfo, infoReply(1, 2, 0x0A, 0x55, CommandData::EraseFlash)}},
         false,
         "",
         initial},
        {"ReadInfo only",
         {{command_code::kReadInfo, infoReply(1, 2, 0x0A, 0x55)}},
         true,
         "Bootloader: 0102, Device ID: 0A55",
         initial},
        {"wrong ReadEPROM header",
         {{command_code::kReadInfo, infoReply(1, 2, 0x0A, 0x55)},
          {command_code::kReadEPROM, wrong_eprom_header}},
         false,
         "Bootloader: 0102, Device ID: 0A55",
         wrong_eprom_header},
        {"full answer",
         {{command_code::kReadInfo, concat(infoReply(1, 2, 0x0A, 0x55), Bytes{0xEE, 0xEE})},
          {command_code::kReadEPROM, settingsReply(kBlock)}},
         true,
         "Bootloader: 0102, Device ID: 0A55 Soft: 07",
         settingsReply(kBlock)},
    };
    for (const auto& c : cases) {
        // A new rig for each row starts the clock at 0 and the thread count at none, which the
        // absolute values below rely on.
        DeviceRig rig;
        rig.script->responder = answerByCommand(c.replies);
        auto port = connectDevice(DeviceRig::port(), rig.context);
        EXPECT_EQ(port != nullptr, c.connected) << c.what;
        // The attempt takes the full decision time in every row: a complete answer does not
        // shorten it, nor does silence.
        EXPECT_EQ(rig.clock.nowMs(), kProbeDecisionMs) << c.what;
        EXPECT_EQ(rig.clock.threadsStarted(), 1) << c.what;
        if (port) {
            EXPECT_EQ(identityText(*port), c.identity) << c.what;
            EXPECT_EQ(settingsBytes(port->settings()), c.settings) << c.what;
            EXPECT_TRUE(rig.script->isOpen()) << c.what;
        } else {
            EXPECT_FALSE(rig.script->isOpen()) << c.what << ": a failed attempt releases the port";
        }
        EXPECT_TRUE(rig.diagnostics.debug_lines.empty()) << c.what;
    }
}

TEST(ConnectDevice, ProbeOutcomesOnTheFlagIdentityAndSettings) {
    // The same table from the probe's side: the flag and what it wrote even
    // where connectDevice gives the port up.
    DeviceRig rig;
    // The block is a valid one, but the header is that of a write, so the reply must not count as
    // settings.
    const Bytes wrong = settingsReply(kBlock, CommandData::WriteEPROM);
    rig.script->responder = answerByCommand({{command_code::kReadInfo, infoReply(1, 2, 0x0A, 0x55)},
                                             {command_code::kReadEPROM, wrong}});
    auto port = rig.openPort();
    // The flag starts raised, so finding it down afterwards proves that the probe lowered it.
    std::atomic<bool> flag{true};
    const ProbeResult probe = probeDevice(*port, &flag);
    EXPECT_FALSE(probe.present);
    EXPECT_FALSE(flag.load());
    // The identity survives the rejected settings: a probe can be identified and yet not present.
    EXPECT_TRUE(probe.identified);
    EXPECT_EQ(identityText(probe.identity), "Bootloader: 0102, Device ID: 0A55");
    // The rejected reply is still copied into the settings, so their content says nothing about
    // validity; settings_read does.
    EXPECT_EQ(settingsBytes(probe.settings), wrong);
    EXPECT_FALSE(probe.settings_read);
}

// Bootloader and device ID are two bytes each, high byte first, in upper-case hex with leading
// zeros. The version is decimal with at least two digits: 0 gives "00" and 123 gives "123".
TEST(ConnectDevice, IdentityTextFormats) {
    struct Case {
        std::uint8_t boot_hi, boot_lo, id_hi, id_lo, version;
        const char* identity;
    };
    const Case cases[] = {
        {0xAB, 0x0C, 0x00, 0xFF, 0, "Bootloader: AB0C, Device ID: 00FF Soft: 00"},
        {0x01, 0x02, 0x0A, 0x55, 123, "Bootloader: 0102, Device ID: 0A55 Soft: 123"},
        {0x00, 0x00, 0x00, 0x00, 255, "Bootloader: 0000, Device ID: 0000 Soft: 255"},
    };
    for (const auto& c : cases) {
        DeviceRig rig;
        SettingsBlock block{};
        block.version = c.version;
        rig.script->responder = answerByCommand(
            {{command_code::kReadInfo, infoReply(c.boot_hi, c.boot_lo, c.id_hi, c.id_lo)},
             {command_code::kReadEPROM, settingsReply(block)}});
        auto port = connectDevice(DeviceRig::port(), rig.context);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(identityText(*port), c.identity);
    }
}

// Compares the whole list of writes, so an extra frame, a repeated one or a changed order fails
// the test.
TEST(ConnectDevice, ProbeSendsReadInfoThenReadEprom) {
    DeviceRig rig;
    rig.script->responder = answerByCommand({{command_code::kReadInfo, infoReply(1, 2, 3, 4)},
                                             {command_code::kReadEPROM, settingsReply(kBlock)}});
    ASSERT_NE(connectDevice(DeviceRig::port(), rig.context), nullptr);
    EXPECT_EQ(rig.script->written(), (std::vector<Bytes>{headerBytes(CommandData::ReadInfo),
                                                         headerBytes(CommandData::ReadEPROM)}));
}

// A settings request that cannot be sent is treated unlike a wrong answer to it: the controller
// stays connected, with its identity and the default settings.
TEST(ConnectDevice, FailedReadEpromWriteKeepsTheIdentifiedController) {
    DeviceRig rig;
    int writes = 0;
    rig.script->responder = [&](const Bytes&) {
        // True on the first call only. The responder runs for the ReadInfo write, so the flag it
        // sets hits the ReadEPROM write that follows.
        rig.script->fail_write = ++writes == 1;  // the write after ReadInfo fails
        return infoReply(1, 2, 3, 4);
    };
    auto port = connectDevice(DeviceRig::port(), rig.context);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(identityText(*port), "Bootloader: 0102, Device ID: 0304");
    EXPECT_EQ(settingsBytes(port->settings()), settingsBytes(SettingsFrame{}));
}

// Without an open port there is nothing to probe, so the clock stays at 0 instead of running to
// the decision.
TEST(ConnectDevice, PortThatCannotOpenFailsAtOnceWithoutAThread) {
    DeviceRig rig;
    rig.script->fail_open = true;
    EXPECT_EQ(connectDevice(DeviceRig::port(), rig.context), nullptr);
    EXPECT_EQ(rig.clock.nowMs(), 0u);
    EXPECT_EQ(rig.clock.threadsStarted(), 0);
}

// The port did open here, so it has to be closed again, and nothing may have been sent on it.
TEST(ConnectDevice, NoThreadForTheProbeMeansNoController) {
    DeviceRig rig;
    rig.clock.refuse_threads = true;
    rig.script->responder = answerByCommand({{command_code::kReadInfo, infoReply(1, 2, 3, 4)}});
    EXPECT_EQ(connectDevice(DeviceRig::port(), rig.context), nullptr);
    EXPECT_FALSE(rig.script->isOpen());
    EXPECT_TRUE(rig.script->written().empty());
}

TEST(ConnectDevice, DecisionIsTakenAt500MsAndThePortOutlivesItsProbe) {
    // The ReadInfo write takes 600 ms: at the decision the probe has found
    // nothing yet, so the attempt fails although the controller answers later.
    DeviceRig rig;
    // Each write takes this long: ReadInfo is out at 600 ms and ReadEPROM at 1200 ms, which is the
    // end time expected below.
    rig.script->write_ms = 600;
    rig.script->responder = answerByCommand({{command_code::kReadInfo, infoReply(1, 2, 3, 4)},
                                             {command_code::kReadEPROM, settingsReply(kBlock)}});
    EXPECT_EQ(connectDevice(DeviceRig::port(), rig.context), nullptr);
    // The probe ran to its end before the port was closed.
    const auto events = rig.script->events();
    ASSERT_FALSE(events.empty());
    // A close before the last write would mean that the port was released while the probe still
    // used it.
    EXPECT_EQ(events.back(), "close");
    EXPECT_EQ(std::count(events.begin(), events.end(), "write 10"), 2);
    EXPECT_EQ(rig.clock.nowMs(), 1200u);
}

TEST(ConnectDevice, LateReadEpromReplyStillConnectsWithTheFirstIdentityForm) {
    // ReadInfo answers at once; the ReadEPROM reply comes after the 70 ms read
    // window: the controller is connected without its settings.
    DeviceRig rig;
    int replies = 0;
    rig.script->responder = [&](const Bytes& frame) {
        // Set before the reply is returned, so it applies to this very reply: 0 ms for the first,
        // 80 ms for the second, 10 ms past the read window.
        rig.script->reply_after_ms = ++replies == 1 ? 0 : 80;
        return frame[1] == command_code::kReadInfo ? infoReply(1, 2, 3, 4) : settingsReply(kBlock);
    };
    auto port = connectDevice(DeviceRig::port(), rig.context);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(identityText(*port), "Bootloader: 0102, Device ID: 0304");
    // Still the default value, which shows that the late reply did not reach the settings.
    EXPECT_EQ(port->settings().block.fob1, 0);
    EXPECT_EQ(rig.script->queued(), SettingsFrame::kSize)
        << "the late reply waits for the next read";
}

TEST(ConnectDevice, WrongSettingsReplyAfterTheDecisionLeavesTheSettingsUnread) {
    // ReadInfo answers at once, so the flag is up at 500 ms; the ReadEPROM
    // write then takes 600 ms and its reply has the wrong header. The probe,
    // joined after the decision, has the last word on the settings.
    DeviceRig rig;
    rig.script->responder = [&](const Bytes& frame) {
        if (frame[1] == command_code::kReadInfo) {
            // Raised while ReadInfo is being answered, so that write stays quick and only the
            // ReadEPROM write is slow.
            rig.script->write_ms = 600;
            return infoReply(1, 2, 3, 4);
        }
        return settingsReply(kBlock, CommandData::WriteEPROM);
    };
    auto port = connectDevice(DeviceRig::port(), rig.context);
    ASSERT_NE(port, nullptr) << "identified at the decision: connected";
    EXPECT_GT(rig.clock.nowMs(), kProbeDecisionMs) << "the probe ended after the decision";
    // The port is handed out all the same, so a caller that got one still has to ask settingsRead
    // and devicePresent.
    EXPECT_FALSE(port->settingsRead());
    EXPECT_FALSE(port->devicePresent());
    EXPECT_EQ(identityText(*port), "Bootloader: 0102, Device ID: 0304");
}

}  // namespace
}  // namespace lumo::test
