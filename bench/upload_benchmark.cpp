// How long an upload of 28 KiB of program (all the memory the erase clears,
// 0x1000 to 0x7FFF) takes through the simulated controller at the true
// 19200 baud line rate, next to the time its bytes alone need on the wire
// (plus the controller's own write time, when it has one). The window's
// 10 ms timer is modelled as it is: a tick starts 10 ms after the last one
// started, or at once when that one took longer. A USB adapter's latency
// timer is modelled as the adapter holding each reply until it runs out.
// It measures; it asserts nothing. With --quick it uploads 2 KiB instead,
// to see that every variant runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

#include "app/control_ids.h"
#include "bench/quick_option.h"
#include "device/connect.h"
#include "os/posix/posix_serial_line.h"
#include "os/posix/stream_diagnostics.h"
#include "sim/pty_server.h"
#include "support/line_window.h"
#include "support/program_text.h"
#include "support/window_peer.h"
#include "update/record_packing.h"
#include "update/update_catalogue.h"
#include "update/upload_check.h"
#include "update/upload_engine.h"

namespace lumo {
namespace {

using Seconds = std::chrono::duration<double>;
using Steady = std::chrono::steady_clock;

constexpr std::size_t kProgramBytes = 28 * 1024;
constexpr std::size_t kQuickProgramBytes = 2 * 1024;
std::size_t g_program_bytes = kProgramBytes;
constexpr std::uint16_t kProgramStart = 0x1000;
constexpr double kLineBytesPerSecond = 19200.0 / 10.0;  // 8N1: 10 bits a byte
constexpr auto kTick = std::chrono::milliseconds(UploadEngine::kTickPeriodMs);
constexpr std::uint32_t kRealisticFlashWriteMs = 2;
constexpr std::uint32_t kRealisticEepromByteMs = 4;

// The program in records of `record_size` bytes, then the settings block.
std::vector<std::string> program(std::size_t record_size) {
    std::vector<std::string> lines;
    for (std::size_t offset = 0; offset < g_program_bytes; offset += record_size) {
        std::vector<std::uint8_t> data(record_size);
        for (std::size_t i = 0; i < record_size; ++i) {
            data[i] = static_cast<std::uint8_t>((offset + i) * 7);
        }
        lines.push_back(
            test::dataRecordLine(static_cast<std::uint16_t>(kProgramStart + offset), data));
    }
    lines.emplace_back(":0200000400F00A");
    lines.emplace_back(":0C0010000502032119112200000000333A");
    return lines;
}

// What the packets of an upload put on the line, both ways: each packet with
// its acknowledgement, and for program memory its checksum query and reply.
struct Traffic {
    std::size_t wire_bytes = 0;
    unsigned flash_packets = 0;
    unsigned eeprom_packets = 0;
    std::size_t eeprom_bytes = 0;
};

Traffic trafficOf(const std::vector<UploadStep>& steps) {
    Traffic traffic;
    for (const UploadStep& step : steps) {
        if (step.kind != UploadStep::Kind::Packet) {
            continue;
        }
        const bool eeprom = step.address >> 16 == kEepromStart >> 16;
        traffic.wire_bytes += 10 + step.data.size() + 11 + (eeprom ? 0 : 10 + 12);
        (eeprom ? traffic.eeprom_packets : traffic.flash_packets) += 1;
        traffic.eeprom_bytes += eeprom ? step.data.size() : 0;
    }
    return traffic;
}

class Quiet final : public UploadObserver {
    void lineConsumed(int) override {}
    void failureMet(const UploadFailure&) override {}
};

struct Timing {
    double upload_s = 0;           // the ticks: every packet and its replies
    double load_to_restart_s = 0;  // erase, ticks, final check and Restart
};

// One upload as the window runs it: Load's erase, the ticks on the timer, the
// final check and Restart.
Timing uploadOnce(SerialPort& port, const std::vector<UploadStep>& steps,
                  Diagnostics& diagnostics) {
    Quiet quiet;
    UploadEngine engine(diagnostics);
    std::deque<UploadStep> queue(steps.begin(), steps.end());
    int counter = 0;
    const auto load = Steady::now();
    engine.erase(port);
    engine.start();
    const auto first_tick = Steady::now();
    auto next_tick = first_tick;
    while (true) {
        std::this_thread::sleep_until(next_tick);
        next_tick = std::max(next_tick + kTick, Steady::now());  // overdue ticks start at once
        if (engine.uploadTick(port, queue, counter, quiet) != UploadEngine::TickOutcome::Continue) {
            break;
        }
    }
    const auto last_tick = Steady::now();
    engine.confirmWrites(port);
    engine.finalCheck(port, quiet);
    engine.sendRestart(port);
    return {Seconds(last_tick - first_tick).count(), Seconds(Steady::now() - load).count()};
}

// How an upload is driven: record by record through the engine (the window
// with a controller that tells no packet size), packed as lumo-cli sends it,
// or by the window itself, Load and its timer, which packs as lumo-cli does.
enum class Path { RecordByRecord, LumoCli, Window };

// The window uploading the file: Load, then a tick of its timer every 10 ms
// of real time, as the window's own timer gives them. Its ticks end with the
// restart and the reconnection; the upload is timed to the Restart the
// controller receives.
Timing windowUploadOnce(test::LineWindow& w, sim::SimulatedController& controller) {
    const auto restarts = [&controller] {
        return controller.withModel([](sim::ControllerModel& m) { return m.restarts(); });
    };
    const unsigned before = restarts();
    std::atomic<bool> done{false};
    Steady::time_point restarted{};
    std::thread watch([&] {
        while (!done && restarts() == before) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        restarted = Steady::now();
    });
    const auto load = Steady::now();
    w.dialog.click(main_ids::kLoad);
    const auto first_tick = Steady::now();
    auto next_tick = first_tick;
    while (w.uploading()) {
        std::this_thread::sleep_until(next_tick);
        next_tick = std::max(next_tick + kTick, Steady::now());
        w.dialog.runFor(UploadEngine::kTickPeriodMs);
    }
    done = true;
    watch.join();
    return {Seconds(restarted - first_tick).count(), Seconds(restarted - load).count()};
}

// The program as an update file in a folder of its own, for the window.
std::filesystem::path programFile(const std::vector<std::string>& records) {
    const auto folder = std::filesystem::temp_directory_path() / "lumo-upload-bench";
    std::filesystem::create_directories(folder);
    const auto path = folder / "program.hex";
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& line : records) {
        out << line << '\n';
    }
    out << kEndOfFileRecord << '\n';
    return path;
}

void uploadBenchmark(benchmark::State& state, Path path) {
    const auto record_size = static_cast<std::size_t>(state.range(0));
    const bool realistic = state.range(1) != 0;
    sim::ControllerOptions options;
    options.write_ms = realistic ? kRealisticFlashWriteMs : 0;
    options.eeprom_byte_ms = realistic ? kRealisticEepromByteMs : 0;
    sim::ServeOptions serve;
    serve.pace = true;
    serve.latency_ms = static_cast<std::uint32_t>(state.range(2));
    sim::SimulatedController controller(options, serve);
    const std::vector<std::string> records = program(record_size);
    // The window connects and Loads itself; the engine's paths connect here.
    std::unique_ptr<test::LineWindow> window;
    PosixSerialLineFactory lines;
    SteadyClock clock;
    StreamDiagnostics diagnostics;
    DeviceContext context{lines, clock, diagnostics};
    std::unique_ptr<SerialPort> port;
    if (path == Path::Window) {
        window = std::make_unique<test::LineWindow>(
            controller.slaveName(), std::vector<FoundFile>{{"program.hex", programFile(records)}});
        if (!window->connect()) {
            state.SkipWithError("no simulated controller");
            return;
        }
    } else {
        port = connectDevice(PortId::deviceName(controller.slaveName()), context);
        if (!port) {
            state.SkipWithError("no simulated controller");
            return;
        }
    }
    const std::vector<HexRecord> decoded = planUpload(UpdateFile{0, records}).records;
    const std::vector<UploadStep> one_a_record = packRecords(decoded, WriteGeometry{});
    const WriteGeometry told = writeGeometry(
        port ? port->identity() : WindowPeer::connectedPort(window->window)->identity());
    const std::vector<UploadStep> sent =
        path == Path::RecordByRecord ? one_a_record : packRecords(decoded, told);
    const Traffic traffic = trafficOf(sent);
    const double record_wire_s =
        static_cast<double>(trafficOf(one_a_record).wire_bytes) / kLineBytesPerSecond;
    const double wire_s = static_cast<double>(traffic.wire_bytes) / kLineBytesPerSecond;
    const double write_s = (traffic.flash_packets * options.write_ms +
                            static_cast<double>(traffic.eeprom_bytes) * options.eeprom_byte_ms) /
                           1000.0;
    Timing timing;
    for (auto _ : state) {
        timing = path == Path::Window ? windowUploadOnce(*window, controller)
                                      : uploadOnce(*port, sent, diagnostics);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the restart passes
    }
    state.counters["wire_s"] = wire_s;
    state.counters["write_s"] = write_s;
    state.counters["upload_s"] = timing.upload_s;
    state.counters["ratio"] = timing.upload_s / (wire_s + write_s);
    state.counters["packets_per_s"] =
        (traffic.flash_packets + traffic.eeprom_packets) / timing.upload_s;
    state.counters["load_to_restart_s"] = timing.load_to_restart_s;
    state.counters["vs_record_wire"] = timing.upload_s / record_wire_s;
}

// Record by record, as the window goes with a controller that tells no
// packet size.
void BM_RecordByRecordUpload(benchmark::State& state) {
    uploadBenchmark(state, Path::RecordByRecord);
}

// lumo-cli: contiguous records packed into packets of whole write blocks.
void BM_LumoCliUpload(benchmark::State& state) {
    uploadBenchmark(state, Path::LumoCli);
}

// The window itself, Load and its timer: packed as lumo-cli.
void BM_WindowUpload(benchmark::State& state) {
    uploadBenchmark(state, Path::Window);
}

// Record sizes and write times without latency, then 16-byte records behind
// an adapter whose latency timer is 1 ms (low latency) and 16 ms (the usual
// default).
BENCHMARK(BM_RecordByRecordUpload)
    ->ArgNames({"record", "write_time", "latency_ms"})
    ->ArgsProduct({{16, 64}, {0, 1}, {0}})
    ->Args({16, 0, 1})
    ->Args({16, 0, 16})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// lumo-cli's and the window's upload side by side: 16-byte records at each
// adapter latency.
BENCHMARK(BM_LumoCliUpload)
    ->ArgNames({"record", "write_time", "latency_ms"})
    ->ArgsProduct({{16}, {0}, {0, 1, 16}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_WindowUpload)
    ->ArgNames({"record", "write_time", "latency_ms"})
    ->ArgsProduct({{16}, {0}, {0, 1, 16}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lumo

int main(int argc, char** argv) {
    if (lumo::takeQuick(argc, argv)) {
        lumo::g_program_bytes = lumo::kQuickProgramBytes;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
