// The clock the device link waits on: the 10 ms and 15 ms polls of a reply,
// the 500 ms probe decision and the pauses around a controller restart.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

namespace lumo {

class Clock {
public:
    virtual ~Clock() = default;

    virtual void sleepMs(std::uint32_t ms) = 0;

    // Worker threads are started and joined through the clock, so that a
    // simulated clock can keep one time line across the window's thread and
    // the probe. The real clock simply starts and joins a std::thread.
    virtual std::thread startThread(std::function<void()> body) {
        return std::thread(std::move(body));
    }
    virtual void joinThread(std::thread& worker) { worker.join(); }
};

// Sleeps for real.
class SteadyClock final : public Clock {
public:
    void sleepMs(std::uint32_t ms) override;
};

}  // namespace lumo
