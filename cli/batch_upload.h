// lumo-cli upload on several ports at once: the file checked once, then one
// lumo-cli a port, each updating its own controller on its own line, so that
// one controller's failure never stops the others. Their progress is shown a
// line a port (redrawn on a terminal, plain lines with the port's name
// otherwise), and a table ends it: port, device, software before and after,
// outcome and the next step for each that failed.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_support.h"

namespace lumo::cli {

// The ports a "PORT1,PORT2" or "all" argument names; empty, after saying
// why, when it names none or one twice. `several` tells whether the
// argument names more than one port at all.
bool namesSeveralPorts(const std::string& argument);
std::vector<std::string> portsNamed(const std::string& argument, CliContext& c);

// Runs `upload PORT <child_args>` for each port in a child lumo-cli and
// answers the exit status: 0 when every upload succeeded, 128 + the signal
// when one stopped them, 5 otherwise.
int uploadOnPorts(const std::vector<std::string>& ports, const std::vector<std::string>& child_args,
                  bool json, CliContext& c);

}  // namespace lumo::cli
