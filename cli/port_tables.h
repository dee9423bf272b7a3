// What ends an upload or a check on several ports: a table with a row a
// port (for an upload the port, device, software before and after, outcome
// and the next step for each that failed; for a check the port, device,
// software, what it found and the next step), or the same in JSON.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/port_run.h"

namespace lumo::cli {

// What a table shows: its heads, and a row for each port's run; and the
// name of the list of runs in JSON.
struct PortTable {
    const char* json_key;
    std::vector<std::string> heads;
    std::function<std::vector<std::string>(const PortRun&, const std::string& file)> row;
};

const PortTable& uploadTable();
const PortTable& checkTable();

void printPortTable(const std::vector<PortRun>& runs, const PortTable& table,
                    const std::string& file, CliContext& c);

// Each run as its lumo-cli told it, and the exit status of them all.
void printPortsJson(const std::vector<PortRun>& runs, const PortTable& table, int status,
                    CliContext& c);

}  // namespace lumo::cli
