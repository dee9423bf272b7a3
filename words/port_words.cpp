/*
 * Puts failures of a serial port into words. A failure to open gives a problem and perhaps advice,
 * chosen by its kind; a failed call on the line gives the call's name and a reason. The advice
 * text carries both, the system's detail last, while the shorter forms give one part alone. An
 * empty string means there is nothing to report, and the joining function relies on that.
 */
#include "words/port_words.h"

namespace lumo {

namespace {

struct Advice {
    const char* problem;
    const char* what_to_do;  // empty when there is nothing to do
};

// Parts with nothing to say are empty strings, never null: callers read the first character or
// build a std::string without a check.
Advice adviceFor(OpenFailure failure) {
    switch (failure) {
        case OpenFailure::None:
            return {"", ""};
        case OpenFailure::PermissionDenied:
            return {"permission denied",
                    "Ask for access to serial ports (on Linux, the dialout group), then log in "
                    "again."};
        case OpenFailure::Busy:
            return {"held by another program", "Close that program, then Connect again."};
        case OpenFailure::Missing:
            return {"no such device", "Plug the adapter in, then choose its port."};
        case OpenFailure::NotSerial:
            return {"not a serial port", ""};
        case OpenFailure::Other:
            return {"could not be opened", ""};
    }
    return {"", ""};
}

// The call as the message names it: "<call> failed".
const char* callName(LineCall call) {
    switch (call) {
        case LineCall::Open:
            return "open";
        case LineCall::GetSettings:
            return "reading the line settings";
        case LineCall::SetSettings:
            return "setting the line";
        case LineCall::Purge:
            return "purge";
        case LineCall::QueueStatus:
            return "asking the input queue";
        case LineCall::Read:
            return "read";
        case LineCall::Write:
            return "write";
        case LineCall::None:
            break;
    }
    return "";
}

// The system's reason, or what the line took of a write taken in part.
std::string lineReason(const LineFailure& failure) {
    // A count asked for marks a write taken in part, and then the counts replace the system's
    // reason: "only 3 of 20 bytes went out".
    if (failure.asked > 0) {
        return "only " + std::to_string(failure.written) + " of " + std::to_string(failure.asked) +
               " bytes went out";
    }
    return failure.reason;
}

}  // namespace

std::string portAdvice(const std::string& port_name, const LineFailure& failure) {
    const Advice advice = adviceFor(failure.open);
    // Without an open failure there is no advice, even if another call on the line failed;
    // lineFailureText covers that case.
    if (*advice.problem == '\0') {
        return {};
    }
    std::string text = port_name + ": " + advice.problem + ".";
    if (*advice.what_to_do != '\0') {
        text += std::string(" ") + advice.what_to_do;
    }
    return withLineFailure(text, lineFailureText(port_name, failure));
}

std::string openProblem(const LineFailure& failure) {
    return adviceFor(failure.open).problem;
}

std::string portProblem(const std::string& port_name, const LineFailure& failure) {
    const std::string problem = openProblem(failure);
    return problem.empty() ? std::string() : port_name + ": " + problem;
}

std::string lineFailureText(const std::string& port_name, const LineFailure& failure) {
    const std::string reason = lineReason(failure);
    // A failure without a reason gives nothing, rather than a sentence that ends at the colon.
    if (!failure.failed() || reason.empty()) {
        return {};
    }
    return port_name + ": " + callName(failure.call) + " failed: " + reason;
}

std::string lineFailureText(const SerialPort& port) {
    return lineFailureText(port.portNumber().displayName(), port.lineFailure());
}

std::string withLineFailure(const std::string& message, const std::string& line_failure) {
    // With one side empty the other is returned as it is, without a separator. This also keeps
    // back() below from being called on an empty string, which is undefined.
    if (line_failure.empty() || message.empty()) {
        return message + line_failure;
    }
    // "COM3: not a serial port." already has its full stop and gets only a space; a message
    // without one gets ". " so that two sentences result.
    const bool sentence_ended = message.back() == '.';
    return message + (sentence_ended ? " " : ". ") + line_failure;
}

}  // namespace lumo
