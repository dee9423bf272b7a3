#include "device/port_advice.h"

namespace lumo {

std::string portAdvice(const std::string& port_name, OpenFailure failure) {
    switch (failure) {
        case OpenFailure::None:
            return {};
        case OpenFailure::PermissionDenied:
            return port_name +
                   ": permission denied. Ask for access to serial ports (on Linux, the dialout "
                   "group), then log in again.";
        case OpenFailure::Busy:
            return port_name + ": held by another program. Close that program, then Connect again.";
        case OpenFailure::Missing:
            return port_name + ": no such device. Plug the adapter in, then choose its port.";
        case OpenFailure::NotSerial:
            return port_name + ": not a serial port.";
        case OpenFailure::Other:
            return port_name + ": could not be opened.";
    }
    return {};
}

}  // namespace lumo
