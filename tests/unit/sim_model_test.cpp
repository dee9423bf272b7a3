// The simulated controller's model, fed bytes directly.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <tuple>

#include "sim/controller_model.h"
#include "sim/memory_dump.h"
#include "support/line_bytes.h"

namespace lumo::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::lineBytes;

// Builds the ten bytes that begin a frame: sync, code, count, two unlock bytes and address, with
// count and address low byte first. An erase of 0x01C0 rows at 0x1000 becomes 55 03 C0 01 55 AA 00
// 10 00 00. The count is only written down here; the caller must append matching data.
Bytes header(std::uint8_t code, std::uint16_t count, bool unlocked, std::uint32_t address) {
    return {kSync,
            code,
            static_cast<std::uint8_t>(count),
            static_cast<std::uint8_t>(count >> 8),
            static_cast<std::uint8_t>(unlocked ? 0x55 : 0),
            static_cast<std::uint8_t>(unlocked ? 0xAA : 0),
            static_cast<std::uint8_t>(address),
            static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 24)};
}

// The frame is taken by value, so shared constants such as kReadInfo stay as they are. Calls can
// be nested to put several frames into one stream.
Bytes withData(Bytes frame, const Bytes& data) {
    frame.insert(frame.end(), data.begin(), data.end());
    return frame;
}

// An acknowledgement is the request's header followed by one status byte, so most expected replies
// can be built from the frame that was sent.
Bytes withStatus(Bytes frame, std::uint8_t status) {
    return withData(std::move(frame), {status});
}

// Sends one stream of bytes and gives every reply sent, in order.
std::vector<Bytes> send(ControllerModel& model, const Bytes& bytes, std::uint64_t now_ms = 0) {
    // Exchanges without a reply are dropped, so the size of the result counts replies and not
    // frames. An empty result can mean a lost frame, a lost reply or a silent controller; tests
    // that must tell these apart look at the memory as well.
    std::vector<Bytes> replies;
    for (const auto& exchange : model.receive(bytes.data(), bytes.size(), now_ms)) {
        if (!exchange.response.reply.empty()) {
            replies.push_back(exchange.response.reply);
        }
    }
    return replies;
}

const Bytes kReadInfo = header(command::kReadInfo, 0, false, 0);
const Bytes kReadSettings = header(command::kReadEeprom, 12, false, 0xF00010);

TEST(SimModel, AnswersEveryCommandWithItsReplyLength) {
    ControllerModel model({});
    const Bytes write = header(command::kWriteFlash, 4, true, 0x1000);
    const Bytes settings = header(command::kWriteEeprom, 12, true, 0xF00010);
    const Bytes block{7, 1, 2, 0x12, 30, 1, 2, 3, 4, 5, 6, 7};
    const auto replies = send(model, withData(write, {1, 2, 3, 4}));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], withStatus(write, kStatusDone));

    // Four frames arrive in one call, so the model has to find each frame's end from its count and
    // answer them in order.
    const auto more = send(
        model, withData(withData(withData(kReadInfo, withData(settings, block)), kReadSettings),
                        header(command::kChecksum, 4, false, 0x1000)));
    ASSERT_EQ(more.size(), 4u);
    ASSERT_EQ(more[0].size(), 26u);
    EXPECT_EQ(Bytes(more[0].begin(), more[0].begin() + 10), kReadInfo);
    // Reply bytes 16 and 17 hold the device id, 0x0A 0x55 by default.
    EXPECT_EQ((Bytes{more[0][10], more[0][11], more[0][16], more[0][17]}),
              (Bytes{0x01, 0x02, 0x0A, 0x55}));
    EXPECT_EQ(more[1], withStatus(settings, kStatusDone));
    EXPECT_EQ(more[2], withData(kReadSettings, block));
    // The data 1, 2, 3, 4 form the words 0x0201 and 0x0403. Their sum 0x0604 is sent low byte
    // first.
    EXPECT_EQ(more[3], withData(header(command::kChecksum, 4, false, 0x1000), {0x04, 0x06}));
}

TEST(SimModel, EachBuildWipesTheUnlockBytesOfItsRepliesWhenItDoes) {
    struct Case {
        UnlockReply build;
        const char* sent;
        const char* answered;
    };
    const char* const kErase = "55 03 C0 01 55 AA 00 10 00 00";
    const char* const kWrite = "55 02 01 00 55 AA 00 10 00 00 42";
    const char* const kSettings =
        "55 05 0C 00 55 AA 10 00 F0 00 05 02 03 21 19 11 22 00 00 00 00 33";
    // Reply bytes 4 and 5 are where the builds differ: they come back as 55 AA or as zeros.
    // ClearedAfterErase wipes them for an erase only, ClearedAfterWrites for erases and for flash
    // and settings writes, and Echoed for none of the three.
    const Case cases[] = {
        {UnlockReply::ClearedAfterErase, kErase, "55 03 C0 01 00 00 00 10 00 00 01"},
        {UnlockReply::ClearedAfterErase, kWrite, "55 02 01 00 55 AA 00 10 00 00 01"},
        {UnlockReply::ClearedAfterErase, kSettings, "55 05 0C 00 55 AA 10 00 F0 00 01"},
        {UnlockReply::ClearedAfterWrites, kErase, "55 03 C0 01 00 00 00 10 00 00 01"},
        {UnlockReply::ClearedAfterWrites, kWrite, "55 02 01 00 00 00 00 10 00 00 01"},
        {UnlockReply::ClearedAfterWrites, kSettings, "55 05 0C 00 00 00 10 00 F0 00 01"},
        {UnlockReply::Echoed, kErase, "55 03 C0 01 55 AA 00 10 00 00 01"},
        {UnlockReply::Echoed, kWrite, "55 02 01 00 55 AA 00 10 00 00 01"},
        // A refused write used no keys: they come back as sent.
        {UnlockReply::ClearedAfterWrites, "55 02 01 00 55 AA 00 01 00 00 42",
         "55 02 01 00 55 AA 00 01 00 00 FE"},
    };
    for (const Case& c : cases) {
        ControllerOptions options;
        options.unlock_reply = c.build;
        // A model per case starts from erased flash, so no result depends on an earlier erase or
        // write.
        ControllerModel model(options);
        EXPECT_EQ(send(model, lineBytes(c.sent)), std::vector<Bytes>{lineBytes(c.answered)})
            << c.sent << " to build " << static_cast<int>(c.build);
    }
}

TEST(SimModel, ResetIsAnsweredWithItsHeaderWhereTheBuildDoesSo) {
    const Bytes reset = header(command::kRestart, 0, false, 0);
    const std::tuple<BootloaderBuild, bool, bool> cases[] = {
        {BootloaderBuild::Newer, false, false},
        {BootloaderBuild::Newer, true, true},
        {BootloaderBuild::CodeGenerator2018, false, true},
    };
    for (const auto& [build, answers_reset, answered] : cases) {
        ControllerOptions options;
        options.build = build;
        options.answers_reset = answers_reset;
        ControllerModel model(options);
        // The answer to a reset is the bare header with no status byte, unlike the other
        // acknowledgements. The 2018 build gives it even with answers_reset off.
        EXPECT_EQ(send(model, reset), answered ? std::vector<Bytes>{reset} : std::vector<Bytes>{})
            << static_cast<int>(build) << " " << answers_reset;
        // The restart is counted whether or not it was answered.
        EXPECT_EQ(model.restarts(), 1u);
    }
}

TEST(SimModel, ChecksumAddsLittleEndianWordsAndAnOddCountTakesTheNextByte) {
    ControllerModel model({});
    send(model, withData(header(command::kWriteFlash, 3, true, 0x2000), {0x01, 0x02, 0x03}));
    send(model, withData(header(command::kWriteFlash, 4, true, 0x3000), {0xFF, 0xFF, 0xFF, 0xFF}));
    // The sum follows the ten header bytes, low byte first. The shift binds tighter than the or,
    // so no parentheses are needed.
    const auto sumOf = [&](ControllerModel& m, std::uint16_t count, std::uint32_t address) {
        const Bytes reply = send(m, header(command::kChecksum, count, false, address))[0];
        return reply[10] | reply[11] << 8;
    };
    // 0x0201 + 0xFF03: the erased byte after the block is the last word's high byte.
    EXPECT_EQ(sumOf(model, 3, 0x2000), 0x0104);
    // Sums keep 16 bits: 0xFFFF + 0xFFFF is 0x1FFFE, and the carry is dropped. The same happens
    // above, where 0x10104 becomes 0x0104.
    EXPECT_EQ(sumOf(model, 4, 0x3000), 0xFFFE);
    EXPECT_EQ(sumOf(model, 1, 0x7FFF), 0xFFFF) << "past the end reads as erased";

    ControllerOptions lenient;
    lenient.odd_checksum_low_byte = true;
    ControllerModel old_formula(lenient);
    send(old_formula, withData(header(command::kWriteFlash, 3, true, 0x2000), {0x01, 0x02, 0x03}));
    // With this option the last odd byte is added alone, without the byte after it: 0x0201 +
    // 0x0003 is 0x0204.
    EXPECT_EQ(sumOf(old_formula, 3, 0x2000), 0x0204);
}

TEST(SimModel, FlashIsErasedInRowsAndAWriteOnlyClearsBits) {
    ControllerOptions options;
    options.device_id = {0x0A, 0x56};  // 64 KiB, so 0x8000 exists
    options.write_anywhere = true;     // to put a byte into the bootloader's area
    ControllerModel model(options);
    // These addresses lie just outside and just inside both ends of the range erased below, so an
    // erase that is off by one row at either end shows up.
    for (std::uint32_t address : {0x0FFFu, 0x1000u, 0x7FFFu, 0x8000u}) {
        send(model, withData(header(command::kWriteFlash, 1, true, address), {0x0F}));
    }
    // Programming can only turn ones into zeros, so 0x0F followed by 0xF3 leaves 0x0F & 0xF3,
    // which is 0x03.
    send(model, withData(header(command::kWriteFlash, 1, true, 0x1000), {0xF3}));
    EXPECT_EQ(model.flash()[0x1000], 0x03) << "unerased flash keeps the AND";

    // The count of an erase is in rows of 64 bytes: 0x01C0 is 448 rows, or 0x7000 bytes, which
    // covers 0x1000 to 0x7FFF.
    const Bytes erase = header(command::kEraseFlash, 0x01C0, true, 0x1000);
    EXPECT_EQ(send(model, erase),
              std::vector<Bytes>{
                  withStatus(header(command::kEraseFlash, 0x01C0, false, 0x1000), kStatusDone)})
        << "the keys are wiped once used";
    EXPECT_EQ(model.flash()[0x0FFF], 0x0F);
    EXPECT_EQ(model.flash()[0x1000], kErased);
    EXPECT_EQ(model.flash()[0x7FFF], kErased);
    EXPECT_EQ(model.flash()[0x8000], 0x0F);

    // With this option a write replaces the byte instead of clearing bits in it, so the same two
    // writes end at 0xF3.
    options.overwrite_flash = true;
    ControllerModel lenient(options);
    send(lenient, withData(header(command::kWriteFlash, 1, true, 0x1000), {0x0F}));
    send(lenient, withData(header(command::kWriteFlash, 1, true, 0x1000), {0xF3}));
    EXPECT_EQ(lenient.flash()[0x1000], 0xF3);
}

TEST(SimModel, ProgramMemorySizeFollowsTheDeviceId) {
    struct Case {
        std::array<std::uint8_t, 2> device_id;
        std::optional<std::uint32_t> told;
        std::size_t size;
    };
    // An id the model does not know, here 0x12 0x34, gets 32 KiB. A size given in the options wins
    // over the one that follows from the id.
    for (const Case& c : {Case{{0x0A, 0x55}, {}, 0x8000}, Case{{0x0A, 0x56}, {}, 0x10000},
                          Case{{0x12, 0x34}, {}, 0x8000}, Case{{0x0A, 0x55}, 0x4000, 0x4000}}) {
        ControllerOptions options;
        options.device_id = c.device_id;
        options.flash_size = c.told;
        ControllerModel model(options);
        EXPECT_EQ(model.flash().size(), c.size);
    }
}

TEST(SimModel, ReadInfoIsLaidOutAsTheBootloaderTellsItself) {
    struct Case {
        const char* what;
        std::uint16_t max_packet;
        Bytes payload;  // reply bytes 10-25
        BootloaderBuild build = BootloaderBuild::Newer;
    };
    // In the payload, bytes 2 and 3 are the packet length, low byte first, so 138 is 0x8A 0x00.
    // Bytes 6 and 7 are the device id and the last four the user id. The 2018 build differs in the
    // first two bytes.
    const Case cases[] = {
        {"the Lumo Controller",
         256,
         {0x01, 0x02, 0x00, 0x01, 0, 0, 0x0A, 0x55, 0, 0, 64, 64, 0xC0, 0xFF, 0xEE, 0x11}},
        {"a smaller buffer",
         138,
         {0x01, 0x02, 0x8A, 0x00, 0, 0, 0x0A, 0x55, 0, 0, 64, 64, 0xC0, 0xFF, 0xEE, 0x11}},
        {"nothing told",
         0,
         {0x01, 0x02, 0x00, 0x00, 0, 0, 0x0A, 0x55, 0, 0, 64, 64, 0xC0, 0xFF, 0xEE, 0x11}},
        // 256 told, whatever its receive buffer holds.
        {"the 2018 code generator's build",
         256,
         {0x19, 0x00, 0x00, 0x01, 0, 0, 0x0A, 0x55, 0, 0, 64, 64, 0xC0, 0xFF, 0xEE, 0x11},
         BootloaderBuild::CodeGenerator2018},
    };
    for (const Case& c : cases) {
        ControllerOptions options;
        options.build = c.build;
        options.max_packet = c.max_packet;
        // Four different bytes make a swapped or shifted user id visible.
        options.user_id = {0xC0, 0xFF, 0xEE, 0x11};
        ControllerModel model(options);
        const auto replies = send(model, kReadInfo);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0], withData(kReadInfo, c.payload)) << c.what;
    }
}

TEST(SimModel, PacketsLongerThanToldAreRefused) {
    struct Case {
        std::uint16_t max_packet;
        std::uint16_t count;
        std::uint8_t status;
    };
    // The told length counts the 10-byte header; 0 tells nothing and takes any frame.
    const Case cases[] = {
        {256, 245, kStatusDone}, {138, 128, kStatusDone},  {138, 129, kStatusRefused},
        {74, 64, kStatusDone},   {74, 65, kStatusRefused}, {0, 245, kStatusDone},
    };
    for (const Case& c : cases) {
        ControllerOptions options;
        options.max_packet = c.max_packet;
        ControllerModel model(options);
        // Flash and EEPROM writes share the limit, so both are sent to the same model with the
        // same count.
        for (const auto& [code, address] : {std::pair{command::kWriteFlash, 0x1000u},
                                            std::pair{command::kWriteEeprom, 0xF00000u}}) {
            const Bytes frame = header(code, c.count, true, address);
            // The filler 0x5A is not the sync byte, so data left over from a refused frame cannot
            // be taken for the start of another one.
            const auto replies = send(model, withData(frame, Bytes(c.count, 0x5A)));
            ASSERT_EQ(replies.size(), 1u);
            EXPECT_EQ(replies[0], withStatus(frame, c.status))
                << c.max_packet << " told, " << c.count << " data bytes to " << address;
        }
    }
}

TEST(SimModel, RefusesWhatLiesOutsideItsMemoryOrLacksTheUnlock) {
    ControllerModel model({});
    // The addresses sit right at the borders. Two bytes at 0x7FFF or two rows at 0x7FC0 begin
    // inside flash and end past it; 0x0FFE and 0x0FC0 lie below 0x1000, which this build protects.
    // A missing unlock, an overlong packet and a checksum range past the end get the general
    // refusal instead of the address status.
    const std::vector<std::pair<Bytes, std::uint8_t>> refused = {
        {withData(header(command::kWriteFlash, 2, true, 0x7FFF), {1, 2}), kStatusAddressRefused},
        {withData(header(command::kWriteFlash, 2, true, 0x0FFE), {1, 2}), kStatusAddressRefused},
        {header(command::kEraseFlash, 1, true, 0x0FC0), kStatusAddressRefused},
        {header(command::kEraseFlash, 2, true, 0x7FC0), kStatusAddressRefused},
        {withData(header(command::kWriteFlash, 2, false, 0x1000), {1, 2}), kStatusRefused},
        {withData(header(command::kWriteFlash, 247, true, 0x1000), Bytes(247, 0)),
         kStatusRefused},  // longer than the 256 bytes it tells in ReadInfo
        {header(command::kEraseFlash, 0x01C0, false, 0x1000), kStatusRefused},
        {withData(header(command::kWriteEeprom, 2, true, 0x001000), {1, 2}), kStatusAddressRefused},
        {withData(header(command::kWriteEeprom, 2, true, 0xF10000), {1, 2}), kStatusAddressRefused},
        {header(command::kReadEeprom, 12, false, 0xF10010), kStatusAddressRefused},
        {header(command::kChecksum, 0x20, false, 0x7FF0), kStatusRefused},
    };
    for (const auto& [frame, status] : refused) {
        const auto replies = send(model, frame);
        ASSERT_EQ(replies.size(), 1u);
        // A refusal echoes the ten header bytes as sent, unlock bytes included, and none of the
        // data.
        EXPECT_EQ(replies[0], withStatus(Bytes(frame.begin(), frame.begin() + 10), status));
    }
    // Comparing with an untouched model also catches a frame that was refused but partly carried
    // out.
    EXPECT_EQ(imageOf(model), imageOf(ControllerModel({}))) << "nothing changed";
}

TEST(SimModel, AnEepromAddressPastTheEndWrapsInsideIt) {
    ControllerModel model({});
    // Only the low eight bits pick the cell: 0x1FF lands in cell 0xFF, and the next two bytes wrap
    // to cells 0 and 1. The read below starts at 0xF000FF and crosses the same edge.
    const Bytes write = header(command::kWriteEeprom, 3, true, 0xF001FF);
    EXPECT_EQ(send(model, withData(write, {1, 2, 3})),
              std::vector<Bytes>{withStatus(write, kStatusDone)});
    EXPECT_EQ(model.eeprom()[0xFF], 1);
    EXPECT_EQ(model.eeprom()[0x00], 2);
    EXPECT_EQ(model.eeprom()[0x01], 3);
    const Bytes read = header(command::kReadEeprom, 2, false, 0xF000FF);
    EXPECT_EQ(send(model, read), std::vector<Bytes>{withData(read, {1, 2})});
}

TEST(SimModel, WritesTakeTheirWriteTime) {
    ControllerModel model({});
    const Bytes flash = withData(header(command::kWriteFlash, 1, true, 0x1000), {0x42});
    const Bytes eeprom =
        withData(header(command::kWriteEeprom, 12, true, 0xF00010), Bytes(12, 0x01));
    const Bytes all = withData(withData(flash, eeprom), kReadInfo);
    // The model is called directly because send() passes on only the reply bytes and drops the
    // delay.
    const auto exchanges = model.receive(all.data(), all.size(), 0);
    ASSERT_EQ(exchanges.size(), 3u);
    EXPECT_EQ(exchanges[0].response.delay_ms, 2u);
    // Twelve bytes at 4 ms each make 48 ms. The delay is reported per exchange, so the ReadInfo
    // behind the writes has none of its own.
    EXPECT_EQ(exchanges[1].response.delay_ms, 48u) << "4 ms a byte";
    EXPECT_EQ(exchanges[2].response.delay_ms, 0u);
}

TEST(SimModel, UnknownCommandsGetTheHeaderAndStatusFF) {
    ControllerModel model({});
    const Bytes unknown = header(0x07, 0, false, 0);
    EXPECT_EQ(send(model, unknown), std::vector<Bytes>{withStatus(unknown, 0xFF)});
}

TEST(SimModel, SkipsGarbageUntilTheNextSyncByte) {
    ControllerModel model({});
    // The garbage must hold no 0x55: that byte would begin a frame and swallow part of the
    // ReadInfo behind it.
    const auto replies = send(model, withData({0x00, 0x13, 0xAA, 0xFF}, kReadInfo));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].size(), 26u);
    // An oversized data count is refused at once.
    const Bytes huge = header(command::kWriteFlash, 0x0400, true, 0x1000);
    // Only the header is sent here, so the refusal has to come from the count of 1024 alone,
    // without waiting for data.
    EXPECT_EQ(send(model, huge), std::vector<Bytes>{withStatus(huge, kStatusRefused)});
}

TEST(SimModel, RestartIgnoresInputForAWhileAndKeepsMemory) {
    ControllerOptions options;
    options.restart_ms = 150;
    ControllerModel model(options);
    send(model, withData(header(command::kWriteFlash, 1, true, 0x1000), {0x42}));
    EXPECT_TRUE(send(model, header(command::kRestart, 0, false, 0), 1000).empty());
    // The restart at 1000 lasts 150 ms, so 1149 is the last silent millisecond. Input in that time
    // is dropped and not queued: the next call gets one reply, not two.
    EXPECT_TRUE(send(model, kReadInfo, 1149).empty());
    EXPECT_EQ(send(model, kReadInfo, 1150).size(), 1u);
    EXPECT_EQ(model.flash()[0x1000], 0x42);
    EXPECT_EQ(model.settings()[0], 5);
    EXPECT_EQ(model.restarts(), 1u);
}

TEST(SimModel, FaultsChangeTheReplies) {
    struct Case {
        const char* what;
        // A pointer to member lets each row name the one switch it turns on; the loop applies it
        // to fresh options.
        bool Faults::*fault;
        Bytes command;
        std::function<void(const std::vector<Bytes>&)> check;
    };
    // Twelve nines differ from the default block, so if the refused write were stored, the check
    // of byte 1 after each case would find 9 instead of 2.
    const Bytes settings_write =
        withData(header(command::kWriteEeprom, 12, true, 0xF00010), Bytes(12, 9));
    const Case cases[] = {
        {"silent", &Faults::silent, kReadInfo, [](const auto& r) { EXPECT_TRUE(r.empty()); }},
        {"wrong ReadInfo header", &Faults::wrong_info_header, kReadInfo,
         [](const auto& r) { EXPECT_NE(Bytes(r[0].begin(), r[0].begin() + 10), kReadInfo); }},
        {"no ReadEPROM reply", &Faults::no_eeprom_reply, kReadSettings,
         [](const auto& r) { EXPECT_TRUE(r.empty()); }},
        {"wrong ReadEPROM header", &Faults::wrong_eeprom_header, kReadSettings,
         [](const auto& r) {
             // The length stays right, 10 header bytes and 12 of data; only the header is wrong.
             // ASSERT leaves just this lambda, and the loop goes on with its next check.
             ASSERT_EQ(r[0].size(), 22u);
             EXPECT_NE(Bytes(r[0].begin(), r[0].begin() + 10), kReadSettings);
         }},
        {"refused settings write", &Faults::refuse_eeprom_writes, settings_write,
         [](const auto& r) { EXPECT_EQ(r[0].back(), kStatusRefused); }},
        {"wrong checksum", &Faults::wrong_checksum, header(command::kChecksum, 2, false, 0x1000),
         // Erased memory sums to 0xFFFF; one more wraps to 0.
         [](const auto& r) {
             EXPECT_EQ((Bytes{r[0][10], r[0][11]}), (Bytes{0x00, 0x00}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerOptions options;
        options.faults.*(c.fault) = true;
        ControllerModel model(options);
        c.check(send(model, c.command));
        EXPECT_EQ(model.settings()[1], 2) << "settings unchanged";
    }
}

TEST(SimModel, RefusesAFlashWriteOverTheChosenAddress) {
    ControllerOptions options;
    // The fault hits any write whose range covers this address, wherever the write begins. Two
    // bytes at 0x1010 reach 0x1011 and are refused whole, while single bytes on either side of it
    // are accepted.
    options.faults.refuse_flash_at = 0x1011;
    ControllerModel model(options);
    const Bytes over = header(command::kWriteFlash, 2, true, 0x1010);
    const Bytes before = header(command::kWriteFlash, 1, true, 0x1010);
    const Bytes after = header(command::kWriteFlash, 1, true, 0x1012);
    EXPECT_EQ(send(model, withData(over, {1, 2})),
              std::vector<Bytes>{withStatus(over, kStatusRefused)});
    EXPECT_EQ(model.flash()[0x1010], kErased) << "nothing of it written";
    EXPECT_EQ(send(model, withData(before, {1})),
              std::vector<Bytes>{withStatus(before, kStatusDone)});
    EXPECT_EQ(send(model, withData(after, {3})),
              std::vector<Bytes>{withStatus(after, kStatusDone)});
}

TEST(SimModel, AnswersTheChosenPacketOneFrameLate) {
    ControllerOptions options;
    options.faults.late_reply_to_packet = 2;
    ControllerModel model(options);
    const Bytes first = header(command::kWriteFlash, 1, true, 0x1000);
    const Bytes second = header(command::kWriteFlash, 1, true, 0x1001);
    const Bytes query = header(command::kChecksum, 2, false, 0x1000);
    EXPECT_EQ(send(model, withData(first, {1})),
              std::vector<Bytes>{withStatus(first, kStatusDone)});
    // The second packet is carried out at once; only its reply is held back.
    EXPECT_TRUE(send(model, withData(second, {2})).empty());
    // Both replies arrive joined in one exchange, so the result has one element. The sum bytes
    // 0x01 0x02 also prove that the late packet had been written before the query.
    EXPECT_EQ(send(model, query), std::vector<Bytes>{withData(withStatus(second, kStatusDone),
                                                              withData(query, {0x01, 0x02}))})
        << "the late reply first, then the query's";
}

TEST(SimModel, GoesSilentAfterTheGivenNumberOfPackets) {
    ControllerOptions options;
    options.faults.silent_after_packets = 2;
    ControllerModel model(options);
    // Writing 0 to the same cell again changes nothing, so one frame can serve for all three
    // packets.
    const Bytes packet = withData(header(command::kWriteFlash, 1, true, 0x1000), {0});
    EXPECT_EQ(send(model, packet).size(), 1u);
    EXPECT_EQ(send(model, packet).size(), 1u);
    EXPECT_TRUE(send(model, packet).empty());
    // The silence covers every later command, not only data packets.
    EXPECT_TRUE(send(model, kReadInfo).empty());
}

TEST(SimModel, ALineLosesTheFramesAndRepliesItIsToldTo) {
    using Kind = LineLoss::Kind;
    ControllerOptions options;
    // Each entry names a kind, a command and which frame of that command it hits, counted from 1.
    // The fourth value is the number of frames behind it that are lost too: here the second flash
    // write goes, and one more frame with it.
    options.faults.line_losses = {{Kind::FrameLost, command::kWriteFlash, 2, 1},
                                  {Kind::ReplyLost, command::kWriteFlash, 4},
                                  {Kind::NoiseBeforeReply, command::kChecksum, 3}};
    ControllerModel model(options);
    auto packet = [](std::uint32_t address) {
        return withData(header(command::kWriteFlash, 1, true, address), {0x00});
    };
    const Bytes query = header(command::kChecksum, 1, false, 0x1000);
    EXPECT_EQ(send(model, packet(0x1000)).size(), 1u);
    // The second packet and the frame behind it never arrive: nothing written.
    EXPECT_TRUE(send(model, packet(0x1001)).empty());
    // This query is lost but still counts as the first checksum frame, which is why the noise
    // meets the query after the next one.
    EXPECT_TRUE(send(model, query).empty());
    EXPECT_EQ(model.flash()[0x1001], kErased);
    EXPECT_EQ(send(model, packet(0x1002)).size(), 1u);
    // The fourth is written, its reply lost.
    EXPECT_TRUE(send(model, packet(0x1003)).empty());
    EXPECT_EQ(model.flash()[0x1003], 0x00);
    // The third checksum query's reply comes after stray bytes.
    EXPECT_EQ(send(model, query).size(), 1u);
    const std::vector<Bytes> noisy = send(model, query);
    // The stray bytes are put in front of the reply in the same exchange, so one element holds
    // both.
    ASSERT_EQ(noisy.size(), 1u);
    EXPECT_EQ(Bytes(noisy[0].begin(), noisy[0].begin() + 3),
              Bytes(kLineNoise.begin(), kLineNoise.end()));
    // Seven frames were sent, four writes and three queries. The second write and the first query
    // never arrived, which leaves five; the fourth write counts although its reply was lost.
    EXPECT_EQ(model.framesReceived(), 5u) << "lost frames leave no trace";
}

ControllerOptions build2018() {
    ControllerOptions options;
    options.build = BootloaderBuild::CodeGenerator2018;
    return options;
}

TEST(SimModel, The2018BuildTakesAFrameLongerThanItsBufferAsAnOverrun) {
    struct Case {
        std::uint8_t code;
        std::uint16_t count;
        std::uint32_t address;
        BootloaderBuild build;
        const char* overrun;  // its description, or empty for none
    };
    // The limit lies between 64 and 65 data bytes: 64 and nine more bytes fill the 73, so one of
    // the ten header bytes does not count. The last row sends the long frame to the newer build,
    // which records no overrun.
    const Case cases[] = {
        {command::kWriteFlash, 64, 0x1000, BootloaderBuild::CodeGenerator2018, ""},
        {command::kWriteFlash, 65, 0x1000, BootloaderBuild::CodeGenerator2018,
         "WriteFlash of 65 data bytes at 0x001000 (frame 2, data packet 1) ran past the "
         "73-byte receive buffer"},
        {command::kWriteFlash, 192, 0x1018, BootloaderBuild::CodeGenerator2018,
         "WriteFlash of 192 data bytes at 0x001018 (frame 2, data packet 1) ran past the "
         "73-byte receive buffer"},
        {command::kWriteEeprom, 65, 0xF00000, BootloaderBuild::CodeGenerator2018,
         "WriteEEData of 65 data bytes at 0xF00000 (frame 2, data packet 1) ran past the "
         "73-byte receive buffer"},
        {command::kWriteFlash, 192, 0x1018, BootloaderBuild::Newer, ""},
    };
    for (const Case& c : cases) {
        ControllerOptions options;
        options.build = c.build;
        ControllerModel model(options);
        // This frame comes first so that the write is frame 2 but data packet 1, which shows that
        // the two numbers in the description are counted separately.
        send(model, kReadInfo);
        const Bytes frame = header(c.code, c.count, true, c.address);
        // Carried out as if it had fit: what the real one does next is undefined.
        EXPECT_EQ(send(model, withData(frame, Bytes(c.count, 0x00))),
                  std::vector<Bytes>{withStatus(frame, kStatusDone)});
        std::vector<std::string> told;
        for (const Overrun& overrun : model.overruns()) {
            told.push_back(describe(overrun));
        }
        // Comparing whole lists also fails when one frame is recorded as more than one overrun.
        EXPECT_EQ(told, c.overrun[0] == '\0' ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.overrun})
            << c.count << " bytes to " << c.address;
    }
}

// ReadFlash gives the bytes asked for, a read-protected part zeros; a build
// that counts a read's length in 8 bits never ends one of 256 bytes or more
// and answers nothing after it.
TEST(SimModel, ReadFlashAnswersAsEachBuildAndPartDoes) {
    struct Case {
        const char* what;
        ControllerOptions options;
        Bytes read;
        Bytes answered;  // with the reply of a ReadInfo sent next, when it came
        bool answers_next;
    };
    ControllerOptions is_protected;
    is_protected.read_protected = true;
    ControllerOptions without;
    without.faults.no_flash_read_reply = true;
    const Bytes four = header(command::kReadFlash, 4, false, 0x1000);
    const Bytes longest = header(command::kReadFlash, 255, false, 0x1000);
    const Bytes too_long = header(command::kReadFlash, 256, false, 0x1000);
    const Bytes eeprom_too_long = header(command::kReadEeprom, 256, false, 0xF00000);
    const Bytes past_end = header(command::kReadFlash, 4, false, 0x7FFE);
    // The two bytes written before the read come first; the resize below fills the rest of the 255
    // with the erased value.
    Bytes longest_answer = withData(longest, {0x42, 0x43});
    longest_answer.resize(10 + 255, kErased);
    // A length of 256 is 0 in eight bits. For that case the expected answer is the bare header and
    // nothing for the next frame, while 255 still works.
    const Case cases[] = {
        {"the bytes held", {}, four, withData(four, {0x42, 0x43, 0xFF, 0xFF}), true},
        {"read-protected", is_protected, four, withData(four, {0, 0, 0, 0}), true},
        {"no reply", without, four, {}, true},
        {"past the end of flash", {}, past_end, withStatus(past_end, kStatusAddressRefused), true},
        {"255 bytes on the 2018 build", build2018(), longest, longest_answer, true},
        {"256 bytes on the 2018 build", build2018(), too_long, too_long, false},
        {"256 EEPROM bytes on the 2018 build", build2018(), eeprom_too_long, eeprom_too_long,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerModel model(c.options);
        send(model, withData(header(command::kWriteFlash, 2, true, 0x1000), {0x42, 0x43}));
        // The ReadInfo goes into the same stream, so a read that never ends shows up as a missing
        // second reply.
        const auto replies = send(model, withData(c.read, kReadInfo));
        const std::size_t read_replies = c.answered.empty() ? 0 : 1;
        ASSERT_EQ(replies.size(), read_replies + (c.answers_next ? 1 : 0));
        if (read_replies > 0) {
            EXPECT_EQ(replies[0], c.answered);
        }
        if (c.answers_next) {
            EXPECT_EQ(replies.back().size(), kInfoReplySize) << "ReadInfo answered next";
        }
    }
    ControllerModel newer({});
    // Ten header bytes and all 256 data bytes come back.
    EXPECT_EQ(send(newer, too_long)[0].size(), 10u + 256) << "a newer build ends any read";
}

TEST(SimModel, The2018BuildCommitsTheLatchOneByteEarlyAcrossABlock) {
    struct Case {
        const char* what;
        std::uint32_t address;
        std::uint16_t count;
        std::map<std::uint32_t, std::uint8_t>
            sent;  // bytes sent at these addresses; 0x5A elsewhere
        std::map<std::uint32_t, std::uint8_t> held;  // cells not holding what was sent there
        std::uint8_t status = kStatusDone;
        BootloaderBuild build = BootloaderBuild::CodeGenerator2018;
    };
    // When a write crosses a 64-byte block, the block's last byte is not stored there but stays in
    // the latch and is ANDed into the last byte of the block where the write ends. Over 0x1018 to
    // 0x10D7 three such bytes gather: 0xFE & 0xFD & 0xFB is 0xF8, found at 0x10FF, and their own
    // cells stay erased. A write that stops exactly at a block's end loses nothing.
    const Case cases[] = {
        {"within one block", 0x1010, 32, {}, {}},
        {"one whole block", 0x1000, 64, {{0x103F, 0x0F}}, {}},
        {"from inside a block to its end", 0x1018, 40, {{0x103F, 0x0F}}, {}},
        {"two whole blocks: the first's last byte ANDed into the second's",
         0x1000,
         128,
         {{0x103F, 0xF3}, {0x107F, 0x3F}},
         {{0x103F, kErased}, {0x107F, 0x33}}},
        {"ending before the next block's last byte: that byte takes the one held",
         0x1020,
         40,
         {{0x103F, 0xF3}},
         {{0x103F, kErased}, {0x107F, 0xF3}}},
        {"192 bytes over three boundaries: every block's last byte ANDed into the end one",
         0x1018,
         192,
         {{0x103F, 0xFE}, {0x107F, 0xFD}, {0x10BF, 0xFB}},
         {{0x103F, kErased}, {0x107F, kErased}, {0x10BF, kErased}, {0x10FF, 0xF8}}},
        {"into the bootloader's area, which it does not keep",
         0x0FF0,
         32,
         {{0x0FFF, 0x3C}},
         {{0x0FFF, kErased}, {0x103F, 0x3C}}},
        {"past the end of flash: the latch's last byte is never written",
         0x7FF0,
         32,
         {{0x7FFF, 0x00}},
         {{0x7FFF, kErased}},
         kStatusAddressRefused},
        {"past the end across a block",
         0x7FB0,
         96,
         {{0x7FBF, 0x00}, {0x7FFF, 0x00}},
         {{0x7FBF, kErased}, {0x7FFF, kErased}},
         kStatusAddressRefused},
        {"the newer build writes every byte where it is sent",
         0x1018,
         192,
         {{0x103F, 0xFE}, {0x107F, 0xFD}, {0x10BF, 0xFB}},
         {},
         kStatusDone,
         BootloaderBuild::Newer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerOptions options;
        options.build = c.build;
        ControllerModel model(options);
        // The filler 0x5A differs from erased flash, so a cell that was skipped can be told from
        // one that was written.
        Bytes data(c.count, 0x5A);
        for (const auto& [address, byte] : c.sent) {
            data[address - c.address] = byte;
        }
        const Bytes frame = header(command::kWriteFlash, c.count, true, c.address);
        EXPECT_EQ(send(model, withData(frame, data)),
                  std::vector<Bytes>{withStatus(frame, c.status)});
        // The whole flash is compared, not just the range sent, because a displaced byte can land
        // beyond it: a write ending at 0x1047 changes 0x107F. Bytes sent past the end of flash
        // have no cell and are not looked at.
        for (std::uint32_t at = 0; at < model.flash().size(); ++at) {
            const auto held = c.held.find(at);
            // The first test must come first: the addresses are unsigned, so for a lower cell the
            // subtraction would wrap to a huge number.
            const bool sent_here = at >= c.address && at - c.address < c.count;
            const std::uint8_t expected = held != c.held.end() ? held->second
                                          : sent_here          ? data[at - c.address]
                                                               : kErased;
            // ASSERT stops at the first wrong cell; a shifted write could otherwise report
            // thousands.
            ASSERT_EQ(model.flash()[at], expected) << "at " << std::hex << at;
        }
    }
}

TEST(SimModel, The2018BuildWritesAndErasesBelow0x1000AndRefusesWhatStartsPastTheEnd) {
    ControllerModel model(build2018());
    // Address 0 lies in the area the newer build refuses. This build accepts the write there, and
    // the erase that follows.
    const Bytes low = header(command::kWriteFlash, 2, true, 0x0000);
    EXPECT_EQ(send(model, withData(low, {0x12, 0x34})),
              std::vector<Bytes>{withStatus(low, kStatusDone)});
    EXPECT_EQ(model.flash()[0x0001], 0x34) << "the bootloader overwritten";
    const Bytes erase = header(command::kEraseFlash, 1, true, 0x0000);
    EXPECT_EQ(send(model, erase),
              std::vector<Bytes>{
                  withStatus(header(command::kEraseFlash, 1, false, 0x0000), kStatusDone)});
    EXPECT_EQ(model.flash()[0x0001], kErased);

    const Bytes past = header(command::kWriteFlash, 2, true, 0x8000);
    EXPECT_EQ(send(model, withData(past, {1, 2})),
              std::vector<Bytes>{withStatus(past, kStatusAddressRefused)});
    // The first of the two rows is the last one in flash and the second begins at 0x8000, so the
    // erase is refused because of where it ends.
    const Bytes erase_past = header(command::kEraseFlash, 2, true, 0x7FC0);
    EXPECT_EQ(send(model, erase_past),
              std::vector<Bytes>{withStatus(erase_past, kStatusAddressRefused)});
    EXPECT_TRUE(model.overruns().empty());
}

TEST(SimModel, RandomBytesNeverBreakIt) {
    ControllerModel model({});
    // The fixed seed makes every run send the same bytes, so a failure can be repeated.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes noise(200000);
    for (auto& b : noise) {
        // Plenty of sync bytes and command codes, so many frames form.
        const int r = byte(random);
        // About one byte in six becomes a sync byte and as many a code from 0 to 9. For example 30
        // gives 0x55, 57 gives 7 and 200 stays 200.
        b = static_cast<std::uint8_t>(r < 40 ? 0x55 : r < 80 ? r % 10 : r);
    }
    send(model, noise);
    EXPECT_EQ(model.flash().size(), 0x8000u);
    // Enough non-sync bytes end whatever frame the noise began; then it answers again.
    send(model, Bytes(300, 0x00), 10000);
    // The later times matter because the noise can hold a restart, after which input is ignored
    // for a while.
    EXPECT_EQ(send(model, kReadInfo, 20000).size(), 1u);
}

TEST(SimModel, DumpReadsBackAsTheSameMemory) {
    ControllerModel model({});
    send(model, withData(header(command::kWriteFlash, 20, true, 0x1000), Bytes(20, 0x11)));
    // The 0xFF in front leaves its cell looking erased, which tests that the dump can begin a run
    // of bytes at 0x2002 instead of at the address written.
    send(model, withData(header(command::kWriteFlash, 3, true, 0x2001), {0xFF, 0x00, 0x01}));
    std::stringstream dump;
    writeDump(dump, imageOf(model));
    MemoryImage back;
    ASSERT_TRUE(readDump(dump, back));
    EXPECT_EQ(back, imageOf(model));
    // Twenty bytes of 0x11 and the two after the 0xFF make 22.
    EXPECT_EQ(back.flash.size(), 22u);  // the 0xFF byte counts as erased
    // EEPROM cells are keyed by their full address, 0xF00010 and not 0x10; 5 is the first byte of
    // the default settings.
    EXPECT_EQ(back.eeprom.at(0xF00010), 5);

    // An address that is not hexadecimal makes the reader return false.
    std::istringstream bad("flash zz 0102\n");
    EXPECT_FALSE(readDump(bad, back));
}

}  // namespace
}  // namespace lumo::sim
