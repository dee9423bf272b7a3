// lumo-cli upload and verify on several ports at once: the file checked
// once, then one lumo-cli a port, each working with its own controller on its
// own line, so that one controller's failure never stops the others. Their
// lines are shown a line a port (redrawn on a terminal, plain lines with the
// port's name otherwise), and a table ends it: for an upload the port,
// device, software before and after, outcome and the next step for each that
// failed; for a check the port, device, software, what it found and the next
// step.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_support.h"

namespace lumo::cli {

// Whether a port argument names several ports ("PORT1,PORT2", "all"); the
// ports it names, or none, after saying why, when it names none or one twice.
bool namesSeveralPorts(const std::string& argument);
std::vector<std::string> portsNamed(const std::string& argument, CliContext& c);
// The exit status where an argument named no port: the signal's where one
// stopped the probing of "all", 3 for "all", else 2.
int noPortsStatus(const std::string& argument, const CliContext& c);

// Where the words before the file are several ports apart ("sim2 sim3
// fw.hex"), a hint for the usage error that they go with commas between
// them; else empty.
std::string severalPortsHint(const std::vector<std::string>& args);

// Runs `upload PORT <child_args>`, or `verify PORT <child_args>`, for each
// port in a child lumo-cli, which works with the update file only where its
// bytes still have the digest `file_digest` they had when checked, and
// answers the exit status: 0 when every one
// succeeded (every controller holds the file), 128 + the signal when one
// stopped them, 5 otherwise.
int uploadOnPorts(const std::vector<std::string>& ports, const std::vector<std::string>& child_args,
                  const std::string& file_digest, bool json, CliContext& c);
int verifyOnPorts(const std::vector<std::string>& ports, const std::vector<std::string>& child_args,
                  const std::string& file_digest, bool json, CliContext& c);

}  // namespace lumo::cli
