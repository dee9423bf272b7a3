/*
 * Listens to udev for tty devices and turns its events into arrivals and departures. The
 * constructor sets up the context and the monitor; a host then waits on the descriptor and calls
 * takeChanges to drain what has queued up. A null m_monitor marks a failed setup, which gives the
 * handle -1 and an empty list.
 */
#include "os/linux/udev_monitor.h"

#include <libudev.h>

#include <cstring>
#include <string>

#include "platform/port_id.h"

namespace lumo {

UdevMonitor::UdevMonitor() {
    m_udev = udev_new();
    if (m_udev == nullptr) {
        return;
    }
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (m_monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        // A half set up monitor is dropped, so that a non-null m_monitor always means one that
        // receives.
        if (m_monitor != nullptr) {
            udev_monitor_unref(m_monitor);
            m_monitor = nullptr;
        }
    }
}

UdevMonitor::~UdevMonitor() {
    // Released in the reverse order of creation; the context may exist without a monitor.
    if (m_monitor != nullptr) {
        udev_monitor_unref(m_monitor);
    }
    if (m_udev != nullptr) {
        udev_unref(m_udev);
    }
}

int UdevMonitor::waitHandle() const {
    return m_monitor == nullptr ? -1 : udev_monitor_get_fd(m_monitor);
}

std::vector<DeviceChange> UdevMonitor::takeChanges() {
    std::vector<DeviceChange> changes;
    if (m_monitor == nullptr) {
        return changes;
    }
    // The monitor's socket does not block: this ends when nothing is left.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        if (action != nullptr && node != nullptr) {
            const std::string under_dev = nameUnderDev(node);
            // Without a name under /dev the full node path serves as the name.
            const std::string name = under_dev.empty() ? node : under_dev;
            const bool left = std::strcmp(action, "remove") == 0;
            // Other actions, such as "change", are passed over.
            if (left || std::strcmp(action, "add") == 0) {
                changes.push_back(
                    {left ? DeviceChange::Action::Left : DeviceChange::Action::Arrived, name});
            }
        }
        // Each received device is a reference of ours, released whether or not it was reported.
        udev_device_unref(device);
    }
    return changes;
}

}  // namespace lumo
