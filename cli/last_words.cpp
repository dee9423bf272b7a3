/*
 * Keeps a message ready in static storage, so that a signal handler can put it out with nothing
 * but write(2). Ordinary code formats the text into the room that is not published, then publishes
 * that room's index with one atomic store. The handler loads the index once and reads that room
 * alone; -1 means there is nothing to say.
 */
#include "cli/last_words.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <sstream>

#include "cli/cli_support.h"

namespace lumo::cli {
namespace {

constexpr std::size_t kRoom = 4096;

// Two rooms: the handler reads the one published while the next is made in
// the other.
std::array<std::array<char, kRoom>, 2> g_rooms{};
std::array<std::size_t, 2> g_lengths{};
std::atomic<int> g_published{-1};

}  // namespace

void prepareLastWords(const std::string& lines) {
    std::string text;
    std::istringstream each(lines);
    for (std::string line; std::getline(each, line);) {
        text += messageLine(line);
    }
    const int room = g_published.load() == 0 ? 1 : 0;
    g_lengths[static_cast<std::size_t>(room)] = std::min(text.size(), kRoom);
    std::copy_n(text.begin(), g_lengths[static_cast<std::size_t>(room)],
                g_rooms[static_cast<std::size_t>(room)].begin());
    // Stored last: a signal that arrives during the copy still finds the earlier words whole, or
    // none.
    g_published.store(room);
}

void dropLastWords() {
    g_published.store(-1);
}

void writeLastWords() noexcept {
    const int room = g_published.load();
    if (room < 0) {
        return;
    }
    const char* text = g_rooms[static_cast<std::size_t>(room)].data();
    std::size_t left = g_lengths[static_cast<std::size_t>(room)];
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace lumo::cli
