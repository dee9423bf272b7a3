#include "update/firmware_check.h"

#include <algorithm>

#include "device/bootloader.h"
#include "device/frames.h"
#include "settings/customer_choices.h"
#include "update/upload_check.h"
#include "update/write_ledger.h"

namespace lumo {
namespace {

// The ledger of every write the upload would send for the steps, as if each
// had gone out and none was refused: it knows what the file leaves in memory.
void addWrites(const std::vector<UploadStep>& steps, WriteLedger& ledger) {
    for (const UploadStep& step : steps) {
        if (step.kind != UploadStep::Kind::Packet) {
            continue;
        }
        const std::size_t count = std::min(step.data.size(), FlashPacket::kMaxData);
        const WriteTarget target = writeTargetOf(step.address, count);
        if (target == WriteTarget::Flash || target == WriteTarget::Eeprom) {
            ledger.add(step.address, step.data.data(), count, target == WriteTarget::Eeprom);
        }
    }
}

// Whether the controller's block holds what the file leaves there; nothing
// when no sum came.
std::optional<bool> blockHolds(SerialPort& port, const WriteLedger& ledger,
                               const UploadWrite& write) {
    const std::optional<std::uint16_t> sum =
        askBlockChecksum(port, write.address, static_cast<std::uint16_t>(write.data.size()));
    if (!sum) {
        return std::nullopt;
    }
    return *sum == ledger.expectedSum(write);
}

// Whether the EEPROM holds the write's bytes as the file leaves them, the
// customer's settings aside; nothing when no reply came.
std::optional<bool> eepromHolds(SerialPort& port, const WriteLedger& ledger,
                                const UploadWrite& write) {
    const std::uint8_t* bytes =
        readEepromBytes(port, write.address, static_cast<std::uint16_t>(write.data.size()));
    if (bytes == nullptr) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> held(bytes, bytes + write.data.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        const std::uint32_t address = write.address + static_cast<std::uint32_t>(i);
        if (address >= kSettingsAddress && address < kSettingsEnd) {
            // The customer's choices are not the file's to judge; the
            // firmware's own bytes and bits are.
            const std::uint8_t theirs = customersBitsAt(address - kSettingsAddress);
            held[i] = static_cast<std::uint8_t>((write.data[i] & theirs) | (held[i] & ~theirs));
        }
    }
    return ledger.eepromHolds(write, held.data());
}

}  // namespace

FirmwareCheck checkFirmware(SerialPort& port, const std::vector<UploadStep>& steps) {
    WriteLedger ledger;
    addWrites(steps, ledger);
    FirmwareCheck check;
    for (const UploadWrite& write : ledger.writes()) {
        const std::optional<bool> holds =
            write.eeprom ? eepromHolds(port, ledger, write) : blockHolds(port, ledger, write);
        if (!holds) {
            check.answered = false;
            return check;
        }
        ++check.blocks;
        if (!*holds && check.differing++ == 0) {
            check.first_difference = write.address;
        }
    }
    return check;
}

}  // namespace lumo
