#include "device/frames.h"

#include <algorithm>

namespace lumo {

bool acknowledges(const std::uint8_t* reply, const CommandData& command) {
    return answers(reply, command) && reply[CommandData::kSize] == AckReply::kAccepted;
}

bool acknowledges(const AckReply& reply, const CommandData& command) {
    return acknowledges(wireBytes(reply), command);
}

CommandData FlashPacket::header() const {
    CommandData header;
    std::copy_n(frame.begin(), CommandData::kSize, header.bytes.begin());
    return header;
}

}  // namespace lumo
