// Low latency on Linux: the serial driver's ASYNC_LOW_LATENCY flag, which
// USB adapter drivers (ftdi_sio among them) answer by setting their latency
// timer to 1 ms.
#include "os/posix/low_latency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace lumo {

bool requestLowLatency(int fd) {
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0) {
        return false;  // no serial driver behind the tty
    }
    constexpr int kLowLatency = static_cast<int>(ASYNC_LOW_LATENCY);
    if ((serial.flags & kLowLatency) != 0) {
        return true;
    }
    serial.flags |= kLowLatency;
    return ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
}

}  // namespace lumo
