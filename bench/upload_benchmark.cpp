// How long a 28 KiB program upload (all the memory the erase clears, 0x1000
// to 0x7FFF) takes through the simulated controller, with its write times, at
// the true 19200 baud line rate, next to the time the bytes alone need on the
// wire. It measures; it asserts nothing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

#include "device/connect.h"
#include "platform/posix/posix_serial_line.h"
#include "platform/posix/stream_diagnostics.h"
#include "sim/pty_server.h"
#include "update/update_catalogue.h"
#include "update/upload_engine.h"

namespace lumo {
namespace {

constexpr std::size_t kProgramBytes = 28 * 1024;
constexpr std::uint32_t kProgramStart = 0x1000;
constexpr double kLineBytesPerSecond = 19200.0 / 10.0;  // 8N1: 10 bits a byte

std::string record(std::uint8_t count, std::uint16_t address, std::uint8_t type,
                   const std::vector<std::uint8_t>& data) {
    std::uint8_t sum = static_cast<std::uint8_t>(count + (address >> 8) + (address & 0xFF) + type);
    char text[16];
    std::string line = ":";
    std::snprintf(text, sizeof text, "%02X%04X%02X", count, address, type);
    line += text;
    for (std::uint8_t b : data) {
        std::snprintf(text, sizeof text, "%02X", b);
        line += text;
        sum = static_cast<std::uint8_t>(sum + b);
    }
    std::snprintf(text, sizeof text, "%02X", static_cast<std::uint8_t>(-sum));
    return line + text;
}

// A program of 16-byte records, as toolchains write them, ending in a
// version record; answers the path and the bytes its exchange puts on the line.
std::filesystem::path writeProgram(std::size_t record_size, std::size_t& wire_bytes) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("lumo-bench-" + std::to_string(::getpid()) + ".hex");
    std::ofstream out(path);
    wire_bytes = (10 + 11) + (10 + 12) + 10;  // erase, final checksum query, restart
    for (std::size_t offset = 0; offset < kProgramBytes; offset += record_size) {
        std::vector<std::uint8_t> data(record_size);
        for (std::size_t i = 0; i < record_size; ++i) {
            data[i] = static_cast<std::uint8_t>((offset + i) * 7);
        }
        out << record(static_cast<std::uint8_t>(record_size),
                      static_cast<std::uint16_t>(kProgramStart + offset), 0, data)
            << "\n";
        wire_bytes += (10 + record_size) + 11 + 10 + 12;  // packet, ack, query, reply
    }
    out << ":00000001FF\n";
    return path;
}

void BM_UploadProgram(benchmark::State& state) {
    const auto record_size = static_cast<std::size_t>(state.range(0));
    std::size_t wire_bytes = 0;
    const auto path = writeProgram(record_size, wire_bytes);
    const auto file = loadUpdateFile(path);
    std::filesystem::remove(path);

    sim::SimulatedController controller({}, sim::ServeOptions{true, ""});
    PosixSerialLineFactory lines;
    SteadyClock clock;
    StreamDiagnostics diagnostics;
    DeviceContext context{lines, clock, diagnostics};
    auto port = connectDevice(PortId::deviceName(controller.slaveName()), context);
    if (!file || !port) {
        state.SkipWithError("no update file or no simulated controller");
        return;
    }
    class Quiet final : public UploadObserver {
        void lineConsumed(int) override {}
        void showStatus(std::string_view) override {}
    } quiet;

    double upload_seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        UploadEngine engine(diagnostics);
        std::deque<std::string> queue(file->lines.begin(), file->lines.end());
        int counter = 0;
        engine.erase(*port);
        engine.start();
        // The window's 10 ms timer paces the ticks.
        while (engine.uploadTick(*port, queue, counter, quiet) ==
               UploadEngine::TickOutcome::Continue) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        engine.finalCheck(*port, quiet);
        engine.sendRestart(*port);
        upload_seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the restart passes
    }
    const double wire_seconds = static_cast<double>(wire_bytes) / kLineBytesPerSecond;
    upload_seconds /= static_cast<double>(state.iterations());
    state.counters["packets"] = static_cast<double>(kProgramBytes / record_size);
    state.counters["wire_bytes"] = static_cast<double>(wire_bytes);
    state.counters["wire_s"] = wire_seconds;
    state.counters["upload_s"] = upload_seconds;
    state.counters["ratio"] = upload_seconds / wire_seconds;
}

BENCHMARK(BM_UploadProgram)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lumo

BENCHMARK_MAIN();
