#include "os/posix/port_reservation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace lumo {
namespace {

std::string lockFolder() {
    const char* const run_lock = "/run/lock";
    return ::access(run_lock, W_OK | X_OK) == 0 ? run_lock
                                                : std::filesystem::temp_directory_path().string();
}

// The lock file held, for a signal handler to remove: a fixed buffer, read
// where nothing may be allocated or locked.
char g_held_path[4096] = {};

void noteHeld(const std::string& path) {
    const std::size_t length = path.size() < sizeof g_held_path ? path.size() : 0;
    std::memcpy(g_held_path, path.data(), length);
    g_held_path[length] = '\0';
}

// Whether `path` still names the file open on `fd`.
bool isFileAt(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

void PortReservation::removeHeldLockFile() noexcept {
    if (g_held_path[0] != '\0') {
        ::unlink(g_held_path);
    }
}

PortReservation::~PortReservation() {
    release();
}

void PortReservation::release() {
    if (m_fd >= 0) {
        // Removed while still locked: a lumo-cli that opened it meanwhile
        // finds its lock on a removed file (see take) and makes a new one.
        ::unlink(m_path.c_str());
        ::close(m_fd);
        m_fd = -1;
        m_path.clear();
        noteHeld({});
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
    struct stat device {};
    if (::stat(device_path.c_str(), &device) != 0) {
        return true;  // no device to open: nothing to guard, and no lock file made
    }
    // A lock taken on a file its holder removed as it let go guards nothing:
    // taken again on the file that stands there now.
    for (int attempt = 0; attempt < 8; ++attempt) {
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
        if (isFileAt(fd, path)) {
            release();
            m_fd = fd;
            m_path = path;
            noteHeld(path);
            return true;
        }
        ::close(fd);
    }
    return true;
}

}  // namespace lumo
