// What the device link needs of the platform: a way to make serial lines, a
// clock to wait on and the diagnostics outputs.
#pragma once

#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/serial_line.h"

namespace lumo {

struct DeviceContext {
    SerialLineFactory& lines;
    Clock& clock;
    Diagnostics& diagnostics;
};

}  // namespace lumo
