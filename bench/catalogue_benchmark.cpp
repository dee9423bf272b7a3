// Start-up with many and large update files: the window reads every *.hex file
// of its folder for its catalogue. A folder of 50 files, 10 MB of text in
// all, is scanned as the window scans it; the time it takes and the memory
// the catalogue then holds are reported next to the text's size. It
// measures; it asserts nothing.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/program_text.h"
#include "update/catalogue_entry.h"
#include "update/update_catalogue.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 50;
constexpr std::size_t kFolderBytes = 10 * 1000 * 1000;

// 50 files of 16-byte records, 200 kB each, in a folder of their own.
fs::path makeFolder(std::size_t& text_bytes) {
    const fs::path folder =
        fs::temp_directory_path() / ("lumo-catalogue-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    text_bytes = 0;
    for (int f = 0; f < kFiles; ++f) {
        std::ofstream out(folder / ("update" + std::to_string(f) + ".hex"));
        std::size_t written = 0;
        for (std::uint32_t offset = 0; written < kFolderBytes / kFiles; offset += 16) {
            const std::vector<std::uint8_t> data(16, static_cast<std::uint8_t>(offset));
            const std::string line =
                test::dataRecordLine(static_cast<std::uint16_t>(0x1000 + offset % 0x7000), data) +
                "\n";
            out << line;
            written += line.size();
        }
        out << ":0200000400F00A\n:0100100006E9\n:00000001FF\n";
        text_bytes += written + 42;
    }
    return folder;
}

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

void BM_CatalogueScan(benchmark::State& state) {
    std::size_t text_bytes = 0;
    const fs::path folder = makeFolder(text_bytes);
    std::size_t held = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        std::vector<CatalogueEntry> catalogue;
        for (const FoundFile& found : FolderUpdateFiles(folder).find()) {
            if (auto entry = listUpdateFile(found.path)) {
                catalogue.push_back(std::move(*entry));
            }
        }
        held = heapInUse() - before;
        benchmark::DoNotOptimize(catalogue);
    }
    fs::remove_all(folder);
    state.counters["text_MB"] = static_cast<double>(text_bytes) / 1e6;
    state.counters["held_MB"] = static_cast<double>(held) / 1e6;
    state.counters["held_per_text"] = static_cast<double>(held) / static_cast<double>(text_bytes);
}

BENCHMARK(BM_CatalogueScan)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumo

BENCHMARK_MAIN();
