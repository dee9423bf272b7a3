// The clock of the page: a sleep is a wait that lets the page run (its
// events queue meanwhile), and a worker thread's body runs at once, inline,
// since the page has one thread: the probe has finished when connectDevice
// judges it, 500 ms later.
#pragma once

#include "platform/clock.h"

namespace lumo {

class PageClock final : public Clock {
public:
    void sleepMs(std::uint32_t ms) override;
    std::thread startThread(std::function<void()> body) override;
    void joinThread(std::thread& worker) override;
};

}  // namespace lumo
