/*
 * Shows an upload's progress as the engine reports it. The constructor turns the bytes of each
 * line into running sums, from which lineConsumed() reads how much has been sent. On a terminal
 * one line is rewritten in place; otherwise a line is printed when a new tenth is reached.
 * m_line_open tells that the live line has no line end yet, so endLine() must come before other
 * text.
 */
#include "cli/upload_progress.h"

#include <cstdio>

#include "cli/upload_texts.h"
#include "words/upload_words.h"

namespace lumo::cli {
namespace {

constexpr int kBarWidth = 30;

std::string rate(double bytes_per_second) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f B/s", bytes_per_second);
    return text;
}

std::string timeLeft(double seconds) {
    // Adding 0.5 rounds to the nearest second: 89.6 becomes 90, shown as "1:30 left".
    const auto whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld left", whole / 60, whole % 60);
    return text;
}

}  // namespace

UploadProgress::UploadProgress(std::ostream& out, Style style, std::vector<std::size_t> data_bytes,
                               Diagnostics& diagnostics, int columns)
    : m_out(out), m_diagnostics(diagnostics), m_style(style), m_columns(columns) {
    // Sizes of 16, 0 and 32 become 16, 16 and 48; the last sum is the total.
    std::size_t done = 0;
    for (const std::size_t bytes : data_bytes) {
        done += bytes;
        m_done_after.push_back(done);
    }
}

std::string UploadProgress::liveLine(int line_counter, int lines, std::size_t bytes_done,
                                     std::size_t bytes_total, double seconds) {
    // A file without lines counts as done, which avoids dividing by zero. For 50 of 200 lines this
    // gives 25%, and 25 * 30 / 100 fills 7 of the 30 places.
    const int percent = lines == 0 ? 100 : line_counter * 100 / lines;
    const int filled = percent * kBarWidth / 100;
    std::string line = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
                       std::to_string(percent) + "% " + std::to_string(line_counter) + "/" +
                       std::to_string(lines) + " records";
    // Without time or bytes there is no rate to divide by. With 3000 of 9000 bytes sent in 2 s the
    // rate is 1500 B/s, and the other 6000 take 4 s.
    if (seconds > 0 && bytes_done > 0) {
        const double per_second = static_cast<double>(bytes_done) / seconds;
        line += "  " + rate(per_second) + "  " +
                timeLeft(static_cast<double>(bytes_total - bytes_done) / per_second);
    }
    return line;
}

std::string UploadProgress::fitted(std::string line, int columns) {
    // "\r" first; the last column is left free, where a terminal may wrap.
    const auto most = static_cast<std::size_t>(columns);
    // At 80 columns 80 characters are kept, the "\r" and 79 visible ones. A width of 0 or 1 cuts
    // nothing.
    if (columns > 1 && line.size() > most) {
        line.resize(most);
    }
    return line + "\x1b[K";  // clears what a longer line left
}

void UploadProgress::phaseBegun(UploadPhase phase) {
    if (m_style == Style::LiveLine) {
        m_out << fitted("\r" + std::string(phaseText(phase)) + "...", m_columns) << std::flush;
        m_line_open = true;
    } else if (m_style == Style::PlainLines) {
        m_out << phaseText(phase) << "...\n" << std::flush;
    }
}

void UploadProgress::lineConsumed(int line_counter) {
    const int lines = static_cast<int>(m_done_after.size());
    if (m_style == Style::LiveLine) {
        // The counter starts at 1. A 0 would wrap to a huge index, which the bounds check below
        // turns into 0 bytes done.
        const std::size_t index = static_cast<std::size_t>(line_counter) - 1;
        const std::size_t done = index < m_done_after.size() ? m_done_after[index] : 0;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
        m_out << fitted(liveLine(line_counter, lines, done,
                                 m_done_after.empty() ? 0 : m_done_after.back(), seconds),
                        m_columns)
              << std::flush;
        m_line_open = true;
    } else if (m_style == Style::PlainLines) {
        const int percent = lines == 0 ? 100 : line_counter * 100 / lines;
        // At most one line per tenth: going from 9% to 31% prints once, and nothing appears below
        // 10%.
        if (percent / 10 > m_last_tenth) {
            m_last_tenth = percent / 10;
            // Flushed: a script reading the pipe sees each line as it comes.
            m_out << "Progress: " << percent << "% (" << line_counter << "/" << lines
                  << " records)\n"
                  << std::flush;
        }
    }
}

void UploadProgress::failureMet(const UploadFailure& failure) {
    if (m_style == Style::Silent) {
        return;
    }
    // Ends the live line first, or the failure would be written onto its end.
    endLine();
    m_out << failureText(failure) << '\n';
}

void UploadProgress::reportConcluded(const UploadReport& report) {
    traceReport(report, m_diagnostics);
}

void UploadProgress::endLine() {
    // The flag makes a second call harmless: no blank line is added.
    if (m_line_open) {
        m_out << '\n';
        m_line_open = false;
    }
}

}  // namespace lumo::cli
