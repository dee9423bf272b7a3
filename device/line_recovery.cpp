#include "device/line_recovery.h"

namespace lumo {

bool bringToFrameStart(SerialPort& port) {
    for (int attempt = 0; attempt < kRecoveryAttempts; ++attempt) {
        if (!port.WriteSerialPort(CommandData::ReadInfo.data(), CommandData::kSize)) {
            return false;
        }
        if (port.readAnswer(CommandData::ReadInfo, InfoReply::kSize, kRecoveryPolls) != nullptr) {
            port.discardInput();  // what followed belongs to no question of ours
            return true;
        }
    }
    return false;
}

}  // namespace lumo
