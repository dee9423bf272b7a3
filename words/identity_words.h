// The controller as the window and lumo-cli name it.
#pragma once

#include <cstdint>
#include <string>

#include "device/serial_port.h"

namespace lumo {

// What the window and lumo-cli say when no controller answers on a port.
inline constexpr const char* kNoDeviceText = "Could not find COM port connection with device";

// The identity a controller gives: "Bootloader: %02X%02X, Device ID:
// %02X%02X", to which the software version of its settings adds " Soft: %02d".
std::string identityText(const ControllerIdentity& identity);
std::string softwareVersionText(std::uint8_t version);
// The identity of the controller on a port: with its software version once
// its settings were read; empty while it has not named itself.
std::string identityText(const SerialPort& port);

}  // namespace lumo
