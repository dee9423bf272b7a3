/*
 * Plays a serial port from memory, with the lines opened on one script sharing its lock, input
 * queue and open flag. Scripted bytes wait as arrivals and move to the input queue when a purge,
 * status query, wait or read finds them due. A write records its frame and scripts the responder's
 * answer as a new arrival, for a later wait and read to pick up. Sleeps and the responder run
 * outside the lock.
 */
#include "fakes/scripted_line.h"

#include <algorithm>

namespace lumo::test {

void LineScript::arriveAt(std::uint64_t at_ms, Bytes bytes) {
    std::lock_guard lock(m_mutex);
    m_arrivals.push_back({at_ms, std::move(bytes)});
}

std::vector<Bytes> LineScript::written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

std::vector<std::string> LineScript::events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

// Arrivals not yet moved to the input queue count too, whatever their due time.
std::size_t LineScript::queued() const {
    std::lock_guard lock(m_mutex);
    std::size_t pending = 0;
    for (const auto& arrival : m_arrivals) {
        pending += arrival.bytes.size();
    }
    return m_input.size() + pending;
}

LineSettings LineScript::applied() const {
    std::lock_guard lock(m_mutex);
    return m_applied;
}

bool LineScript::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_open;
}

// The caller already holds m_mutex, as for takeArrivals; the mutex is not recursive, so neither
// may lock it again.
void LineScript::note(std::string event) {
    m_events.push_back(std::move(event));
}

void LineScript::takeArrivals() {
    const std::uint64_t now = m_clock.nowMs();
    // Stable, so arrivals due at the same time keep the order they were scripted in. The loop
    // below and waitForInput both rely on the order by time.
    std::stable_sort(m_arrivals.begin(), m_arrivals.end(),
                     [](const Arrival& a, const Arrival& b) { return a.at_ms < b.at_ms; });
    auto it = m_arrivals.begin();
    for (; it != m_arrivals.end() && it->at_ms <= now; ++it) {
        m_input.insert(m_input.end(), it->bytes.begin(), it->bytes.end());
    }
    m_arrivals.erase(m_arrivals.begin(), it);
}

bool ScriptedLine::fail(LineCall call, OpenFailure open) {
    m_failure = {call, open, m_script->system_reason};
    return false;
}

bool ScriptedLine::open(const std::string& device_path) {
    std::lock_guard lock(m_script->m_mutex);
    m_script->note("open " + device_path);
    m_failure = {};
    const auto& present = m_script->present_paths;
    // The first that applies wins: a scripted failure, a port already open on this script, then a
    // path not among those present.
    const OpenFailure failure = m_script->fail_open ? m_script->fail_open_reason
                                : m_script->m_open  ? OpenFailure::Busy
                                : !present.empty() && present.count(device_path) == 0
                                    ? OpenFailure::Missing
                                    : OpenFailure::None;
    if (failure != OpenFailure::None) {
        return fail(LineCall::Open, failure);
    }
    m_open = m_script->m_open = true;
    return true;
}

bool ScriptedLine::getSettings(LineSettings& settings) {
    std::lock_guard lock(m_script->m_mutex);
    m_script->note("get");
    // Filled in even when the call fails, and the same whatever setSettings applied.
    settings = LineSettings{9600, 7, Parity::Even, StopBits::Two, true};
    return (usable() && !m_script->fail_get_settings) || fail(LineCall::GetSettings);
}

bool ScriptedLine::setSettings(const LineSettings& settings) {
    std::lock_guard lock(m_script->m_mutex);
    m_script->note("set");
    if (!usable() || m_script->fail_set_settings) {
        return fail(LineCall::SetSettings);
    }
    m_script->m_applied = settings;
    return true;
}

bool ScriptedLine::purge() {
    std::lock_guard lock(m_script->m_mutex);
    m_script->note("purge");
    m_script->takeArrivals();  // what has arrived by now is in the driver's queue
    // Arrivals due later stay scripted, so a reply still on its way survives the purge.
    m_script->m_input.clear();
    return usable() || fail(LineCall::Purge);
}

bool ScriptedLine::bytesWaiting(std::uint32_t& count) {
    std::lock_guard lock(m_script->m_mutex);
    m_script->takeArrivals();
    count = static_cast<std::uint32_t>(m_script->m_input.size());
    return usable() || fail(LineCall::QueueStatus);
}

void ScriptedLine::waitForInput(std::size_t count, std::uint32_t ms) {
    std::uint64_t wait = ms;
    {
        std::lock_guard lock(m_script->m_mutex);
        m_script->takeArrivals();  // sorted by time, what is due is queued
        std::size_t have = m_script->m_input.size();
        if (m_open && have >= count) {
            return;
        }
        const std::uint64_t now = m_script->m_clock.nowMs();
        // With 4 bytes queued, 10 wanted, the clock at 100 and arrivals of 3 bytes at 120 and 5 at
        // 150, the sum goes 7, then 12, and the wait is 50 ms, or `ms` if shorter. When the bytes
        // never suffice, the full `ms` passes.
        for (const auto& arrival : m_script->m_arrivals) {
            have += arrival.bytes.size();
            if (m_open && have >= count) {
                wait = std::min<std::uint64_t>(ms, arrival.at_ms - now);
                break;
            }
        }
    }
    if (wait > 0) {
        m_script->m_clock.sleepMs(static_cast<std::uint32_t>(wait));
    }
}

bool ScriptedLine::read(std::uint8_t* into, std::size_t count, std::size_t& got) {
    std::lock_guard lock(m_script->m_mutex);
    m_script->note("read " + std::to_string(count));
    m_script->takeArrivals();
    auto& input = m_script->m_input;
    const std::size_t taken = std::min(count, input.size());
    // With 8 bytes queued, count 10 and read_loses 3, taken is 8 and got is 5; all 8 leave the
    // queue below. The inner min stops got from wrapping below 0.
    got = taken - std::min(taken, m_script->read_loses);
    std::copy_n(input.begin(), got, into);
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(taken));
    return usable() || fail(LineCall::Read);
}

bool ScriptedLine::write(const std::uint8_t* from, std::size_t count, std::size_t& written) {
    written = 0;
    Bytes frame(from, from + count);
    std::uint32_t write_ms = 0;
    {
        std::lock_guard lock(m_script->m_mutex);
        m_script->note("write " + std::to_string(count));
        if (!usable() || m_script->fail_write) {
            return fail(LineCall::Write);
        }
        if (m_script->short_write) {
            // A count of 5 becomes 2 in the record, the responder's frame and `written`, yet the
            // call answers true.
            frame.resize(count / 2);
        }
        m_script->m_written.push_back(frame);
        write_ms = m_script->write_ms;
    }
    if (write_ms > 0) {
        m_script->m_clock.sleepMs(write_ms);
    }
    written = frame.size();
    if (m_script->responder) {
        // Unlocked, because arriveAt takes the lock. The delay counts from the write's end: begun
        // at 100 with write_ms 5 and reply_after_ms 20, the reply is due at 125.
        Bytes reply = m_script->responder(frame);
        if (!reply.empty()) {
            m_script->arriveAt(m_script->m_clock.nowMs() + m_script->reply_after_ms,
                               std::move(reply));
        }
    }
    return true;
}

void ScriptedLine::close() {
    std::lock_guard lock(m_script->m_mutex);
    // A line refused as Busy is not open itself, so closing it leaves the other line's shared flag
    // alone.
    if (m_open) {
        m_script->note("close");
        m_open = m_script->m_open = false;
    }
}

}  // namespace lumo::test
