/*
 * Runs a worker's body to its end before startThread returns an empty std::thread, which
 * joinThread skips because joining it would throw.
 */
#include "hosts/web/page_clock.h"

#include "hosts/web/page_calls.h"

namespace lumo {

void PageClock::sleepMs(std::uint32_t ms) {
    page::sleepUntil(page::nowMs() + ms);
}

std::thread PageClock::startThread(std::function<void()> body) {
    body();
    return std::thread();
}

void PageClock::joinThread(std::thread& worker) {
    if (worker.joinable()) {
        worker.join();
    }
}

}  // namespace lumo
