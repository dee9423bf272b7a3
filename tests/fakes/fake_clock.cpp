/*
 * Moves time by agreement between threads. Each sleeper files its wake time in a shared set, and
 * the front one advances the clock once the set is as large as m_running. Starting, finishing and
 * joining threads adjust that count.
 */
#include "fakes/fake_clock.h"

#include <system_error>

namespace lumo::test {

void FakeClock::sleepMs(std::uint32_t ms) {
    std::unique_lock lock(m_mutex);
    // The ticket breaks ties: two threads due at 50 wake in the order they called.
    const Wake mine{m_now + ms, m_next_ticket++};
    m_sleepers.insert(mine);
    m_changed.notify_all();
    m_changed.wait(lock, [&] {
        return static_cast<int>(m_sleepers.size()) == m_running && *m_sleepers.begin() == mine;
    });
    m_now = mine.first;
    m_sleepers.erase(mine);
    m_sleeps.push_back(ms);
    m_changed.notify_all();
}

std::thread FakeClock::startThread(std::function<void()> body) {
    if (refuse_threads) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    {
        // Counted before the thread exists, so no sleeper can advance time ahead of its first
        // step.
        std::lock_guard lock(m_mutex);
        ++m_running;
        ++m_started;
    }
    try {
        return std::thread([this, body = std::move(body)] {
            body();
            std::lock_guard lock(m_mutex);
            --m_running;
            m_changed.notify_all();
        });
    } catch (...) {
        std::lock_guard lock(m_mutex);
        --m_running;
        throw;
    }
}

void FakeClock::joinThread(std::thread& worker) {
    {
        std::lock_guard lock(m_mutex);
        --m_running;  // waiting for the worker, not for time
        m_changed.notify_all();
    }
    // Joined without the mutex, which the worker needs in order to finish.
    worker.join();
    std::lock_guard lock(m_mutex);
    ++m_running;
}

std::uint64_t FakeClock::nowMs() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

std::vector<std::uint32_t> FakeClock::sleeps() const {
    std::lock_guard lock(m_mutex);
    return m_sleeps;
}

int FakeClock::threadsStarted() const {
    std::lock_guard lock(m_mutex);
    return m_started;
}

}  // namespace lumo::test
