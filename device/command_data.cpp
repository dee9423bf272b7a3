/*
 * Defines the fixed command headers and the test that pairs a reply with the command it answers.
 */
#include "device/command_data.h"

#include <algorithm>

#include "settings/settings_block.h"

namespace lumo {

const CommandData CommandData::ReadInfo = CommandData::make(command_code::kReadInfo, 0, false, 0);
const CommandData CommandData::ReadEPROM =
    CommandData::make(command_code::kReadEPROM, SettingsBlock::kSize, false, kSettingsAddress);
const CommandData CommandData::WriteEPROM =
    CommandData::make(command_code::kWriteEPROM, SettingsBlock::kSize, true, kSettingsAddress);
const CommandData CommandData::EraseFlash =
    CommandData::make(command_code::kEraseFlash, kEraseRows, true, kErasedStart);

namespace {
// Bytes 4-5 of a header: the unlock pair.
constexpr std::size_t kUnlockFirst = 4;
constexpr std::size_t kUnlockEnd = 6;
}  // namespace

// `reply` must point to at least 10 readable bytes; no length is checked here.
bool answers(const std::uint8_t* reply, const CommandData& command) {
    const auto& sent = command.bytes;
    // Compares bytes 0-3, then 6-9. So 55 03 C0 01 00 00 00 10 00 00 answers EraseFlash, though 55
    // AA was sent in bytes 4-5.
    return std::equal(sent.begin(), sent.begin() + kUnlockFirst, reply) &&
           std::equal(sent.begin() + kUnlockEnd, sent.end(), reply + kUnlockEnd);
}

bool answers(const CommandData& reply, const CommandData& command) {
    return answers(reply.data(), command);
}

}  // namespace lumo
