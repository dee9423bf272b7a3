// Serial devices that come and go while the tool runs. A host waits on the
// source's handle (a file descriptor for a QSocketNotifier, an event on
// Windows) and, when it is ready, takes the changes; the window logic only
// learns that a device came or went (OnDeviceChange).
#pragma once

#include <string>
#include <vector>

namespace lumo {

struct DeviceChange {
    enum class Action { Arrived, Left };
    Action action = Action::Arrived;
    std::string name;  // the port's name as the port list shows it
};

class DeviceChangeSource {
public:
    virtual ~DeviceChangeSource() = default;

    // What the host waits on; -1 when the source has nothing to wait on.
    virtual int waitHandle() const = 0;
    // The changes that have arrived; never blocks, empty when none.
    virtual std::vector<DeviceChange> takeChanges() = 0;
    // Devices appear in steps (the tty node, then its permissions): a host
    // tells the window this long after the last change.
    virtual unsigned settleDelayMs() const = 0;
};

}  // namespace lumo
