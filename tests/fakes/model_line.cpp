/*
 * Feeds frames to the controller model and passes on its replies, either joined at once or
 * scheduled one by one on the scripted line.
 */
#include "fakes/model_line.h"

namespace lumo::test {

Bytes modelReplies(sim::ControllerModel& model, const Bytes& bytes, std::uint64_t now_ms) {
    Bytes replies;
    for (const auto& exchange : model.receive(bytes.data(), bytes.size(), now_ms)) {
        const auto& reply = exchange.response.reply;
        replies.insert(replies.end(), reply.begin(), reply.end());
    }
    return replies;
}

std::function<Bytes(const Bytes&)> answerFromModel(sim::ControllerModel& model, LineScript& script,
                                                   FakeClock& clock) {
    // Captures references, so the model, the script and the clock must outlive the returned
    // function.
    return [&model, &script, &clock](const Bytes& frame) {
        std::uint64_t at = clock.nowMs();
        for (const auto& exchange : model.receive(frame.data(), frame.size(), at)) {
            // Delays add up, also over an exchange without a reply: with the clock at 100, delays
            // of 5 and 60 put the replies at 105 and 165.
            at += exchange.response.delay_ms;
            if (!exchange.response.reply.empty()) {
                script.arriveAt(at, exchange.response.reply);
            }
        }
        return Bytes{};  // every reply is already on its way
    };
}

}  // namespace lumo::test
