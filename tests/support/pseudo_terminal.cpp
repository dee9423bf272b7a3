/*
 * Opens the master side of a pseudo-terminal and exchanges raw bytes over it. The descriptor
 * doubles as the state: it is -1 until the constructor has succeeded fully and again after
 * closeMaster(), which ends any further read().
 */
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumo::test {

PseudoTerminal::PseudoTerminal() {
    // O_NOCTTY keeps the terminal from becoming the test's controlling one, and O_CLOEXEC keeps
    // programs the test starts from inheriting the master, which would hold it open after
    // closeMaster().
    int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const char* name = (::grantpt(fd) == 0 && ::unlockpt(fd) == 0) ? ::ptsname(fd) : nullptr;
    if (name == nullptr || std::strncmp(name, "/dev/", 5) != 0) {
        ::close(fd);
        return;
    }
    m_slave_name = name + 5;
    m_master = fd;
}

PseudoTerminal::~PseudoTerminal() {
    closeMaster();
}

void PseudoTerminal::closeMaster() {
    if (m_master >= 0) {
        ::close(m_master);
        // Resetting it makes a second close, as from the destructor, do nothing.
        m_master = -1;
    }
}

bool PseudoTerminal::write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    // The terminal may take only part of the bytes, so the rest is sent from where the last write
    // stopped.
    while (done < bytes.size()) {
        ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<std::uint8_t> PseudoTerminal::read(std::size_t count,
                                               std::chrono::milliseconds within) {
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + within;
    std::vector<std::uint8_t> got;
    while (got.size() < count && m_master >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{m_master, POLLIN, 0};
        // Waiting data is read even when a hang-up is reported with it. An interrupted poll leaves
        // revents at 0 and goes round again with the time that is left.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0 || (p.revents & POLLIN) == 0) {
            if ((p.revents & (POLLHUP | POLLERR)) != 0) {
                break;
            }
            continue;
        }
        std::uint8_t buffer[512];
        // Never takes more than was asked for, so later bytes stay for the next call.
        ssize_t n = ::read(m_master, buffer, std::min(sizeof buffer, count - got.size()));
        if (n <= 0) {
            break;
        }
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

}  // namespace lumo::test
