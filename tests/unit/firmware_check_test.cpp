// Whether the controller holds a file, asked of the simulated controller's
// model on a scripted line: the program read back, or only its sums where
// the controller does not give its bytes.
#include <gtest/gtest.h>

#include <functional>

#include "device/frames.h"
#include "fakes/model_line.h"
#include "sim/controller_model.h"
#include "support/device_fixture.h"
#include "update/firmware_check.h"

namespace lumo::test {
namespace {

using Steps = std::vector<UploadStep>;

// The data is taken by value and moved into the step, so a caller can hand over a literal list or
// the result of counting. The last field is 1 for each step made here; the tests vary address and
// data alone.
UploadStep packet(std::uint32_t address, std::vector<std::uint8_t> data) {
    return {UploadStep::Kind::Packet, address, std::move(data), 1};
}

// Each byte is one more than the byte before, wrapping past 0xFF. The two program blocks get 0x10
// to 0x4F and 0x80 to 0x87, so no two of their bytes are equal and a swap within them is a real
// difference.
std::vector<std::uint8_t> counting(std::size_t count, std::uint8_t first) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// A file of two program blocks, EEPROM bytes before the settings block, the
// settings block and the byte just after it.
Steps theFile() {
    // 64 bytes from 0x1000 end at 0x103F, so the second block follows without a gap. The twelve
    // settings bytes run from 0xF00010 to 0xF0001B, which puts the last packet right behind them.
    // The five steps are the five blocks the tests count.
    return {packet(0x1000, counting(64, 0x10)), packet(0x1040, counting(8, 0x80)),
            packet(0xF00000, {1, 2, 3, 4}),
            packet(0xF00010, {5, 2, 3, 0x21, 25, 0x11, 0x22, 0, 0, 0, 0, 0x33}),
            packet(0xF0001C, {0x5A})};
}

// The byte of the file's steps at `address`.
std::uint8_t& byteAt(Steps& steps, std::uint32_t address) {
    // Returns a reference into the step, so assigning to the result changes what the controller
    // will hold.
    for (UploadStep& step : steps) {
        // The first comparison must come first: the addresses are unsigned, and the subtraction
        // would wrap for an address below the step. 0x1045 is 69 past the first step, which has 64
        // bytes, and so is found at index 5 of the second.
        if (address >= step.address && address - step.address < step.data.size()) {
            return step.data[address - step.address];
        }
    }
    // A wrong address in a test ends it here instead of leaving the steps unchanged and the
    // comparison meaningless.
    throw std::out_of_range("no step holds the address");
}

// A word is two bytes here, swapped one at a time. Swapping 0x1010 and 0x1012 turns 20 21 22 23
// into 22 23 20 21: other bytes in place, yet the same sum of words, which is what tells reading
// back from comparing sums.
void swapWords(Steps& steps, std::uint32_t first, std::uint32_t second) {
    std::swap(byteAt(steps, first), byteAt(steps, second));
    std::swap(byteAt(steps, first + 1), byteAt(steps, second + 1));
}

// Each check builds a model, writes the held steps straight into it, then puts it behind the
// scripted port and asks checkFirmware about the file. Held and asked-for contents are separate
// arguments, so a test alters one and leaves the other. A test sets losses and read_flash_unknown
// before it calls check.
class FirmwareCheckTest : public ::testing::Test {
protected:
    // The model holds `held`, written as the upload would; the check asks
    // it about the file.
    FirmwareCheck check(const Steps& held, const sim::ControllerOptions& options = {},
                        const Steps& file = theFile()) {
        sim::ControllerModel model(options);
        for (const UploadStep& step : held) {
            // The address alone decides whether the step is written as EEPROM or as program.
            const bool eeprom = step.address >= kEepromStart;
            FlashPacket frame;
            frame.setFrame(writeDataCommand(step.address,
                                            static_cast<std::uint16_t>(step.data.size()), eeprom),
                           step.data.data(), step.data.size());
            // Only the first frame.length bytes are the packet. The reply is dropped, since these
            // writes merely prepare the model and do not pass through the port.
            modelReplies(model, Bytes(frame.frame.begin(), frame.frame.begin() + frame.length), 0);
        }
        // Set after the writes above, so that the held bytes go in undisturbed and the losses fall
        // on the check's own frames.
        model.faults().line_losses = losses;
        const auto from_model = answerFromModel(model, *rig.script, rig.clock);
        rig.script->responder = [&](const Bytes& frame) {
            if (read_flash_unknown && frame[1] == sim::command::kReadFlash) {
                // A bootloader without the command: its header and status FF.
                Bytes unknown(frame.begin(), frame.begin() + CommandData::kSize);
                unknown.push_back(0xFF);
                rig.script->arriveNow(unknown);
                // The reply was already put on the line above, so nothing more is given back for
                // it.
                return Bytes{};
            }
            return from_model(frame);
        };
        auto port = rig.openPort();
        return checkFirmware(*port, file);
    }

    DeviceRig rig;
    std::vector<sim::LineLoss> losses;
    // Makes the responder answer ReadFlash itself with an error status; the other commands still
    // reach the model.
    bool read_flash_unknown = false;
};

// ReadFlash gets no reply from this model, so the program can be compared by its sums alone.
sim::ControllerOptions withoutReadFlash() {
    sim::ControllerOptions options;
    options.faults.no_flash_read_reply = true;
    return options;
}

// Here ReadFlash is answered, but with zeros in place of the program, so the check has to tell
// this from a program that really differs.
sim::ControllerOptions readProtected() {
    sim::ControllerOptions options;
    options.read_protected = true;
    return options;
}

TEST_F(FirmwareCheckTest, TellsTheFirstByteHeldOtherwiseAndHowItCompared) {
    struct Case {
        const char* what;
        // Changes a copy of the file that goes into the controller; the file asked about stays as
        // theFile gives it.
        std::function<void(Steps&)> held_otherwise;
        sim::ControllerOptions options;
        std::size_t differing;
        std::uint32_t first;  // when differing
        SumsOnlyCause cause;
    };
    const auto none = [](Steps&) {};
    const auto swapped = [](Steps& s) { swapWords(s, 0x1010, 0x1012); };
    // Turns 0x35 at 0x1025 into 0x75. Read back, the exact address is told; by sums only the start
    // of its block, 0x1000, can be.
    const auto one_byte = [](Steps& s) { byteAt(s, 0x1025) ^= 0x40; };
    const Case cases[] = {
        {"the file", none, {}, 0, 0, SumsOnlyCause::None},
        {"two words swapped in a block", swapped, {}, 1, 0x1010, SumsOnlyCause::None},
        {"a byte inside a block", one_byte, {}, 1, 0x1025, SumsOnlyCause::None},
        {"two blocks, the first told",
         [](Steps& s) {
             // The higher address is changed first, so the expected 0x1003 comes from the order of
             // the blocks and not from the order of the changes.
             byteAt(s, 0x1045) = 0;
             byteAt(s, 0x1003) = 0;
         },
         {},
         2,
         0x1003,
         SumsOnlyCause::None},
        {"the settings' version byte",
         [](Steps& s) { byteAt(s, 0xF00010) = 6; },
         {},
         1,
         0xF00010,
         SumsOnlyCause::None},
        {"an EEPROM byte before the settings",
         [](Steps& s) { byteAt(s, 0xF00002) = 9; },
         {},
         1,
         0xF00002,
         SumsOnlyCause::None},
        {"the byte just after the settings",
         [](Steps& s) { byteAt(s, 0xF0001C) = 0x5B; },
         {},
         1,
         0xF0001C,
         SumsOnlyCause::None},
        {"the customer's fobs, clicks and speed limit",
         [](Steps& s) {
             // Bytes 1 to 4 of the settings block are the customer's: 2, 3, 0x21, 25 become 4, 1,
             // 0x14, 12 and no difference is counted. Byte 0, the version, does count.
             byteAt(s, 0xF00011) = 4;
             byteAt(s, 0xF00012) = 1;
             byteAt(s, 0xF00013) = 0x14;
             byteAt(s, 0xF00014) = 12;
         },
         {},
         0,
         0,
         SumsOnlyCause::None},
        {"the file, ReadFlash unanswered", none, withoutReadFlash(), 0, 0,
         SumsOnlyCause::NotReadBack},
        {"swapped words pass the sums", swapped, withoutReadFlash(), 0, 0,
         SumsOnlyCause::NotReadBack},
        {"a byte by the sums: the block told", one_byte, withoutReadFlash(), 1, 0x1000,
         SumsOnlyCause::NotReadBack},
        {"swapped words, read-protected", swapped, readProtected(), 0, 0,
         SumsOnlyCause::ReadAsZeros},
        {"a byte, read-protected: the block told", one_byte, readProtected(), 1, 0x1000,
         SumsOnlyCause::ReadAsZeros},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Steps held = theFile();
        c.held_otherwise(held);
        const FirmwareCheck found = check(held, c.options);
        EXPECT_TRUE(found.answered);
        // A difference does not end the check: the five blocks are compared even where the first
        // one differs.
        EXPECT_EQ(found.blocks, 5u);
        EXPECT_EQ(found.program_blocks, 2u);
        EXPECT_EQ(found.differing, c.differing);
        if (c.differing > 0) {
            EXPECT_EQ(found.first_difference, c.first);
        }
        EXPECT_EQ(found.sums_only_cause, c.cause);
        // The sums stand in for the two program blocks alone; the three EEPROM blocks are still
        // compared byte by byte.
        EXPECT_EQ(found.sums_only, c.cause == SumsOnlyCause::None ? 0u : 2u);
    }
}

// Bytes of the program that are zero in the file read back as zeros: the
// program is read, not taken for a protected part's.
TEST_F(FirmwareCheckTest, ZerosTheFileHoldsAreReadBackAsSuch) {
    Steps file = theFile();
    // Eight zeros in the second block, in the file and in the controller alike, while the first
    // block keeps its counting bytes.
    std::fill(file[1].data.begin(), file[1].data.end(), 0);
    const FirmwareCheck found = check(file, {}, file);
    EXPECT_TRUE(found.holdsFile());
    EXPECT_EQ(found.sums_only_cause, SumsOnlyCause::None);
}

// A ReadFlash lost on the line, and the frames behind it: the line is
// brought back to a frame's start before the sums are asked, and the result
// says that only they were compared.
TEST_F(FirmwareCheckTest, AReadFlashUnansweredBringsTheLineBackBeforeTheSums) {
    losses = {{sim::LineLoss::Kind::FrameLost, sim::command::kReadFlash, 1, 2}};
    const FirmwareCheck found = check(theFile());
    EXPECT_TRUE(found.holdsFile());
    EXPECT_EQ(found.sums_only_cause, SumsOnlyCause::NotReadBack);
}

TEST_F(FirmwareCheckTest, ReadFlashAnsweredAsAnUnknownCommandLeavesTheSums) {
    // Unlike a lost frame, a reply does arrive here, but it carries a status and no program bytes;
    // the check must go on to the sums just the same.
    read_flash_unknown = true;
    const FirmwareCheck found = check(theFile());
    EXPECT_TRUE(found.holdsFile());
    EXPECT_EQ(found.sums_only_cause, SumsOnlyCause::NotReadBack);
}

TEST_F(FirmwareCheckTest, AReplyThatNeverCameEndsTheCheckUnanswered) {
    using Kind = sim::LineLoss::Kind;
    struct Case {
        const char* what;
        sim::ControllerOptions options;
        sim::LineLoss loss;
        std::size_t blocks;  // compared before it
    };
    sim::ControllerOptions silent;
    silent.faults.silent = true;
    // The first case has to use sums and loses the second one, so one block is done. The second
    // reads both program blocks and loses the first EEPROM reply, so two are. The third gets no
    // reply at all and has compared none.
    const Case cases[] = {
        {"a block's checksum",
         withoutReadFlash(),
         {Kind::ReplyLost, sim::command::kChecksum, 2},
         1},
        {"the EEPROM bytes", {}, {Kind::ReplyLost, sim::command::kReadEeprom, 1}, 2},
        {"ReadFlash, and the line not back", silent, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        losses = {c.loss};
        const FirmwareCheck found = check(theFile(), c.options);
        EXPECT_FALSE(found.answered);
        // No difference was found up to there, but a check that broke off must not pass for a
        // confirmation.
        EXPECT_FALSE(found.holdsFile());
        EXPECT_EQ(found.blocks, c.blocks);
    }
}

}  // namespace
}  // namespace lumo::test
