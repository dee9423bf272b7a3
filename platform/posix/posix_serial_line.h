// The serial line on POSIX systems: a tty device in raw mode.
#pragma once

#include <termios.h>

#include "platform/serial_line.h"

namespace lumo {

class PosixSerialLine final : public SerialLine {
public:
    PosixSerialLine() = default;
    ~PosixSerialLine() override;
    PosixSerialLine(const PosixSerialLine&) = delete;
    PosixSerialLine& operator=(const PosixSerialLine&) = delete;

    bool open(const std::string& device_path) override;
    bool isOpen() const override { return m_fd >= 0; }
    OpenFailure openFailure() const override { return m_open_failure; }
    bool getSettings(LineSettings& settings) override;
    bool setSettings(const LineSettings& settings) override;
    bool purge() override;
    bool clearErrors(std::uint32_t& errors, std::uint32_t& bytes_waiting) override;
    void waitForInput(std::size_t count, std::uint32_t ms) override;
    bool read(std::uint8_t* into, std::size_t count, std::size_t& got) override;
    bool write(const std::uint8_t* from, std::size_t count, std::size_t& written) override;
    void close() override;

    // How long a write may wait for room in the output queue, in total.
    static constexpr int kWriteTimeoutMs = 2000;

private:
    bool setDtr(bool on);

    int m_fd = -1;
    OpenFailure m_open_failure = OpenFailure::None;
    termios m_termios{};  // as read by getSettings; setSettings starts from it
    bool m_have_termios = false;
};

class PosixSerialLineFactory final : public SerialLineFactory {
public:
    std::unique_ptr<SerialLine> makeLine() override;
};

}  // namespace lumo
