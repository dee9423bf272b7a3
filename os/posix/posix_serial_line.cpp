#include "os/posix/posix_serial_line.h"

#include "os/posix/kept_terminals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

namespace lumo {
namespace {

// The reason of a write whose line reported a hang-up or an error instead of
// room in its output queue.
constexpr const char* kHungUp = "the line hung up";

struct BaudEntry {
    std::uint32_t rate;
    speed_t code;
};

constexpr BaudEntry kBaudRates[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

bool baudCode(std::uint32_t rate, speed_t& code) {
    for (const auto& entry : kBaudRates) {
        if (entry.rate == rate) {
            code = entry.code;
            return true;
        }
    }
    return false;
}

std::uint32_t baudRate(speed_t code) {
    for (const auto& entry : kBaudRates) {
        if (entry.code == code) {
            return entry.rate;
        }
    }
    return 0;
}

tcflag_t byteSizeFlag(std::uint8_t size) {
    switch (size) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

std::uint8_t byteSize(tcflag_t cflag) {
    switch (cflag & CSIZE) {
        case CS5:
            return 5;
        case CS6:
            return 6;
        case CS7:
            return 7;
        default:
            return 8;
    }
}

OpenFailure openFailureOf(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return OpenFailure::PermissionDenied;
        case EBUSY:
            return OpenFailure::Busy;  // a tty held with TIOCEXCL
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return OpenFailure::Missing;
        case ENOTDIR:
        case EISDIR:
            return OpenFailure::NotSerial;
        default:
            return OpenFailure::Other;
    }
}

// The system's text for an errno value, as strerror gives it (and safe on
// the probe's thread).
std::string systemReason(int error) {
    return std::generic_category().message(error);
}

// Whether another program holds the terminal with TIOCEXCL. Root opens such
// a terminal all the same, so the terminal is asked, where the system can
// tell (TIOCGEXCL), before anything is written to it.
bool heldExclusively(int fd) {
#ifdef TIOCGEXCL
    int exclusive = 0;
    return ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
#else
    (void)fd;
    return false;
#endif
}

}  // namespace

PosixSerialLine::~PosixSerialLine() {
    close();
}

bool PosixSerialLine::fail(LineCall call, std::string reason, OpenFailure open) {
    m_failure = {call, open, std::move(reason)};
    return false;
}

bool PosixSerialLine::failWithErrno(LineCall call, int error) {
    return fail(call, systemReason(error));
}

bool PosixSerialLine::open(const std::string& device_path) {
    close();
    m_failure = {};
    int fd = ::open(device_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return fail(LineCall::Open, systemReason(error), openFailureOf(error));
    }
    // A tty only: a regular file or a directory named like a port is no line.
    if (!::isatty(fd)) {
        const int error = errno;
        ::close(fd);
        return fail(LineCall::Open, systemReason(error), OpenFailure::NotSerial);
    }
    // flock keeps a second opener out even where TIOCEXCL does not (root).
    // Taken first, so that a line held by another program is left alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(LineCall::Open, systemReason(error), OpenFailure::Busy);
    }
    if (heldExclusively(fd)) {
        ::close(fd);
        return fail(LineCall::Open, systemReason(EBUSY), OpenFailure::Busy);
    }
    // What the terminal was set to: a terminal that turns out to be no
    // controller (a console, say) gets it back at close.
    termios found{};
    const bool have_found = ::tcgetattr(fd, &found) == 0;
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(LineCall::Open, systemReason(error), OpenFailure::Busy);
    }
    m_kept_slot = have_found ? keepTerminal(fd, found) : -1;
    // Best effort: a driver that refuses (a pseudo-terminal) leaves the line
    // as it is, and works all the same, only its replies may come later.
    if (m_request_low_latency) {
        m_request_low_latency(fd);
    }
    m_fd = fd;
    m_have_termios = false;
    return true;
}

bool PosixSerialLine::getSettings(LineSettings& settings) {
    if (m_fd < 0) {
        return fail(LineCall::GetSettings, kLineNotOpen);
    }
    if (::tcgetattr(m_fd, &m_termios) != 0) {
        return failWithErrno(LineCall::GetSettings, errno);
    }
    m_have_termios = true;
    settings.baud_rate = baudRate(::cfgetospeed(&m_termios));
    settings.byte_size = byteSize(m_termios.c_cflag);
    settings.parity = (m_termios.c_cflag & PARENB) == 0   ? Parity::None
                      : (m_termios.c_cflag & PARODD) != 0 ? Parity::Odd
                                                          : Parity::Even;
    settings.stop_bits = (m_termios.c_cflag & CSTOPB) != 0 ? StopBits::Two : StopBits::One;
    int lines = 0;
    settings.dtr = ::ioctl(m_fd, TIOCMGET, &lines) == 0 && (lines & TIOCM_DTR) != 0;
    return true;
}

bool PosixSerialLine::setSettings(const LineSettings& settings) {
    speed_t speed{};
    if (m_fd < 0) {
        return fail(LineCall::SetSettings, kLineNotOpen);
    }
    // Settings start from those read, and only rates the system names are set.
    if (!m_have_termios || !baudCode(settings.baud_rate, speed)) {
        return failWithErrno(LineCall::SetSettings, EINVAL);
    }
    termios t = m_termios;
    // Raw mode: every byte passes unaltered, as on a Windows comm port.
    ::cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= byteSizeFlag(settings.byte_size) | CLOCAL | CREAD;
    if (settings.parity != Parity::None) {
        t.c_cflag |= PARENB | (settings.parity == Parity::Odd ? PARODD : 0);
    }
    if (settings.stop_bits == StopBits::Two) {
        t.c_cflag |= CSTOPB;
    }
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0 ||
        ::tcsetattr(m_fd, TCSANOW, &t) != 0) {
        return failWithErrno(LineCall::SetSettings, errno);
    }
    m_termios = t;
    m_baud_rate = settings.baud_rate;
    return setDtr(settings.dtr);
}

bool PosixSerialLine::setDtr(bool on) {
    int lines = 0;
    if (::ioctl(m_fd, TIOCMGET, &lines) != 0) {
        return true;  // no modem lines (a pseudo-terminal): nothing to set
    }
    int dtr = TIOCM_DTR;
    if (::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &dtr) != 0) {
        return failWithErrno(LineCall::SetSettings, errno);
    }
    return true;
}

bool PosixSerialLine::purge() {
    if (m_fd < 0) {
        return fail(LineCall::Purge, kLineNotOpen);
    }
    if (::tcflush(m_fd, TCIOFLUSH) != 0) {
        return failWithErrno(LineCall::Purge, errno);
    }
    return true;
}

bool PosixSerialLine::bytesWaiting(std::uint32_t& count) {
    count = 0;
    int waiting = 0;
    if (m_fd < 0) {
        return fail(LineCall::QueueStatus, kLineNotOpen);
    }
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0) {
        return failWithErrno(LineCall::QueueStatus, errno);
    }
    if (waiting < 0) {
        return failWithErrno(LineCall::QueueStatus, EINVAL);
    }
    count = static_cast<std::uint32_t>(waiting);
    return true;
}

void PosixSerialLine::waitForInput(std::size_t count, std::uint32_t ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        std::uint32_t waiting = 0;
        const bool asked = bytesWaiting(waiting);
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if ((asked && waiting >= count) || left.count() <= 0) {
            return;
        }
        if (!asked) {
            std::this_thread::sleep_for(left);  // a line that cannot be asked: the full pause
            continue;
        }
        if (waiting == 0) {
            // Nothing yet: sleep until the first byte or the deadline.
            pollfd readable{m_fd, POLLIN, 0};
            const auto left_ms = (left.count() + 999) / 1000;
            ::poll(&readable, 1, static_cast<int>(left_ms));
            continue;
        }
        // Part of the reply is in: the rest needs its time on the wire. The
        // input is readable all along, so poll would not wait.
        const std::chrono::microseconds rest(lineTimeUs(count - waiting, m_baud_rate));
        std::this_thread::sleep_for(std::min<std::chrono::microseconds>(rest, left));
    }
}

bool PosixSerialLine::read(std::uint8_t* into, std::size_t count, std::size_t& got) {
    got = 0;
    if (m_fd < 0) {
        return fail(LineCall::Read, kLineNotOpen);
    }
    while (got < count) {
        ssize_t n = ::read(m_fd, into + got, count - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno != EAGAIN) {
            return failWithErrno(LineCall::Read, errno);
        } else {
            break;  // nothing more waiting
        }
    }
    return true;
}

bool PosixSerialLine::write(const std::uint8_t* from, std::size_t count, std::size_t& written) {
    written = 0;
    if (m_fd < 0) {
        return fail(LineCall::Write, kLineNotOpen);
    }
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    while (written < count) {
        ssize_t n = ::write(m_fd, from + written, count - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            return failWithErrno(LineCall::Write, errno);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
        if (left.count() <= 0) {
            return fail(LineCall::Write, kLineTimedOut);  // the output queue did not drain
        }
        pollfd p{m_fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return failWithErrno(LineCall::Write, errno);
        }
        if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return fail(LineCall::Write, kHungUp);
        }
    }
    return true;
}

void PosixSerialLine::giveBack() {
    if (m_kept_slot >= 0) {
        giveBackKeptTerminal(m_kept_slot);
        m_kept_slot = -1;
    } else {
        ::ioctl(m_fd, TIOCNXCL);
    }
}

void PosixSerialLine::giveBackOpenLines() {
    giveBackEveryKeptTerminal();
}

void PosixSerialLine::giveBackOpenLinesWhenKilled() {
    giveBackKeptTerminalsWhenKilled();
}

void PosixSerialLine::close() {
    if (m_fd >= 0) {
        giveBack();
        ::close(m_fd);  // also drops the flock
        m_fd = -1;
    }
    m_have_termios = false;
}

std::unique_ptr<SerialLine> PosixSerialLineFactory::makeLine() {
    return std::make_unique<PosixSerialLine>(m_request_low_latency);
}

}  // namespace lumo
