// A USB serial adapter holds received bytes until its latency timer runs out
// (16 ms on many), and every reply of the controller waits that long. Where
// the system lets a program ask the adapter's driver to pass bytes on at
// once, an opened line asks.
#pragma once

namespace lumo {

// Asks the driver of the open tty `fd` for low latency. True when the driver
// runs the line so now; false when it refuses or knows no such setting (a
// pseudo-terminal, a network port, a system without it), which is no
// failure: the line works as before.
bool requestLowLatency(int fd);

}  // namespace lumo
