// Systems without a way to ask a serial driver for low latency: the line
// runs as the driver has it.
#include "os/posix/low_latency.h"

namespace lumo {

bool requestLowLatency(int) {
    return false;
}

}  // namespace lumo
