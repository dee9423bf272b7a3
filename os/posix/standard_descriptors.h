// Standard input, output and error, present whatever the caller closed.
#pragma once

namespace lumo {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Called
// first thing in main: otherwise the next file opened (the port, the lock
// file) takes the closed number, and text meant for standard output goes
// down the serial line to the controller.
void openMissingStandardDescriptors();

}  // namespace lumo
