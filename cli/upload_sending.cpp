/*
 * Drives an upload's ticks from the command line and says so when records cannot be packed. The
 * loop runs one tick, looks at its outcome and at the stop signal, then sleeps out the rest of the
 * period. The note changes nothing about the upload.
 */
#include "cli/upload_sending.h"

#include <chrono>

#include "update/record_packing.h"

namespace lumo::cli {
namespace {

constexpr std::chrono::milliseconds kTick{UploadEngine::kTickPeriodMs};  // as the window's timer

}  // namespace

void noteRecordByRecord(const SerialPort& port, CliContext& c) {
    const WriteGeometry geometry = writeGeometry(port.identity());
    if (!geometry.allowsPacking()) {
        errorMessage(c) << "the controller tells no packet size (largest packet "
                        << geometry.largest_packet << " bytes): the upload goes record by record";
    }
}

TicksEnd runTicks(UpdateCourse& course, SerialPort& port, UploadProgress& progress, CliContext& c) {
    for (;;) {
        const auto started = std::chrono::steady_clock::now();
        const auto outcome = course.tick(port, progress);
        // The signal is read after the tick, so one tick runs even if it was already set. An
        // emptied queue outranks it and counts as Finished.
        if (outcome != UploadEngine::TickOutcome::Continue || c.stopSignal() != 0) {
            progress.endLine();
            // A signal that came while the tick waited on a silent line is
            // what ended the upload.
            return outcome == UploadEngine::TickOutcome::QueueEmpty ? TicksEnd::Finished
                   : c.stopSignal() != 0                            ? TicksEnd::Interrupted
                                                                    : TicksEnd::Stopped;
        }
        const auto spent = std::chrono::steady_clock::now() - started;
        // Rounded up so that the next tick never starts early: in a 10 ms period, 3.2 ms spent
        // leaves 6.8 ms, slept as 7.
        if (spent < kTick) {
            c.device.clock.sleepMs(static_cast<std::uint32_t>(
                std::chrono::ceil<std::chrono::milliseconds>(kTick - spent).count()));
        }
    }
}

}  // namespace lumo::cli
