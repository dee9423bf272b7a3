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

// What the controller told of one write.
struct Finding {
    enum class Kind {
        Holds,
        Differs,      // `first` is the address of the first byte held otherwise
        NoAnswer,     // the controller stopped answering
        NotReadBack,  // ReadFlash unanswered; the line is back at a frame's start
        ReadAsZeros,  // ReadFlash answered with a read-protected part's zeros
    };
    Kind kind = Kind::Holds;
    std::uint32_t first = 0;
};

// The finding for bytes read back where the file leaves `expected`.
Finding compared(const UploadWrite& write, const std::vector<std::uint8_t>& expected,
                 const std::vector<std::uint8_t>& held) {
    const auto differs = std::mismatch(expected.begin(), expected.end(), held.begin());
    if (differs.first == expected.end()) {
        return {};
    }
    const auto offset = static_cast<std::uint32_t>(differs.first - expected.begin());
    return {Finding::Kind::Differs, write.address + offset};
}

bool allZero(const std::uint8_t* bytes, std::size_t count) {
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

// A program block read back in pieces that every build ends.
Finding blockReadBack(SerialPort& port, const WriteLedger& ledger, const UploadWrite& write) {
    const std::vector<std::uint8_t> expected = ledger.expectedBytes(write);
    std::vector<std::uint8_t> held;
    while (held.size() < expected.size()) {
        const auto count = static_cast<std::uint16_t>(
            std::min<std::size_t>(kFlashReadPiece, expected.size() - held.size()));
        const auto address = write.address + static_cast<std::uint32_t>(held.size());
        const std::uint8_t* bytes = readFlashBytes(port, address, count);
        if (bytes == nullptr) {
            return {bringToFrameStart(port) ? Finding::Kind::NotReadBack : Finding::Kind::NoAnswer};
        }
        const auto piece = expected.begin() + static_cast<std::ptrdiff_t>(held.size());
        if (allZero(bytes, count) && !allZero(&*piece, count)) {
            return {Finding::Kind::ReadAsZeros};
        }
        held.insert(held.end(), bytes, bytes + count);
    }
    return compared(write, expected, held);
}

// A program block by the controller's checksum of it.
Finding blockSum(SerialPort& port, const WriteLedger& ledger, const UploadWrite& write) {
    const std::optional<std::uint16_t> sum =
        askBlockChecksum(port, write.address, static_cast<std::uint16_t>(write.data.size()));
    if (!sum) {
        return {Finding::Kind::NoAnswer};
    }
    return *sum == ledger.expectedSum(write) ? Finding{}
                                             : Finding{Finding::Kind::Differs, write.address};
}

// The EEPROM bytes of a write read back, the customer's settings aside.
Finding eepromReadBack(SerialPort& port, const WriteLedger& ledger, const UploadWrite& write) {
    const std::uint8_t* bytes =
        readEepromBytes(port, write.address, static_cast<std::uint16_t>(write.data.size()));
    if (bytes == nullptr) {
        return {Finding::Kind::NoAnswer};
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
    return compared(write, ledger.expectedBytes(write), held);
}

// A program block read back while the controller gives its bytes; from the
// first it does not, that block and the rest by their sums.
Finding programFinding(SerialPort& port, const WriteLedger& ledger, const UploadWrite& write,
                       FirmwareCheck& check) {
    if (check.sums_only_cause == SumsOnlyCause::None) {
        const Finding read = blockReadBack(port, ledger, write);
        if (read.kind == Finding::Kind::NotReadBack) {
            check.sums_only_cause = SumsOnlyCause::NotReadBack;
        } else if (read.kind == Finding::Kind::ReadAsZeros) {
            check.sums_only_cause = SumsOnlyCause::ReadAsZeros;
        } else {
            return read;
        }
    }
    ++check.sums_only;
    return blockSum(port, ledger, write);
}

}  // namespace

FirmwareCheck checkFirmware(SerialPort& port, const std::vector<UploadStep>& steps) {
    WriteLedger ledger;
    addWrites(steps, ledger);
    FirmwareCheck check;
    for (const UploadWrite& write : ledger.writes()) {
        const Finding found = write.eeprom ? eepromReadBack(port, ledger, write)
                                           : programFinding(port, ledger, write, check);
        if (found.kind == Finding::Kind::NoAnswer) {
            check.answered = false;
            return check;
        }
        ++check.blocks;
        check.program_blocks += write.eeprom ? 0 : 1;
        if (found.kind == Finding::Kind::Differs && check.differing++ == 0) {
            check.first_difference = found.first;
        }
    }
    return check;
}

}  // namespace lumo
