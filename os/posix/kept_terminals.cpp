#include "os/posix/kept_terminals.h"

#include <signal.h>
#include <sys/ioctl.h>

#include <atomic>
#include <mutex>

namespace lumo {
namespace {

// A slot is filled before its descriptor is published, so a signal handler
// reads only whole slots.
struct KeptTerminal {
    std::atomic<int> fd{-1};
    termios settings{};
};
constexpr int kKeptTerminals = 16;
KeptTerminal g_kept[kKeptTerminals];
std::mutex g_kept_mutex;  // one claimer of a slot at a time

void giveBackTerminal(int fd, const termios& settings) {
    ::tcsetattr(fd, TCSANOW, &settings);
    ::ioctl(fd, TIOCNXCL);
}

extern "C" void giveBackAndEnd(int signal) {
    giveBackEveryKeptTerminal();
    // The handler was reset: once it returns, the signal does what it does by default.
    ::raise(signal);
}

}  // namespace

int keepTerminal(int fd, const termios& settings) {
    std::lock_guard lock(g_kept_mutex);
    for (int i = 0; i < kKeptTerminals; ++i) {
        if (g_kept[i].fd.load() < 0) {
            g_kept[i].settings = settings;
            g_kept[i].fd.store(fd);
            return i;
        }
    }
    return -1;
}

void giveBackKeptTerminal(int slot) {
    KeptTerminal& kept = g_kept[slot];
    giveBackTerminal(kept.fd.load(), kept.settings);
    std::lock_guard lock(g_kept_mutex);
    kept.fd.store(-1);
}

void giveBackEveryKeptTerminal() noexcept {
    for (KeptTerminal& kept : g_kept) {
        const int fd = kept.fd.load();
        if (fd >= 0) {
            giveBackTerminal(fd, kept.settings);
        }
    }
}

void giveBackKeptTerminalsWhenKilled() {
    struct sigaction action {};
    action.sa_handler = giveBackAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction found {};
        ::sigaction(signal, nullptr, &found);
        if (found.sa_handler != SIG_IGN) {  // started with nohup, say: still ignored
            ::sigaction(signal, &action, nullptr);
        }
    }
}

}  // namespace lumo
