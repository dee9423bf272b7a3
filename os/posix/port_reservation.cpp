#include "os/posix/port_reservation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace lumo {
namespace {

std::string lockFolder() {
    const char* const run_lock = "/run/lock";
    return ::access(run_lock, W_OK | X_OK) == 0 ? run_lock
                                                : std::filesystem::temp_directory_path().string();
}

}  // namespace

PortReservation::~PortReservation() {
    release();
}

void PortReservation::release() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        m_path.clear();
    }
}

std::string PortReservation::lockPath(const std::string& device_path) {
    std::error_code ec;
    std::string name = std::filesystem::weakly_canonical(device_path, ec).string();
    if (ec || name.empty()) {
        name = device_path;
    }
    for (char& c : name) {
        if (c == '/') {
            c = '_';  // one flat name: the device path never reaches another folder
        }
    }
    return lockFolder() + "/lumo-cli" + name + ".lock";
}

bool PortReservation::take(const std::string& device_path, std::string& error) {
    const std::string path = lockPath(device_path);
    if (m_fd >= 0 && path == m_path) {
        return true;  // held already: a second lock of our own would meet the first
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return true;  // no lock can be made here: the port's own lock still guards it
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK) {
            error =
                "in use by another lumo-cli (an upload may be running): try again when it "
                "has finished";
            return false;
        }
        return true;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
    m_path = path;
    return true;
}

}  // namespace lumo
