// The simulated controller's model behind a scripted line: every written
// frame goes to the model, and its replies arrive on the line once the
// controller has taken the time the model says (a write's time, say).
#pragma once

#include <functional>

#include "fakes/fake_clock.h"
#include "fakes/scripted_line.h"
#include "sim/controller_model.h"

namespace lumo::test {

// The replies to the frames in `bytes`, all at once, whatever their delays.
Bytes modelReplies(sim::ControllerModel& model, const Bytes& bytes, std::uint64_t now_ms);

// A responder that hands each written frame to the model and makes each
// reply arrive after its delay, one after the other.
std::function<Bytes(const Bytes&)> answerFromModel(sim::ControllerModel& model, LineScript& script,
                                                   FakeClock& clock);

}  // namespace lumo::test
