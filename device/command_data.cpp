#include "device/command_data.h"

#include <algorithm>

#include "settings/settings_block.h"

namespace lumo {

const std::array<CommandData, 4> CommandData::Known = {
    CommandData::make(command_code::kReadInfo, 0, false, 0),
    CommandData::make(command_code::kReadEPROM, SettingsBlock::kSize, false, kSettingsAddress),
    CommandData::make(command_code::kWriteEPROM, SettingsBlock::kSize, true, kSettingsAddress),
    CommandData::make(command_code::kEraseFlash, kEraseRows, true, kErasedStart),
};

const CommandData& CommandData::ReadInfo = CommandData::Known[0];
const CommandData& CommandData::ReadEPROM = CommandData::Known[1];
const CommandData& CommandData::WriteEPROM = CommandData::Known[2];
const CommandData& CommandData::EraseFlash = CommandData::Known[3];

namespace {
// Bytes 4-5 of a header: the unlock pair.
constexpr std::size_t kUnlockFirst = 4;
constexpr std::size_t kUnlockEnd = 6;
}  // namespace

bool answers(const std::uint8_t* reply, const CommandData& command) {
    const auto& sent = command.bytes;
    return std::equal(sent.begin(), sent.begin() + kUnlockFirst, reply) &&
           std::equal(sent.begin() + kUnlockEnd, sent.end(), reply + kUnlockEnd);
}

bool answers(const CommandData& reply, const CommandData& command) {
    return answers(reply.data(), command);
}

int matchReply(const std::uint8_t* reply) {
    for (std::size_t i = 0; i < CommandData::Known.size(); ++i) {
        if (answers(reply, CommandData::Known[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int matchReply(const CommandData& header) {
    return matchReply(header.data());
}

}  // namespace lumo
