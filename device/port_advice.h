// What to tell a user whose port would not open: the port, the reason, and
// what to do about it.
#pragma once

#include <string>

#include "platform/serial_line.h"

namespace lumo {

// Empty when there is nothing the user can act on (the port opened).
std::string portAdvice(const std::string& port_name, OpenFailure failure);
// The same without what to do: the port and the reason alone.
std::string portProblem(const std::string& port_name, OpenFailure failure);

}  // namespace lumo
