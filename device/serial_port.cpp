#include "device/serial_port.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace lumo {
namespace {

constexpr std::uint32_t kAwaitFirstPauseMs = 10;  // before an awaited or checksum reply

constexpr std::size_t kFixedReplyReadLimit = 255;

}  // namespace

SerialPort::SerialPort(const PortId& port, const DeviceContext& context)
    : m_line(context.lines.makeLine()), m_port_number(port), m_diagnostics(context.diagnostics) {
    m_ready = open();
    if (m_ready && !m_line->purge()) {
        keepLineFailure();
    }
}

// A port whose line does not open, or whose line settings cannot be read or
// set, did not open: not ready, and how the line failed is kept for whoever
// shows the outcome.
bool SerialPort::notOpened() {
    m_line_failure = m_line ? m_line->lastFailure() : LineFailure{LineCall::Open, {}, {}};
    if (m_line_failure.open == OpenFailure::None) {
        m_line_failure.open = OpenFailure::Other;
    }
    return false;
}

bool SerialPort::open() {
    if (!m_line || !m_line->open(m_port_number.devicePath())) {
        return notOpened();
    }
    LineSettings settings;
    if (!m_line->getSettings(settings)) {
        m_diagnostics.console("Warning: Failed to get current serial params");
        return notOpened();
    }
    settings.dtr = false;
    settings.baud_rate = kBaudRate;
    settings.byte_size = 8;
    settings.parity = Parity::None;
    settings.stop_bits = StopBits::One;
    if (!m_line->setSettings(settings)) {
        m_diagnostics.console("Warning: could not set serial port params\n");
        return notOpened();
    }
    return true;
}

void SerialPort::keepProbe(ProbeResult probe) {
    m_device_present = probe.present;
    m_identified = probe.identified;
    m_identity = probe.identity;
    m_settings = probe.settings;
    m_settings_read = probe.settings_read;
}

SerialPort::~SerialPort() {
    if (!m_line) {
        return;
    }
    if (m_ready) {
        m_ready = false;
        m_line->purge();
    }
    m_line->close();
}

bool SerialPort::WriteSerialPort(const std::uint8_t* bytes, std::size_t count) {
    if (!m_line) {
        return false;
    }
    startOperation();
    std::size_t written = 0;
    if (!m_line->write(bytes, count, written)) {
        keepLineFailure();
        m_line->bytesWaiting(m_com_status.in_queue);  // a Win32 line takes more once asked
        return false;
    }
    m_diagnostics.frame(FrameDirection::Sent, {bytes, written});
    if (written != count) {
        m_line_failure = {LineCall::Write, OpenFailure::None, {}, written, count};
        return false;
    }
    return true;
}

std::uint32_t SerialPort::pollQueue() {
    if (!m_line->bytesWaiting(m_com_status.in_queue)) {
        keepLineFailure();
        m_com_status.in_queue = 0;  // a line that cannot be asked has nothing to read
    }
    return m_com_status.in_queue;
}

// A pause of a read: over as soon as the awaited bytes are waiting, otherwise
// exactly `ms` long.
void SerialPort::pause(std::size_t needed, std::uint32_t ms) {
    m_line->waitForInput(needed, ms);
}

bool SerialPort::awaitBytes(std::size_t needed, const PollPlan& plan, std::uint32_t& waiting) {
    for (int poll = 1;; ++poll) {
        waiting = pollQueue();
        if (waiting >= needed) {
            return true;
        }
        pause(needed, plan.pause_ms);
        if (poll == plan.polls) {
            return false;  // late bytes stay queued for the next read
        }
    }
}

std::size_t SerialPort::readWaiting(std::uint8_t* into, std::size_t capacity,
                                    std::uint32_t waiting) {
    std::size_t got = 0;
    if (!m_line->read(into, std::min<std::size_t>(waiting, capacity), got)) {
        keepLineFailure();
        return 0;
    }
    if (got > 0) {
        m_diagnostics.frame(FrameDirection::Received, {into, got});
    }
    return got;
}

bool SerialPort::readFixed(void* destination, std::size_t length, const PollPlan& plan) {
    std::array<std::uint8_t, kReplyBufferSize> local{};
    if (!m_ready) {
        return false;
    }
    startOperation();
    std::uint32_t waiting = 0;
    if (!awaitBytes(length, plan, waiting)) {
        return false;
    }
    // Every waiting byte up to 255 is taken: what follows the reply is dropped.
    const std::size_t got = readWaiting(local.data(), kFixedReplyReadLimit, waiting);
    if (got < length) {
        return false;  // a line that lost bytes leaves the destination as it was
    }
    std::memcpy(destination, local.data(), length);
    return true;
}

const std::uint8_t* SerialPort::readData(std::size_t count) {
    return readData(count, kAwaitedReplyPolls);
}

const std::uint8_t* SerialPort::readData(std::size_t count, const PollPlan& plan) {
    return awaitReply(m_reply, count, plan, nullptr);
}

const std::uint8_t* SerialPort::readAnswer(const CommandData& command, std::size_t size,
                                           const PollPlan& plan) {
    return awaitReply(m_reply, size, plan, &command);
}

namespace {

// The first `size` bytes among the `held` that answer `command`. When none
// does, only the last bytes that may still begin the answer are kept.
const std::uint8_t* findAnswer(std::uint8_t* bytes, std::size_t& held, std::size_t size,
                               const CommandData& command) {
    for (std::size_t at = 0; at + size <= held; ++at) {
        if (answers(bytes + at, command)) {
            return bytes + at;
        }
    }
    const std::size_t kept = std::min(held, size - 1);
    std::memmove(bytes, bytes + held - kept, kept);
    held = kept;
    return nullptr;
}

}  // namespace

const std::uint8_t* SerialPort::awaitReply(ReplyBuffer& buffer, std::size_t size,
                                           const PollPlan& plan, const CommandData* command) {
    if (!m_ready) {
        return nullptr;
    }
    startOperation();
    pause(size, kAwaitFirstPauseMs);
    std::size_t held = 0;  // bytes read that may still hold the reply
    for (int poll = 1;; ++poll) {
        const std::uint32_t waiting = pollQueue();
        if (held + waiting >= size) {
            held += readWaiting(buffer.data() + held, buffer.size() - held, waiting);
            if (command == nullptr) {
                return held >= size ? buffer.data() : nullptr;
            }
            if (const std::uint8_t* answer = findAnswer(buffer.data(), held, size, *command)) {
                return answer;
            }
        }
        pause(size - held, plan.pause_ms);
        if (poll == plan.polls) {
            return nullptr;  // late bytes stay queued for the next read
        }
    }
}

void SerialPort::discardInput() {
    if (!m_line || !m_ready) {
        return;
    }
    startOperation();
    if (!m_line->purge()) {
        keepLineFailure();
    }
}

}  // namespace lumo
