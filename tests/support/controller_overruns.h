// A frame that ran past the simulated controller's receive buffer fails the
// test that sent it: the real controller's bootloader would have been
// overwritten by it.
#pragma once

#include <string>
#include <vector>

#include "sim/controller_model.h"

namespace lumo::test {

// Adds a failure naming the first such frame and how many there were, for
// the controller called `who`.
void expectNoOverruns(const std::vector<sim::Overrun>& overruns, const std::string& who);

}  // namespace lumo::test
