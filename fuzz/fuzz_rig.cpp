/*
 * Runs a controller session over the rig's scripted line, with replies that ReplyTape cuts from
 * raw input. visitController probes the port, rewrites the settings if they were read, then
 * uploads a small file. uploadFile turns the records into steps, and uploadSteps takes them
 * through the engine in order: erase, ticks, confirmation, final check, restart.
 */
#include "fuzz/fuzz_rig.h"

#include <algorithm>
#include <deque>

#include "device/bootloader.h"
#include "device/connect.h"
#include "update/record_packing.h"
#include "update/upload_check.h"
#include "update/upload_engine.h"

namespace lumo::fuzz {
namespace {

class SilentObserver final : public UploadObserver {
public:
    void lineConsumed(int) override {}
    void failureMet(const UploadFailure&) override {}
};

// Program records (the last of odd length), then the software version in
// the EEPROM's settings block.
const UpdateFile kSmallFile{
    6,
    {":020000040000FA", ":10100000000102030405060708090A0B0C0D0E0F68", ":03101000101112AA",
     ":0200000400F00A", ":0100100006E9"},
};

}  // namespace

std::unique_ptr<SerialPort> FuzzRig::openPort() {
    return std::make_unique<SerialPort>(PortId::deviceName("ttyFUZZ0"), context);
}

void uploadSteps(SerialPort& port, const std::vector<UploadStep>& steps, Diagnostics& diagnostics) {
    std::deque<UploadStep> queue(steps.begin(), steps.end());
    UploadEngine engine(diagnostics);
    if (engine.erase(port) != UploadEngine::EraseOutcome::Done) {
        return;
    }
    SilentObserver observer;
    int counter = 0;
    engine.start();
    // Any outcome but Continue ends the loop, and the three calls below run whichever it was, so a
    // failed upload reaches them too.
    while (engine.uploadTick(port, queue, counter, observer) ==
           UploadEngine::TickOutcome::Continue) {
    }
    engine.confirmWrites(port);
    engine.finalCheck(port, observer);
    engine.sendRestart(port);
}

void uploadFile(SerialPort& port, const UpdateFile& file, Diagnostics& diagnostics) {
    uploadSteps(port, packRecords(planUpload(file).records, WriteGeometry{}), diagnostics);
}

void visitController(FuzzRig& rig) {
    auto port = rig.openPort();
    ProbeResult probe = probeDevice(*port);
    // Either flag is enough to go on; a controller that is present but did not name itself still
    // gets the upload.
    if (!probe.present && !probe.identified) {
        return;
    }
    port->keepProbe(std::move(probe));
    if (port->settingsRead()) {
        SettingsFrame edited = port->settings();
        // The cast wraps 255 to 0, so the edited block always differs from the one read.
        edited.block.speed_limit = static_cast<std::uint8_t>(edited.block.speed_limit + 1);
        writeSettings(*port, edited);
    }
    uploadFile(*port, kSmallFile, rig.diagnostics);
}

test::Bytes ReplyTape::next() {
    if (m_size == 0) {
        return {};
    }
    // The length byte is capped at what is left: 05 AA BB gives the two-byte reply AA BB and ends
    // the tape. A zero length gives an empty reply but still uses up its own byte, so the tape
    // always shrinks.
    const std::size_t length = std::min<std::size_t>(m_data[0], m_size - 1);
    test::Bytes reply(m_data + 1, m_data + 1 + length);
    m_data += 1 + length;
    m_size -= 1 + length;
    return reply;
}

}  // namespace lumo::fuzz
