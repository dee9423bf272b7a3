// The serial line on POSIX systems: a tty device in raw mode.
#pragma once

#include <termios.h>

#include <functional>
#include <string>
#include <utility>

#include "os/posix/low_latency.h"
#include "platform/serial_line.h"

namespace lumo {

// What an opened line asks of its driver for low latency, given the tty's
// file descriptor; true when the driver took it.
using LowLatencyRequest = std::function<bool(int fd)>;

class PosixSerialLine final : public SerialLine {
public:
    explicit PosixSerialLine(LowLatencyRequest request_low_latency = requestLowLatency)
        : m_request_low_latency(std::move(request_low_latency)) {}
    ~PosixSerialLine() override;
    PosixSerialLine(const PosixSerialLine&) = delete;
    PosixSerialLine& operator=(const PosixSerialLine&) = delete;

    bool open(const std::string& device_path) override;
    bool isOpen() const override { return m_fd >= 0; }
    const LineFailure& lastFailure() const override { return m_failure; }
    bool getSettings(LineSettings& settings) override;
    bool setSettings(const LineSettings& settings) override;
    bool purge() override;
    bool bytesWaiting(std::uint32_t& count) override;
    void waitForInput(std::size_t count, std::uint32_t ms) override;
    bool read(std::uint8_t* into, std::size_t count, std::size_t& got) override;
    bool write(const std::uint8_t* from, std::size_t count, std::size_t& written) override;
    void close() override;

    // How long a write may wait for room in the output queue, in total.
    static constexpr int kWriteTimeoutMs = 2000;

    // Gives every line still open its terminal settings and shared use back,
    // as each line's close does: for a program that ends at once (a second
    // Ctrl-C), before it dies. Safe to call from a signal handler.
    static void giveBackOpenLines();
    // Makes Ctrl-C, SIGTERM and SIGHUP give every open line back before the
    // program ends as the signal asks: for the desktop program, which has no
    // stop of its own to wait for. A signal the program was started to ignore
    // stays ignored.
    static void giveBackOpenLinesWhenKilled();

private:
    bool setDtr(bool on);
    // The terminal's settings as found, and its use by others, given back.
    void giveBack();
    // Keeps how `call` failed and answers false.
    bool fail(LineCall call, std::string reason, OpenFailure open = OpenFailure::None);
    bool failWithErrno(LineCall call, int error);

    LowLatencyRequest m_request_low_latency;
    int m_fd = -1;
    LineFailure m_failure;
    termios m_termios{};  // as read by getSettings; setSettings starts from it
    bool m_have_termios = false;
    std::uint32_t m_baud_rate = 19200;  // as set: the time a byte takes on the line
    int m_kept_slot = -1;               // where the settings found at open are kept, or -1
};

class PosixSerialLineFactory final : public SerialLineFactory {
public:
    explicit PosixSerialLineFactory(LowLatencyRequest request_low_latency = requestLowLatency)
        : m_request_low_latency(std::move(request_low_latency)) {}

    std::unique_ptr<SerialLine> makeLine() override;

private:
    LowLatencyRequest m_request_low_latency;
};

}  // namespace lumo
