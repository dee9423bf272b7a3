// The simulated controller's model behind a scripted line: every written
// frame goes to the model, and its replies arrive on the line.
#pragma once

#include <functional>

#include "fakes/fake_clock.h"
#include "fakes/scripted_line.h"
#include "sim/controller_model.h"

namespace lumo::test {

std::function<Bytes(const Bytes&)> answerFromModel(sim::ControllerModel& model, FakeClock& clock);

}  // namespace lumo::test
