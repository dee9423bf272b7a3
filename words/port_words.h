// What to tell a user whose port failed: the port, the reason, and what to
// do about it.
#pragma once

#include <string>

#include "device/serial_port.h"
#include "platform/serial_line.h"

namespace lumo {

// A port that would not open: the port, the problem and what to do, with
// the system's reason at the end. Empty when there is nothing the user can
// act on (the port opened).
std::string portAdvice(const std::string& port_name, const LineFailure& failure);
// The problem alone ("held by another program"); empty when the port opened.
std::string openProblem(const LineFailure& failure);
// The same short: the port and the problem alone.
std::string portProblem(const std::string& port_name, const LineFailure& failure);

// How the port's line failed, to end a message with: "ttyUSB0: write
// failed: Input/output error". Empty when the line did not fail or the
// system gave no reason.
std::string lineFailureText(const std::string& port_name, const LineFailure& failure);
// The same for the port's last operation.
std::string lineFailureText(const SerialPort& port);

// A message with the line's failure told at its end; the message alone when
// `line_failure` is empty.
std::string withLineFailure(const std::string& message, const std::string& line_failure);

}  // namespace lumo
