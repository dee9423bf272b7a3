#include "fakes/model_line.h"

namespace lumo::test {

std::function<Bytes(const Bytes&)> answerFromModel(sim::ControllerModel& model, FakeClock& clock) {
    return [&model, &clock](const Bytes& frame) {
        Bytes replies;
        for (const auto& exchange : model.receive(frame.data(), frame.size(), clock.nowMs())) {
            const auto& reply = exchange.response.reply;
            replies.insert(replies.end(), reply.begin(), reply.end());
        }
        return replies;
    };
}

}  // namespace lumo::test
