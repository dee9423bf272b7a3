// lumo-cli updating several controllers at once: 1, 2, 4 and 8 simulated
// controllers, each on a line paced at 19200 baud, updated by one
// 'lumo-cli upload PORT1,PORT2,... FILE' with the whole program (28 KiB,
// all the memory the erase clears). Reported: the wall time, its ratio to
// one controller's, and the CPU time of the lumo-cli programs per upload
// (the simulators' own work is this program's, and not counted). It
// measures; it asserts nothing. With --quick it uploads a small sample file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

#include "bench/quick_option.h"
#include "sim/pty_server.h"
#include "support/child_process.h"
#include "support/program_text.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

std::string g_file;    // the update file every controller gets
double g_one_seconds;  // one controller's time, once measured

// A file of 28 KiB of program from 0x1000, 16 bytes a record.
std::string wholeProgramFile() {
    const fs::path path =
        fs::temp_directory_path() / ("lumo-several-bench-" + std::to_string(::getpid()) + ".hex");
    std::ofstream out(path);
    for (std::uint32_t offset = 0; offset < 28 * 1024; offset += 16) {
        const std::vector<std::uint8_t> data(16, static_cast<std::uint8_t>(offset / 16));
        out << test::dataRecordLine(static_cast<std::uint16_t>(0x1000 + offset), data) << '\n';
    }
    out << ":0200000400F00A\n:0100100006E9\n:00000001FF\n";
    return path.string();
}

double childCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_SeveralControllers(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim::ServeOptions paced;
        paced.pace = true;
        std::vector<std::unique_ptr<sim::SimulatedController>> controllers;
        std::string ports;
        for (std::size_t i = 0; i < count; ++i) {
            controllers.push_back(
                std::make_unique<sim::SimulatedController>(sim::ControllerOptions{}, paced));
            ports += (i == 0 ? "" : ",") + controllers.back()->slaveName();
        }
        const double cpu_before = childCpuSeconds();
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        const test::RunResult r =
            test::runProgram(LUMO_CLI_PATH, {"upload", ports, g_file, "--no-history"});
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.PauseTiming();
        cpu += childCpuSeconds() - cpu_before;
        if (r.status != 0) {
            state.SkipWithError(("lumo-cli ended with " + std::to_string(r.status)).c_str());
        }
        controllers.clear();
        state.ResumeTiming();
    }
    const double seconds = wall / static_cast<double>(state.iterations());
    if (count == 1) {
        g_one_seconds = seconds;
    }
    state.counters["vs_one"] = g_one_seconds > 0 ? seconds / g_one_seconds : 0;
    state.counters["cpu_s_per_upload"] = cpu / static_cast<double>(state.iterations() * count);
}
BENCHMARK(BM_SeveralControllers)
    ->ArgName("controllers")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lumo

int main(int argc, char** argv) {
    lumo::g_file = lumo::takeQuick(argc, argv) ? std::string(LUMO_TEST_DATA) + "/sample_v5.hex"
                                               : lumo::wholeProgramFile();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!lumo::g_file.starts_with(LUMO_TEST_DATA)) {
        std::filesystem::remove(lumo::g_file);
    }
    return 0;
}
