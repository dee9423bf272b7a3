// One open COM port on which a controller may answer: the line with its
// timeouts, which the bootloader's commands (bootloader.h) are exchanged on,
// and what the probe learnt about the controller on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "device/controller_identity.h"
#include "device/device_context.h"
#include "device/frames.h"
#include "platform/port_id.h"

namespace lumo {

class SerialPort;

// What the probe learnt of the controller on a port.
struct ProbeResult {
    bool present = false;           // the device-present flag as the probe left it
    bool identified = false;        // the controller named itself (ReadInfo answered)
    ControllerIdentity identity{};  // what ReadInfo told, once the controller named itself
    SettingsFrame settings{};       // the ReadEPROM reply, or ReadEPROM and 12 zero bytes
    bool settings_read = false;     // the ReadEPROM reply filled `settings`
};

// Line status after the last poll of the input queue.
struct LineStatus {
    std::uint32_t in_queue = 0;  // bytes waiting to be read
};

class SerialPort {
public:
    static constexpr std::uint32_t kBaudRate = 19200;
    static constexpr std::size_t kReplyBufferSize = 256;

    // Polls of the input queue for one reply, each followed by a pause when
    // the reply is not complete yet.
    struct PollPlan {
        int polls;
        std::uint32_t pause_ms;
    };
    // An awaited reply: 10 ms, then up to 100 polls 15 ms apart (about 1.5 s).
    static constexpr PollPlan kAwaitedReplyPolls{100, 15};
    // A Checksum reply: 10 ms, then up to 5 polls 15 ms apart (about 85 ms).
    static constexpr PollPlan kChecksumPolls{5, 15};
    // A fixed reply: up to 7 polls 10 ms apart (about 70 ms).
    static constexpr PollPlan kFixedReplyPolls{7, 10};

    // Opens and configures the port; never fails outright: see ready().
    SerialPort(const PortId& port, const DeviceContext& context);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // True when all `count` bytes were written.
    bool WriteSerialPort(const std::uint8_t* bytes, std::size_t count);

    // A fixed-length reply of `length` bytes into `destination`: true when
    // the whole reply arrived within the plan's polls. Bytes beyond the
    // reply, up to 255 in all, are dropped; the destination is left as it
    // was when the reply did not come whole.
    bool readFixed(void* destination, std::size_t length, const PollPlan& plan = kFixedReplyPolls);

    // A reply that is only awaited: the reply buffer once at least `count`
    // bytes arrived and were read (10 ms, then up to 100 polls 15 ms apart),
    // or null.
    const std::uint8_t* readData(std::size_t count);
    // The same with another number of polls, for a reply that takes longer.
    const std::uint8_t* readData(std::size_t count, const PollPlan& plan);
    // The reply of `size` bytes that answers `command` (answers()), awaited
    // as readData does. Bytes before it that answer something else, such as
    // the late reply of an earlier exchange, are passed over and the wait
    // goes on; null when no answer came whole within it.
    const std::uint8_t* readAnswer(const CommandData& command, std::size_t size,
                                   const PollPlan& plan = kAwaitedReplyPolls);

    // Drops what waits in the input queue, so that a late reply of an
    // earlier exchange is not taken for the next one's.
    void discardInput();

    // How the port's line failed: why the port did not open (see m_ready),
    // or else in the port's last operation (a write, a read, a purge). No
    // failure when the line did not fail: a reply that never came is the
    // controller's silence, not a failure of the line.
    const LineFailure& lineFailure() const { return m_line_failure; }

    // Whether the port opened and its line settings took: the reads do
    // nothing otherwise.
    bool ready() const { return m_ready; }
    // The port as chosen: COM number, or device name.
    const PortId& portNumber() const { return m_port_number; }
    // Where the exchanges on the port tell what they do.
    Diagnostics& diagnostics() const { return m_diagnostics; }

    // What the probe learnt of the controller on the port (connectDevice
    // keeps it once the probe has ended). Whether the controller named
    // itself: `identity()` holds what its ReadInfo reply told.
    bool identified() const { return m_identified; }
    const ControllerIdentity& identity() const { return m_identity; }
    const SettingsFrame& settings() const { return m_settings; }
    bool settingsRead() const { return m_settings_read; }
    // The device-present flag as the probe left it.
    bool devicePresent() const { return m_device_present; }
    // Takes what the probe learnt, once it has ended.
    void keepProbe(ProbeResult probe);

private:
    bool open();
    // The port did not open: keeps how its line failed, and answers false.
    bool notOpened();
    // An operation starts: the line has not failed in it yet.
    void startOperation() { m_line_failure = {}; }
    // The line's last call failed: keeps how.
    void keepLineFailure() { m_line_failure = m_line->lastFailure(); }
    std::uint32_t pollQueue();
    bool awaitBytes(std::size_t needed, const PollPlan& plan, std::uint32_t& waiting);
    void pause(std::size_t needed, std::uint32_t ms);
    using ReplyBuffer = std::array<std::uint8_t, kReplyBufferSize>;
    // Awaits `size` bytes into `buffer`: 10 ms, then the plan's polls. With
    // a command, only a reply that answers it ends the wait (readAnswer);
    // without, the first `size` bytes do, and every waiting byte is taken.
    const std::uint8_t* awaitReply(ReplyBuffer& buffer, std::size_t size, const PollPlan& plan,
                                   const CommandData* command);
    std::size_t readWaiting(std::uint8_t* into, std::size_t capacity, std::uint32_t waiting);

    // Fields, in the order of the port's record. m_line stands for the handle.
    std::unique_ptr<SerialLine> m_line;
    bool m_ready = false;
    LineStatus m_com_status{};
    PortId m_port_number;
    bool m_identified = false;
    ControllerIdentity m_identity{};  // what the probe's ReadInfo told, once named
    SettingsFrame m_settings{};
    bool m_device_present = false;
    bool m_settings_read = false;  // the probe's ReadEPROM reply filled m_settings

    Diagnostics& m_diagnostics;
    ReplyBuffer m_reply{};
    LineFailure m_line_failure;
};

}  // namespace lumo
