/*
 * Plays a serial line against a simulated controller by stamping each reply byte with the page
 * time from which it may be read. A write goes through DemoLine to send, which runs the model at
 * once and queues its answers; the reading calls then see just the bytes whose time has come.
 * Lines hold a reference to the controller, so it must outlive them, and one taken flag keeps two
 * from being open together.
 */
#include "hosts/web/demo_controller.h"

#include <algorithm>

#include "hosts/web/page_calls.h"

namespace lumo {

namespace {

class DemoLine final : public SerialLine {
public:
    explicit DemoLine(DemoController& demo) : m_demo(demo) {}
    ~DemoLine() override { close(); }

    bool open(const std::string&) override {
        m_failure = {};
        // A second open on the same line is refused as well, and leaves its existing hold on the
        // controller in place.
        if (m_open || !m_demo.takeLine()) {
            m_failure = {LineCall::Open, OpenFailure::Busy, "the Demo is in use"};
            return false;
        }
        m_open = true;
        return true;
    }
    bool isOpen() const override { return m_open; }
    const LineFailure& lastFailure() const override { return m_failure; }
    bool getSettings(LineSettings& settings) override {
        if (!ready(LineCall::GetSettings)) {
            return false;
        }
        settings = m_settings;
        return true;
    }
    bool setSettings(const LineSettings& settings) override {
        if (!ready(LineCall::SetSettings)) {
            return false;
        }
        m_settings = settings;
        return true;
    }
    bool purge() override {
        if (!ready(LineCall::Purge)) {
            return false;
        }
        m_demo.dropArrived();
        return true;
    }
    bool bytesWaiting(std::uint32_t& count) override {
        count = m_open ? static_cast<std::uint32_t>(m_demo.arrived()) : 0;
        return ready(LineCall::QueueStatus);
    }
    void waitForInput(std::size_t count, std::uint32_t ms) override {
        const double deadline = page::nowMs() + ms;
        // With a closed line or too few bytes queued the time is -1, and the whole wait runs out;
        // otherwise it ends at the arrival or the deadline, whichever is earlier.
        const double at = m_open ? m_demo.arrivalOf(count) : -1;
        page::sleepUntil(at >= 0 ? std::min(at, deadline) : deadline);
    }
    bool read(std::uint8_t* into, std::size_t count, std::size_t& got) override {
        got = 0;
        if (!ready(LineCall::Read)) {
            return false;
        }
        got = m_demo.take(into, count);
        return true;
    }
    bool write(const std::uint8_t* from, std::size_t count, std::size_t& written) override {
        written = 0;
        if (!ready(LineCall::Write)) {
            return false;
        }
        m_demo.send(from, count);
        written = count;
        return true;
    }
    void close() override {
        // The destructor also comes here, so a line that never opened must not release the
        // controller while another line holds it.
        if (m_open) {
            m_open = false;
            m_demo.giveBackLine();
        }
    }

private:
    // On a closed line this records which call failed, for lastFailure to report.
    bool ready(LineCall call) {
        if (m_open) {
            return true;
        }
        m_failure = {call, OpenFailure::None, kLineNotOpen};
        return false;
    }

    DemoController& m_demo;
    bool m_open = false;
    LineFailure m_failure;
    LineSettings m_settings;
};

}  // namespace

DemoController::DemoController(const sim::ControllerOptions& options, bool paced)
    : m_model(options), m_paced(paced), m_start(page::nowMs()) {}

std::unique_ptr<SerialLine> DemoController::makeLine() {
    return std::make_unique<DemoLine>(*this);
}

bool DemoController::takeLine() {
    if (m_line_taken) {
        return false;
    }
    m_line_taken = true;
    return true;
}

void DemoController::giveBackLine() {
    m_line_taken = false;
    m_incoming.clear();  // what the controller still sends meets no one
}

double DemoController::lineMs(std::size_t bytes) const {
    return m_paced ? static_cast<double>(lineTimeUs(bytes, 19200)) / 1000.0 : 0.0;
}

void DemoController::send(const std::uint8_t* bytes, std::size_t count) {
    const double now = page::nowMs();
    // Writes queue behind one another: one made at 100 while the line is taken until 105 starts at
    // 105.
    m_line_free = std::max(now, m_line_free) + lineMs(count);
    const double in_at = m_paced ? m_line_free : now;
    const auto model_ms = static_cast<std::uint64_t>(in_at - m_start);
    // The controller answers once the input is in and its previous reply is out. Unpaced, a write
    // at 100 with the controller busy until 130 and a delay of 20 is answered at 150.
    double out_at = std::max(in_at, m_busy_until);
    for (const auto& exchange : m_model.receive(bytes, count, model_ms)) {
        const auto& reply = exchange.response.reply;
        out_at += exchange.response.delay_ms + lineMs(reply.size());
        for (std::uint8_t b : reply) {
            // All bytes of a reply share the time its last one is through, so a reply becomes
            // readable as a whole.
            m_incoming.push_back({out_at, b});
        }
    }
    m_busy_until = out_at;
}

double DemoController::arrivalOf(std::size_t count) const {
    if (count == 0) {
        return page::nowMs();
    }
    // The count starts at one: the third unread byte is at index 2.
    return count <= m_incoming.size() ? m_incoming[count - 1].at : -1;
}

std::size_t DemoController::arrived() const {
    const double now = page::nowMs();
    std::size_t n = 0;
    // Stops at the first byte still to come, which relies on the queue being in order of time.
    while (n < m_incoming.size() && m_incoming[n].at <= now) {
        ++n;
    }
    return n;
}

std::size_t DemoController::take(std::uint8_t* into, std::size_t count) {
    const std::size_t n = std::min(count, arrived());
    for (std::size_t i = 0; i < n; ++i) {
        into[i] = m_incoming.front().value;
        m_incoming.pop_front();
    }
    return n;
}

void DemoController::dropArrived() {
    const std::size_t n = arrived();
    // Replies still on their way stay queued and arrive after the purge.
    m_incoming.erase(m_incoming.begin(), m_incoming.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace lumo
