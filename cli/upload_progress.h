// The progress of an upload on lumo-cli's output: on a terminal one live line
// with a bar, percent, records, bytes per second and the time left; otherwise
// a plain line at every tenth. Status texts go on lines of their own.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "update/upload_engine.h"

namespace lumo::cli {

class UploadProgress final : public UploadObserver {
public:
    enum class Style { LiveLine, PlainLines, Silent };

    // `data_bytes`: the data bytes each line of the file sends; the
    // upload's findings go to `diagnostics`' debug output.
    // `columns`: the terminal's width, which the live line never passes (0:
    // not known).
    UploadProgress(std::ostream& out, Style style, std::vector<std::size_t> data_bytes,
                   Diagnostics& diagnostics, int columns = 0);

    void phaseBegun(UploadPhase phase) override;
    void lineConsumed(int line_counter) override;
    void failureMet(const UploadFailure& failure) override;
    void reportConcluded(const UploadReport& report) override;

    // Ends the live line, so that what follows starts on a line of its own.
    void endLine();

    // The live line for a position, a byte count and the time since the start.
    static std::string liveLine(int line_counter, int lines, std::size_t bytes_done,
                                std::size_t bytes_total, double seconds);
    // The live line as a terminal of `columns` shows it on one line: cut
    // short of its last column, so that it never wraps into many.
    static std::string fitted(std::string line, int columns);

private:
    std::ostream& m_out;
    Diagnostics& m_diagnostics;
    Style m_style;
    std::vector<std::size_t> m_done_after;  // bytes sent once each line is consumed
    std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
    int m_last_tenth = 0;
    bool m_line_open = false;
    int m_columns = 0;
};

}  // namespace lumo::cli
