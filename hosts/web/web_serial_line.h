// A serial line on Web Serial: the port the page's list names, opened at
// 19200 baud 8N1 with DTR off by the page (hosts/web/page/lumo_serial.js).
// Opening, writing and waiting are waits that let the page run; reading and
// the queue's count take what the page has buffered.
#pragma once

#include <string>

#include "platform/serial_line.h"

namespace lumo {

// The port list's entry that asks the browser for a port not yet granted.
inline constexpr const char* kNewPortEntry = "New port...";

class WebSerialLine final : public SerialLine {
public:
    ~WebSerialLine() override { close(); }

    // `device_path` is "/dev/" and the port's name in the list.
    bool open(const std::string& device_path) override;
    bool isOpen() const override { return !m_name.empty(); }
    const LineFailure& lastFailure() const override { return m_failure; }
    bool getSettings(LineSettings& settings) override;
    bool setSettings(const LineSettings& settings) override;
    bool purge() override;
    bool bytesWaiting(std::uint32_t& count) override;
    void waitForInput(std::size_t count, std::uint32_t ms) override;
    bool read(std::uint8_t* into, std::size_t count, std::size_t& got) override;
    bool write(const std::uint8_t* from, std::size_t count, std::size_t& written) override;
    void close() override;

private:
    // False, with the failure, when the page says the line failed.
    bool healthy(LineCall call);
    void fail(LineCall call, const std::string& page_failure);

    std::string m_name;  // the open port's name; empty while closed
    LineSettings m_settings{19200};
    LineFailure m_failure;
};

}  // namespace lumo
