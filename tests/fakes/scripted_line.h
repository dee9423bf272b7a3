// A serial line played by a script: replies arrive when the test says, at a
// time on the fake clock, and every call the port makes is recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "platform/serial_line.h"

namespace lumo::test {

using Bytes = std::vector<std::uint8_t>;

// What the line does and what happened on it; shared by the test and the
// lines that the factory hands out.
class LineScript {
public:
    explicit LineScript(FakeClock& clock) : m_clock(clock) {}

    // Failures to play.
    bool fail_open = false;
    OpenFailure fail_open_reason = OpenFailure::PermissionDenied;  // why fail_open fails
    // The system's text that each failure played carries, as a real line's
    // does ("Input/output error"); none when empty.
    std::string system_reason;
    std::set<std::string> present_paths;  // when given, other paths do not open
    bool fail_get_settings = false;
    bool fail_set_settings = false;
    bool fail_write = false;
    bool short_write = false;
    // The device is gone (a USB adapter pulled out): every call on the open
    // line fails until it is closed.
    bool hung_up = false;
    // A read delivers this many bytes fewer than the queue status announced,
    // as a driver may after a line error; the lost bytes are gone.
    std::size_t read_loses = 0;
    std::uint32_t write_ms = 0;  // how long a write takes on the fake clock

    // Answers a written frame; the answer arrives reply_after_ms later.
    std::function<Bytes(const Bytes& written)> responder;
    std::uint32_t reply_after_ms = 0;

    // Bytes that arrive at the given time (now when 0 and the clock is at 0).
    void arriveAt(std::uint64_t at_ms, Bytes bytes);
    void arriveNow(Bytes bytes) { arriveAt(m_clock.nowMs(), std::move(bytes)); }

    std::vector<Bytes> written() const;
    std::vector<std::string> events() const;
    std::size_t queued() const;  // bytes arrived and not read
    LineSettings applied() const;
    bool isOpen() const;

private:
    friend class ScriptedLine;
    struct Arrival {
        std::uint64_t at_ms;
        Bytes bytes;
    };

    void note(std::string event);
    void takeArrivals();  // moves what has arrived by now into the input queue

    FakeClock& m_clock;
    mutable std::mutex m_mutex;
    std::vector<Arrival> m_arrivals;
    std::deque<std::uint8_t> m_input;
    std::vector<Bytes> m_written;
    std::vector<std::string> m_events;
    LineSettings m_applied{};
    bool m_open = false;
};

class ScriptedLine final : public SerialLine {
public:
    explicit ScriptedLine(std::shared_ptr<LineScript> script) : m_script(std::move(script)) {}

    bool open(const std::string& device_path) override;
    bool isOpen() const override { return m_open; }
    const LineFailure& lastFailure() const override { return m_failure; }
    bool getSettings(LineSettings& settings) override;
    bool setSettings(const LineSettings& settings) override;
    bool purge() override;
    bool bytesWaiting(std::uint32_t& count) override;
    // Sleeps on the fake clock until the scripted arrivals bring `count`
    // bytes, or `ms`. Arrivals scripted by another thread during the wait
    // are seen at its end, as the tool's one reader never needs otherwise.
    void waitForInput(std::size_t count, std::uint32_t ms) override;
    bool read(std::uint8_t* into, std::size_t count, std::size_t& got) override;
    bool write(const std::uint8_t* from, std::size_t count, std::size_t& written) override;
    void close() override;

private:
    // Keeps how `call` failed, with the script's reason, and answers false.
    bool fail(LineCall call, OpenFailure open = OpenFailure::None);
    // Open, and its device still there.
    bool usable() const { return m_open && !m_script->hung_up; }

    std::shared_ptr<LineScript> m_script;
    bool m_open = false;
    LineFailure m_failure;
};

class ScriptedLineFactory final : public SerialLineFactory {
public:
    explicit ScriptedLineFactory(std::shared_ptr<LineScript> script)
        : m_script(std::move(script)) {}
    std::unique_ptr<SerialLine> makeLine() override {
        return std::make_unique<ScriptedLine>(m_script);
    }

private:
    std::shared_ptr<LineScript> m_script;
};

}  // namespace lumo::test
