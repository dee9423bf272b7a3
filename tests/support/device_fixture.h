// A device link on a scripted line with a fake clock, and the controller's
// replies as bytes.
#pragma once

#include <map>
#include <memory>

#include "device/bootloader.h"
#include "device/connect.h"
#include "fakes/captured_diagnostics.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_line.h"

namespace lumo::test {

struct DeviceRig {
    FakeClock clock;
    std::shared_ptr<LineScript> script = std::make_shared<LineScript>(clock);
    ScriptedLineFactory lines{script};
    CapturedDiagnostics diagnostics;
    DeviceContext context{lines, clock, diagnostics};

    static PortId port() { return PortId::deviceName("ttyTEST0"); }
    std::unique_ptr<SerialPort> openPort() { return std::make_unique<SerialPort>(port(), context); }
};

Bytes concat(Bytes a, const Bytes& b);

// Bytes 10-11 of a 12-byte Checksum reply, as the port awaits one, or 0 when
// none came whole.
std::uint16_t readChecksum(SerialPort& port);
Bytes headerBytes(const CommandData& header);

// A ReadInfo reply as the Lumo Controller's bootloader gives it: bootloader
// version in bytes 10-11, device id in 16-17, packets of up to 256 bytes,
// 64-byte erase rows and write blocks.
Bytes infoReply(std::uint8_t boot_hi, std::uint8_t boot_lo, std::uint8_t id_hi, std::uint8_t id_lo,
                const CommandData& header = CommandData::ReadInfo);
Bytes settingsReply(const SettingsBlock& block, const CommandData& header = CommandData::ReadEPROM);
Bytes ackReply(std::uint8_t status, const CommandData& header = CommandData::WriteEPROM);

// A responder that answers each command code with a fixed reply; commands
// without an entry get no answer.
std::function<Bytes(const Bytes&)> answerByCommand(std::map<std::uint8_t, Bytes> replies);

// The responder, which first runs `then` when the frame written is the
// command with this code (a line that fails from the next write on, say).
std::function<Bytes(const Bytes&)> afterCommand(std::uint8_t code, std::function<void()> then,
                                                std::function<Bytes(const Bytes&)> responder);

}  // namespace lumo::test
