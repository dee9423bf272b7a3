/*
 * Writes diagnostics out as they come: a frame is turned into one line of text and goes through
 * debug() straight to the standard error descriptor, while console text goes to standard output
 * through stdio.
 */
#include "os/posix/exchange_diagnostics.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace lumo {

void ExchangeDiagnostics::frame(FrameDirection direction, std::span<const std::uint8_t> bytes) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - m_start);
    // The prefix fits with room to spare: 12345 ms sent gives 12.345 tx, padded to 8 + 1 + 3 + 1 +
    // 2 = 15 characters, and a closing null.
    char time[32];
    std::snprintf(time, sizeof time, "%8lld.%03lld %s",
                  static_cast<long long>(elapsed.count() / 1000),
                  static_cast<long long>(elapsed.count() % 1000),
                  direction == FrameDirection::Sent ? "tx" : "rx");
    std::string line = time;
    for (const std::uint8_t byte : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, " %02X", byte);
        line += pair;
    }
    line += '\n';
    debug(line);  // one write: lines of the probe's thread never mix with others
}

void ExchangeDiagnostics::debug(std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;  // an error stream that cannot be written loses its lines, nothing else
        }
        done += static_cast<std::size_t>(n);
    }
}

void ExchangeDiagnostics::console(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    // stdout may be buffered, so without the flush the text could appear much later.
    std::fflush(stdout);
}

}  // namespace lumo
