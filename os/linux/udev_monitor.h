// Serial adapters plugged in and out, from udev: a monitor of the "tty"
// subsystem whose file descriptor a host waits on. Where udev cannot be
// reached (no udev, a container without its netlink socket) the monitor has
// no handle and reports nothing; the port list is then read at start and on
// each refresh only.
#pragma once

#include "platform/device_changes.h"

struct udev;
struct udev_monitor;

namespace lumo {

class UdevMonitor final : public DeviceChangeSource {
public:
    UdevMonitor();
    ~UdevMonitor() override;
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    int waitHandle() const override;
    std::vector<DeviceChange> takeChanges() override;
    // udev sends an event once its rules (names, permissions) are applied.
    unsigned settleDelayMs() const override { return 0; }

private:
    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
};

}  // namespace lumo
