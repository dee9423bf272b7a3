// After a reply that did not come, the tool cannot know where the
// controller's bootloader stands: the frame may have been lost whole, its
// reply lost on the way back, or the frame cut short, so that the bootloader
// still waits for bytes that complete it. A harmless ReadInfo, sent until it
// is answered as ReadInfo, brings it back to the start of a frame.
#pragma once

#include "device/serial_port.h"

namespace lumo {

// ReadInfo frames that may be needed: enough 10-byte frames to complete the
// longest frame the bootloader may still be reading, and one to be answered.
inline constexpr int kRecoveryAttempts = 28;
// The wait for each: a ReadInfo reply takes about 14 ms on the line; 10 ms,
// then up to 10 polls 15 ms apart, leaves room for a slow adapter and for a
// write that the filling bytes completed. A controller that is gone costs
// about 4.5 s in all before the upload stops.
inline constexpr SerialPort::PollPlan kRecoveryPolls{10, 15};

// Sends ReadInfo until the controller answers it; true once it did, false
// when it never did (or the line failed: see port.lineFailure()).
bool bringToFrameStart(SerialPort& port);

}  // namespace lumo
