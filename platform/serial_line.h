// One serial line as the operating system offers it: the handful of calls that
// SerialPort makes on a COM handle (open, line settings, purge, queue status,
// read, write, close).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace lumo {

enum class Parity : std::uint8_t { None, Odd, Even };
enum class StopBits : std::uint8_t { One, Two };

// Why a port could not be opened, for a message the user can act on.
enum class OpenFailure : std::uint8_t {
    None,
    PermissionDenied,  // the user may not open the device
    Busy,              // another program holds it
    Missing,           // no such device (unplugged, or a name that is no port)
    NotSerial,         // the device is no serial line
    Other,
};

// The calls of a line that can fail.
enum class LineCall : std::uint8_t {
    None,
    Open,
    GetSettings,
    SetSettings,
    Purge,
    QueueStatus,  // asking how many received bytes wait
    Read,
    Write,
};

// How a call of a line failed: which call, for an open the kind of refusal,
// and the system's own reason, so that the message shown at the end can
// name it; for a write the line took only in part, how much of it.
struct LineFailure {
    LineCall call = LineCall::None;
    OpenFailure open = OpenFailure::None;  // set when the port could not be opened
    std::string reason;                    // the system's text; empty when it gave none
    std::size_t written = 0;               // a write taken in part: the bytes that went out,
    std::size_t asked = 0;                 // of those it was given

    bool failed() const { return call != LineCall::None; }
    bool operator==(const LineFailure&) const = default;
};

// The reasons a line gives where the system has no text of its own.
inline constexpr const char* kLineNotOpen = "the port is not open";
inline constexpr const char* kLineTimedOut = "timed out";

// The time `bytes` take on a line of `baud_rate` baud with 8 data bits, no
// parity and one stop bit: ten bits each, in microseconds, rounded up.
constexpr std::uint64_t lineTimeUs(std::size_t bytes, std::uint32_t baud_rate) {
    return (std::uint64_t{bytes} * 10 * 1'000'000 + baud_rate - 1) / baud_rate;
}

struct LineSettings {
    std::uint32_t baud_rate = 0;
    std::uint8_t byte_size = 8;
    Parity parity = Parity::None;
    StopBits stop_bits = StopBits::One;
    bool dtr = false;  // data terminal ready held on
};

class SerialLine {
public:
    virtual ~SerialLine() = default;

    // Opens the device exclusively: a port already held, here or elsewhere,
    // fails to open.
    virtual bool open(const std::string& device_path) = 0;
    virtual bool isOpen() const = 0;
    // How the last call that failed went wrong; every call that answers
    // false sets it, and open() clears it first.
    virtual const LineFailure& lastFailure() const = 0;

    virtual bool getSettings(LineSettings& settings) = 0;
    virtual bool setSettings(const LineSettings& settings) = 0;

    // Discards whatever the input and output queues hold.
    virtual bool purge() = 0;

    // Tells how many received bytes wait in the input queue. A Win32 line
    // clears its error state in the same call, as the system asks before the
    // line takes more after an error.
    virtual bool bytesWaiting(std::uint32_t& count) = 0;

    // Waits up to `ms` milliseconds until at least `count` received bytes
    // wait in the input queue: returns as soon as they do, and after exactly
    // `ms` when they never do. A line that is not open waits the full time.
    virtual void waitForInput(std::size_t count, std::uint32_t ms) = 0;

    // Takes up to `count` bytes that are already waiting; never waits.
    virtual bool read(std::uint8_t* into, std::size_t count, std::size_t& got) = 0;

    // Writes `count` bytes, waiting a bounded time for room in the output
    // queue; `written` tells how many went out.
    virtual bool write(const std::uint8_t* from, std::size_t count, std::size_t& written) = 0;

    virtual void close() = 0;
};

// Makes the lines that ports open: the system's own, or a test double.
class SerialLineFactory {
public:
    virtual ~SerialLineFactory() = default;
    virtual std::unique_ptr<SerialLine> makeLine() = 0;
};

}  // namespace lumo
