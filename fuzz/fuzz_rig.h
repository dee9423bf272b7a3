// What every fuzz target drives the tool with: a scripted serial line on a
// fake clock (so a reply that never comes costs no real time) and
// diagnostics that keep nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "device/serial_port.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_line.h"
#include "update/update_file.h"
#include "update/upload_step.h"

namespace lumo::fuzz {

class NullDiagnostics final : public Diagnostics {
public:
    void debug(std::string_view) override {}
    void console(std::string_view) override {}
};

struct FuzzRig {
    test::FakeClock clock;
    std::shared_ptr<test::LineScript> script = std::make_shared<test::LineScript>(clock);
    test::ScriptedLineFactory lines{script};
    NullDiagnostics diagnostics;
    DeviceContext context{lines, clock, diagnostics};

    std::unique_ptr<SerialPort> openPort();
};

// Erases, sends the steps made of the file's records (record by record, as
// the window does with a controller that tells no packet size, or steps
// packed beforehand, as lumo-cli does), then the final check and Restart.
void uploadFile(SerialPort& port, const UpdateFile& file, Diagnostics& diagnostics);
void uploadSteps(SerialPort& port, const std::vector<UploadStep>& steps, Diagnostics& diagnostics);

// What the tool asks of a controller in one visit: the probe, a settings
// write with its read-back, and the upload of a small update file.
void visitController(FuzzRig& rig);

// Replies, each cut off the input by a length byte in front of it; a reply
// is given to each frame the tool writes until the input runs out.
class ReplyTape {
public:
    ReplyTape(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    test::Bytes next();

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

}  // namespace lumo::fuzz
