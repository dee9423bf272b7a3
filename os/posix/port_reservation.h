// A serial port reserved by one lumo-cli for as long as it runs, also while
// the port itself is closed: an upload releases its port for the
// controller's restart and opens it again, and no other lumo-cli may take
// it in between. The reservation is an advisory lock on a file named after
// the device, in /run/lock (or the temporary folder); the system drops it
// when the process ends, however it ends. The file is removed when the
// reservation is given back, and none is made for a device that does not
// exist.
#pragma once

#include <string>

namespace lumo {

class PortReservation {
public:
    PortReservation() = default;
    ~PortReservation();
    PortReservation(const PortReservation&) = delete;
    PortReservation& operator=(const PortReservation&) = delete;

    // Reserves the device at `device_path` (links followed, so every name of
    // one device meets the same lock). False with the reason in `error`
    // when another process holds it; a lock that cannot be made at all is
    // no reason to refuse the port, and counts as taken.
    bool take(const std::string& device_path, std::string& error);

    // Gives the reservation held back, as a lumo-cli that only looked at the
    // port does before other lumo-cli programs take it.
    void release();

    // Removes the lock file of the reservation held, as a program ended at
    // once by a signal does before it ends. Safe in a signal handler.
    static void removeHeldLockFile() noexcept;

    // The lock file for a device path, for tests and messages.
    static std::string lockPath(const std::string& device_path);

private:
    int m_fd = -1;
    std::string m_path;  // the lock file held
};

}  // namespace lumo
