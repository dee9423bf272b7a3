/*
 * Puts the reason a port would not open into words for the user. Both public functions draw on one
 * table, adviceFor, and differ in whether the remedy and the closing full stop are added. An empty
 * problem means there is nothing to report, and both then return an empty string.
 */
#include "device/port_advice.h"

namespace lumo {

namespace {

struct Advice {
    const char* problem;
    const char* what_to_do;  // empty when there is nothing to do
};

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
    // The switch has no default, so a compiler can warn about an enumerator without a case; a
    // value outside the list reads as no problem.
    return {"", ""};
}

}  // namespace

// For "COM3" and Busy: "COM3: held by another program. Close that program, then Connect again."
// NotSerial has no remedy, so its text ends at the first full stop.
std::string portAdvice(const std::string& port_name, OpenFailure failure) {
    const Advice advice = adviceFor(failure);
    if (*advice.problem == '\0') {
        return {};
    }
    std::string text = port_name + ": " + advice.problem + ".";
    if (*advice.what_to_do != '\0') {
        text += std::string(" ") + advice.what_to_do;
    }
    return text;
}

std::string portProblem(const std::string& port_name, OpenFailure failure) {
    const Advice advice = adviceFor(failure);
    return *advice.problem == '\0' ? std::string() : port_name + ": " + advice.problem;
}

}  // namespace lumo
