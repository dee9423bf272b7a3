// Whether a controller holds an update file, asked without erasing or
// writing anything. Every program block the upload would write is read back
// (ReadFlash) and compared byte by byte with what the file leaves there; the
// file's EEPROM bytes are read back too. Where the controller does not answer
// ReadFlash, or answers it with zeros where the file has other bytes, as a
// read-protected part does, the blocks from there on are compared by their
// checksum (CalcChecksum, as the upload's confirmation asks it), which adds
// words: words swapped inside such a block pass. The customer's choices in
// the settings block (the fobs, the remote clicks, the speed limit) are
// theirs once the controller is in use and are left out; the firmware's
// bytes of it (the software version, the reserved bytes and the remote
// byte's bits 6-7) are compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/serial_port.h"
#include "update/upload_step.h"

namespace lumo {

// Why program blocks were compared by their checksum only.
enum class SumsOnlyCause {
    None,         // every program block was read back
    NotReadBack,  // ReadFlash went unanswered
    ReadAsZeros,  // ReadFlash gave zeros where the file has other bytes: read-protected
};

struct FirmwareCheck {
    bool answered = true;                // false: the controller stopped answering on the way
    std::size_t blocks = 0;              // program blocks and EEPROM writes compared
    std::size_t differing = 0;           // of those, the ones the controller holds otherwise
    std::uint32_t first_difference = 0;  // the first byte held otherwise; a block's first
                                         // byte where only its sum was compared
    std::size_t program_blocks = 0;      // of `blocks`, those in program memory
    std::size_t sums_only = 0;           // of those, the ones compared by their checksum only
    SumsOnlyCause sums_only_cause = SumsOnlyCause::None;
    bool holdsFile() const { return answered && differing == 0; }
};

// Asks the controller about each write the upload would send for `steps`.
FirmwareCheck checkFirmware(SerialPort& port, const std::vector<UploadStep>& steps);

}  // namespace lumo
