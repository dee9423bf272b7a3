// The numbers the tools show, each in its one notation: the window's and
// lumo-cli's words, the reports and the files written all take them from
// here, so that a number reads the same wherever it is shown.
#pragma once

#include <cstdint>
#include <string>

#include "device/controller_identity.h"

namespace lumo {

// A software version, at least two digits: "07".
std::string twoDigits(long long value);
// A byte in two hex digits: "0A".
std::string hexByte(std::uint8_t value);
// An address of a file or of program memory, at least four hex digits:
// "0x1000".
std::string hexAddress(std::uint32_t address);
// An address of the controller's whole address space, six hex digits:
// "0xF00010".
std::string fullAddress(std::uint32_t address);

// The identity a controller gives, each part in the four hex digits the
// identity shows: "0102", "0A55".
struct IdentityCodes {
    std::string bootloader;
    std::string device_id;
};
IdentityCodes identityCodes(const ControllerIdentity& identity);

}  // namespace lumo
