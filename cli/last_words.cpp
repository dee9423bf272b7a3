/*
 * Holds a message in static memory, so that a signal handler needs only atomic loads and write(2)
 * to put it out. prepareLastWords does the formatting beforehand and publishes the index of the
 * room it filled; writeLastWords follows that index, and dropLastWords sets it back to -1, for
 * nothing to say.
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
std::array<int, 2> g_descriptors{};
std::atomic<int> g_published{-1};

}  // namespace

void prepareLastWords(const std::string& lines, int told_to) {
    std::string text;
    std::istringstream each(lines);
    for (std::string line; std::getline(each, line);) {
        text += told_to >= 0 ? toldLine(kToldMessage, line) : messageLine(line);
    }
    // With room 0 published the words go into room 1; with room 1 or none (-1) published, into
    // room 0.
    const auto room = static_cast<std::size_t>(g_published.load() == 0 ? 1 : 0);
    const std::size_t length = std::min(text.size(), kRoom);
    g_lengths[room] = length;
    g_descriptors[room] = told_to >= 0 ? told_to : STDERR_FILENO;
    std::copy_n(text.begin(), length, g_rooms[room].begin());
    // Published last: a signal that comes earlier still finds the previous words whole, or none,
    // never a half-copied text.
    g_published.store(static_cast<int>(room));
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
    // write may take less than asked: when 100 of 300 bytes went out, the next pass sends the
    // other 200.
    while (left > 0) {
        const ssize_t written = ::write(g_descriptors[static_cast<std::size_t>(room)], text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace lumo::cli
