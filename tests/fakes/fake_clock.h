// A clock whose time only moves when threads sleep on it. All threads started
// through it share one time line: a sleeper wakes only when every other
// thread on the line is asleep (or has finished) and its wake time is the
// earliest, so the order of events is that of a real clock, only instant.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace lumo::test {

class FakeClock final : public Clock {
public:
    void sleepMs(std::uint32_t ms) override;
    std::thread startThread(std::function<void()> body) override;
    void joinThread(std::thread& worker) override;

    std::uint64_t nowMs() const;
    // Every sleep, in the order the sleeps ended.
    std::vector<std::uint32_t> sleeps() const;
    int threadsStarted() const;

    // Makes startThread fail as a system out of threads does.
    bool refuse_threads = false;

private:
    using Wake = std::pair<std::uint64_t, std::uint64_t>;  // wake time, ticket

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_now = 0;
    std::uint64_t m_next_ticket = 0;
    int m_running = 1;  // threads on the time line that are not joining another
    int m_started = 0;
    std::set<Wake> m_sleepers;
    std::vector<std::uint32_t> m_sleeps;
};

}  // namespace lumo::test
