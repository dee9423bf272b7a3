// One port's run of an upload or a check on several ports: the lumo-cli
// started for it, and what that told of its work.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/port_results.h"
#include "os/posix/child_program.h"

namespace lumo::cli {

struct PortRun {
    std::string port;
    ChildProgram child;
    bool started = false;
    std::string start_failure;  // the system's reason its lumo-cli could not be started
    // The command's result, where its lumo-cli told one.
    std::variant<std::monostate, UploadResult, CheckResult> result;
    // From the erase on, what the controller may hold and the commands that
    // repair it, as its lumo-cli told them; none before.
    std::optional<EndedAtOnce> ended_at_once;
    std::string shown;                  // its line on a terminal
    std::vector<std::string> messages;  // what it told, and what came on its error stream
    int status = -1;
};

bool toldResult(const PortRun& run);
// The result told, where it is one of this kind; else null.
const UploadResult* uploadResult(const PortRun& run);
const CheckResult* checkResult(const PortRun& run);
// The result as its lumo-cli told it; null where it told none.
nlohmann::ordered_json resultJson(const PortRun& run);

// The command that writes the file to the controller on a port.
std::string uploadCommand(const std::string& port, const std::string& file);

// "A, then B".
std::string joinedSteps(const std::vector<std::string>& steps);

// The commands that repair a port's controller after a failed or stopped
// upload, as its lumo-cli gave them, in order: the same upload first where
// running it again repairs the controller, none where it cannot. A
// lumo-cli that ended before it told them leaves the upload again.
std::vector<std::string> repairSteps(const PortRun& run, const std::string& file);

// The signal that ended a port's lumo-cli before it told its result; 0
// where none did.
int endingSignal(const PortRun& run);

// What a port's lumo-cli that could not be started leaves said.
std::string startFailureText(const std::string& reason, const std::string& command);

}  // namespace lumo::cli
