/*
 * Answers what one port's run came to: which kind of result its variant holds, which signal ended
 * it, and which commands repair its controller. The accessors hand out pointers into the run
 * itself, so these hold only while the run lives and its result is not replaced. The other
 * functions build on them, and repair falls back on a newly composed upload command where the run
 * told nothing.
 */
#include "cli/port_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/cli_support.h"
#include "cli/printable_text.h"

namespace lumo::cli {

bool toldResult(const PortRun& run) {
    return !std::holds_alternative<std::monostate>(run.result);
}

const UploadResult* uploadResult(const PortRun& run) {
    return std::get_if<UploadResult>(&run.result);
}

const CheckResult* checkResult(const PortRun& run) {
    return std::get_if<CheckResult>(&run.result);
}

nlohmann::ordered_json resultJson(const PortRun& run) {
    return std::visit(
        [](const auto& result) -> nlohmann::ordered_json {
            if constexpr (std::is_same_v<std::decay_t<decltype(result)>, std::monostate>) {
                return nullptr;
            } else {
                return result;
            }
        },
        run.result);
}

std::string uploadCommand(const std::string& port, const std::string& file) {
    return std::string(kProgramName) + " upload " + shellWord(port) + " " + shellWord(file);
}

std::string joinedSteps(const std::vector<std::string>& steps) {
    std::string text;
    for (const std::string& step : steps) {
        text += (text.empty() ? "" : ", then ") + step;
    }
    return text;
}

std::vector<std::string> repairSteps(const PortRun& run, const std::string& file) {
    // A result told goes before what was kept from the erase on, as a run may hold both. An empty
    // list from either stays empty; only a run with neither gets the upload command below.
    const std::vector<std::string>* told = uploadResult(run) != nullptr
                                               ? &uploadResult(run)->next_commands
                                           : run.ended_at_once ? &run.ended_at_once->next_commands
                                                               : nullptr;
    if (told == nullptr) {
        return {uploadCommand(run.port, file)};
    }
    std::vector<std::string> steps;
    for (const std::string& command : *told) {
        // Keeps the first of equal commands in its place: A, B, A becomes A, B.
        if (std::find(steps.begin(), steps.end(), command) == steps.end()) {
            steps.push_back(command);
        }
    }
    return steps;
}

int endingSignal(const PortRun& run) {
    // With a base of 128, status 130 gives signal 2. A told result gives 0 whatever the status,
    // and so does the -1 a run begins with.
    return run.started && !toldResult(run) && run.status > exit_code::kSignalBase
               ? run.status - exit_code::kSignalBase
               : 0;
}

std::string startFailureText(const std::string& reason, const std::string& command) {
    // The reason is compared as text, so the hint appears only where the start failure carries the
    // very words of strerror.
    const bool too_many = reason == std::strerror(EMFILE);
    return "lumo-cli could not be started: " + reason +
           (too_many ? " (allow more with ulimit -n, or name fewer ports at once)" : "") +
           ": nothing was sent to this controller; run lumo-cli " + command + " on it again";
}

}  // namespace lumo::cli
