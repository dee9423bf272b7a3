// Whether a controller holds an update file, asked without erasing or
// writing anything: the checksum of every program block the upload would
// write (CalcChecksum, as the upload's confirmation asks it) and the file's
// EEPROM bytes read back. The customer's choices in the settings block (the
// fobs, the remote clicks, the speed limit) are theirs once the controller is
// in use and are left out; the firmware's bytes of it (the software version,
// the reserved bytes and the remote byte's bits 6-7) are compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/serial_port.h"
#include "update/upload_step.h"

namespace lumo {

struct FirmwareCheck {
    bool answered = true;                // false: the controller stopped answering on the way
    std::size_t blocks = 0;              // program blocks and EEPROM writes compared
    std::size_t differing = 0;           // of those, the ones the controller holds otherwise
    std::uint32_t first_difference = 0;  // the address of the first that differs
    bool holdsFile() const { return answered && differing == 0; }
};

// Asks the controller about each write the upload would send for `steps`.
FirmwareCheck checkFirmware(SerialPort& port, const std::vector<UploadStep>& steps);

}  // namespace lumo
