// Exchanges as real bootloaders answered them, byte for byte, played on a
// real pseudo-terminal against the tool's own serial code: the tool must send
// exactly what was recorded and take every recorded answer.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "device/connect.h"
#include "fakes/captured_diagnostics.h"
#include "os/posix/posix_serial_line.h"
#include "support/line_bytes.h"
#include "support/pseudo_terminal.h"
#include "support/upload_queue.h"
#include "update/upload_engine.h"

namespace lumo::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// One exchange: what the tool sent, and the controller's answer (none for a
// command it does not answer).
struct Exchange {
    std::string sent;
    std::string answered;
};

// Plays the controller's side of the exchanges on the terminal's master side,
// from a thread of its own, and keeps what the tool sent in each.
class RecordedController {
public:
    RecordedController(PseudoTerminal& pty, std::vector<Exchange> exchanges)
        : m_pty(pty), m_exchanges(std::move(exchanges)), m_thread([this] { play(); }) {}
    ~RecordedController() { finish(); }

    // What the tool sent in each exchange, once the controller is done.
    const std::vector<Bytes>& received() {
        finish();
        return m_received;
    }

private:
    // Reads `count` bytes within two seconds, across a reopening of the port:
    // while the tool has no end of the terminal open, the master hangs up.
    Bytes readSent(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        Bytes got;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            const Bytes more = m_pty.read(count - got.size(), 50ms);
            if (more.empty()) {
                std::this_thread::sleep_for(5ms);
            }
            got.insert(got.end(), more.begin(), more.end());
        }
        return got;
    }

    void finish() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    void play() {
        for (const Exchange& exchange : m_exchanges) {
            m_received.push_back(readSent(lineBytes(exchange.sent).size()));
            if (!exchange.answered.empty()) {
                m_pty.write(lineBytes(exchange.answered));
            }
        }
    }

    PseudoTerminal& m_pty;
    std::vector<Exchange> m_exchanges;
    std::vector<Bytes> m_received;
    std::thread m_thread;
};

class NullObserver final : public UploadObserver {
public:
    void lineConsumed(int) override {}
    void failureMet(const UploadFailure&) override {}
};

// What the tool does, told by whether it took every answer.
struct ToolRun {
    PortId port;
    DeviceContext context;
    std::unique_ptr<SerialPort> serial;
};
using Operation = std::function<bool(ToolRun&)>;

// The data of the recorded WriteFlash: 16 bytes at 0x1000, and the block
// checksum the controller gave for them.
const char* const kFlashRecord = ":10100000000102030405060708090A0B0C0D0E0F68";
const char* const kFlashPacket =
    "55 02 10 00 55 AA 00 10 00 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";
const char* const kChecksumQuery = "55 08 10 00 00 00 00 10 00 00";
const char* const kChecksumAnswer = "55 08 10 00 00 00 00 10 00 00 38 40";

const char* const kSettingsWrite =
    "55 05 0C 00 55 AA 10 00 F0 00 07 01 02 21 1E 11 22 00 00 00 00 33";
const char* const kSettingsRead = "55 04 0C 00 00 00 10 00 F0 00";
const char* const kSettingsAnswer =
    "55 04 0C 00 00 00 10 00 F0 00 07 01 02 21 1E 11 22 00 00 00 00 33";
const char* const kInfo = "55 00 00 00 00 00 00 00 00 00";
const char* const kInfoAnswer =
    "55 00 00 00 00 00 00 00 00 00 01 02 00 01 00 00 0A 55 00 00 40 40 00 00 00 00";

bool eraseConfirmed(ToolRun& run) {
    UploadEngine engine(run.context.diagnostics);
    return engine.erase(*run.serial) == UploadEngine::EraseOutcome::Done;
}

// An upload of the one recorded program packet, its block checksum queried.
struct OnePacketUpload {
    explicit OnePacketUpload(ToolRun& run) : engine(run.context.diagnostics) {
        engine.start();
        std::deque<UploadStep> queue = recordByRecord({kFlashRecord});
        int counter = 0;
        engine.uploadTick(*run.serial, queue, counter, observer);
    }

    NullObserver observer;
    UploadEngine engine;
};

// The packet and its block checksum, all answered and matching.
bool flashWritten(ToolRun& run) {
    const OnePacketUpload upload(run);
    const UploadReport& report = upload.engine.report();
    return report.refused.count == 0 && report.mismatched.count == 0 &&
           report.missing_replies == 0 && !upload.engine.failure().failed();
}

bool settingsWritten(ToolRun& run) {
    SettingsFrame frame;
    frame.block = {7, 1, 2, 0x21, 30, {0x11, 0x22, 0, 0, 0, 0, 0x33}};
    return writeSettings(*run.serial, frame) && frame.header == CommandData::ReadEPROM;
}

// The end of an upload: the final checksum, Reset, and the controller found
// again on the reopened port.
bool restartedAndFound(ToolRun& run) {
    OnePacketUpload upload(run);
    const bool matched = upload.engine.finishUpload(run.serial, run.context, upload.observer);
    return matched && run.serial != nullptr && run.serial->settingsRead();
}

// An upload's end: a packet, the final checksum, Reset, and the probe of the
// restarted controller.
std::vector<Exchange> restartExchanges(const char* reset_answer) {
    return {{kFlashPacket, "55 02 10 00 55 AA 00 10 00 00 01"},
            {kChecksumQuery, kChecksumAnswer},
            {kChecksumQuery, kChecksumAnswer},
            {"55 09 00 00 00 00 00 00 00 00", reset_answer},
            {kInfo, kInfoAnswer},
            {kSettingsRead, kSettingsAnswer}};
}

struct Recording {
    const char* what;
    Operation operation;
    std::vector<Exchange> exchanges;
};

void PrintTo(const Recording& r, std::ostream* out) {
    *out << r.what;
}

const Recording kRecordings[] = {
    {"EraseFlash, keys wiped",
     eraseConfirmed,
     {{"55 03 C0 01 55 AA 00 10 00 00", "55 03 C0 01 00 00 00 10 00 00 01"}}},
    {"WriteFlash, keys echoed",
     flashWritten,
     {{kFlashPacket, "55 02 10 00 55 AA 00 10 00 00 01"}, {kChecksumQuery, kChecksumAnswer}}},
    {"WriteFlash, keys wiped",
     flashWritten,
     {{kFlashPacket, "55 02 10 00 00 00 00 10 00 00 01"}, {kChecksumQuery, kChecksumAnswer}}},
    {"WriteEEData, keys echoed, and ReadEEData",
     settingsWritten,
     {{kSettingsWrite, "55 05 0C 00 55 AA 10 00 F0 00 01"}, {kSettingsRead, kSettingsAnswer}}},
    {"WriteEEData, keys wiped, and ReadEEData",
     settingsWritten,
     {{kSettingsWrite, "55 05 0C 00 00 00 10 00 F0 00 01"}, {kSettingsRead, kSettingsAnswer}}},
    {"Reset answered with nothing", restartedAndFound, restartExchanges("")},
    {"Reset answered with its header", restartedAndFound,
     restartExchanges("55 09 00 00 00 00 00 00 00 00")},
};

class RecordedExchanges : public ::testing::TestWithParam<Recording> {};

TEST_P(RecordedExchanges, TheToolSendsWhatWasRecordedAndTakesTheAnswer) {
    const Recording& recording = GetParam();
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    PosixSerialLineFactory lines;
    SteadyClock clock;
    CapturedDiagnostics diagnostics;
    ToolRun run{PortId::deviceName(pty.slaveName()), {lines, clock, diagnostics}, nullptr};
    run.serial = std::make_unique<SerialPort>(run.port, run.context);
    ASSERT_TRUE(run.serial->ready());

    RecordedController controller(pty, recording.exchanges);
    EXPECT_TRUE(recording.operation(run)) << "an answer was not taken";
    const std::vector<Bytes> received = controller.received();
    ASSERT_EQ(received.size(), recording.exchanges.size());
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i], lineBytes(recording.exchanges[i].sent)) << "exchange " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Bootloaders, RecordedExchanges, ::testing::ValuesIn(kRecordings));

}  // namespace
}  // namespace lumo::test
