/*
 * Blocks the calling thread for at least the given number of milliseconds.
 */
#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace lumo {

void SteadyClock::sleepMs(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace lumo
