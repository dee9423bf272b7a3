// Finding a controller on a port: open it, probe it on a worker thread and
// judge 500 ms later.
#pragma once

#include <atomic>
#include <memory>

#include "device/device_context.h"
#include "device/serial_port.h"

namespace lumo {

inline constexpr std::uint32_t kProbeDecisionMs = 500;

// A connected port with a controller behind it, or null. Blocks for 500 ms
// once the port has opened; a port that cannot be opened gives null at once,
// and tells in `open_failure`, when given, how its line failed.
std::unique_ptr<SerialPort> connectDevice(const PortId& port, const DeviceContext& context,
                                          LineFailure* open_failure = nullptr);

// Asks the controller on a ready port to identify itself (ReadInfo) and reads
// its settings (ReadEPROM), and answers what it learnt. Sets the
// device-present flag `present`, when given, as it goes, for connectDevice
// to judge while the probe runs; the flag's final value is `present`.
ProbeResult probeDevice(SerialPort& port, std::atomic<bool>* present = nullptr);

}  // namespace lumo
