/*
 * Puts off the choice between the Demo's line and a Web Serial line until a path is known. The
 * factory makes an empty ChosenLine, whose open creates the real line, and the other calls are
 * forwarded to it. Until then they fail or do nothing. The lines hold the Demo by reference, so it
 * must outlive them.
 */
#include "hosts/web/page_lines.h"

#include "hosts/web/web_serial_line.h"

namespace lumo {

namespace {

// Which line a port is on is known when it opens.
class ChosenLine final : public SerialLine {
public:
    explicit ChosenLine(DemoController& demo) : m_demo(demo) {}

    bool open(const std::string& device_path) override {
        if (device_path == kDemoPath) {
            m_line = m_demo.makeLine();
        } else {
            m_line = std::make_unique<WebSerialLine>();
        }
        // The new line stays even if opening fails, so lastFailure can tell the reason. Opening
        // again replaces and destroys the earlier line.
        return m_line->open(device_path);
    }
    bool isOpen() const override { return m_line && m_line->isOpen(); }
    const LineFailure& lastFailure() const override {
        return m_line ? m_line->lastFailure() : m_none;
    }
    bool getSettings(LineSettings& settings) override {
        return m_line && m_line->getSettings(settings);
    }
    bool setSettings(const LineSettings& settings) override {
        return m_line && m_line->setSettings(settings);
    }
    bool purge() override { return m_line && m_line->purge(); }
    bool bytesWaiting(std::uint32_t& count) override {
        // Zeroed first, so the caller has a defined count even without a line.
        count = 0;
        return m_line && m_line->bytesWaiting(count);
    }
    void waitForInput(std::size_t count, std::uint32_t ms) override {
        // Without a line this returns at once; the time is not waited out.
        if (m_line) {
            m_line->waitForInput(count, ms);
        }
    }
    bool read(std::uint8_t* into, std::size_t count, std::size_t& got) override {
        got = 0;
        return m_line && m_line->read(into, count, got);
    }
    bool write(const std::uint8_t* from, std::size_t count, std::size_t& written) override {
        written = 0;
        return m_line && m_line->write(from, count, written);
    }
    void close() override {
        if (m_line) {
            // The line is closed but kept, so its last failure can still be read.
            m_line->close();
        }
    }

private:
    DemoController& m_demo;
    std::unique_ptr<SerialLine> m_line;
    LineFailure m_none{LineCall::Open, OpenFailure::Other, kLineNotOpen};
};

}  // namespace

std::unique_ptr<SerialLine> PageLineFactory::makeLine() {
    return std::make_unique<ChosenLine>(m_demo);
}

}  // namespace lumo
