/*
 * Turns runs that have ended into the closing table or its JSON form. A PortTable pairs the column
 * heads with a function that builds one row, and the printing code calls it for each run without
 * knowing which command ran. Rows read the status, result and messages together, so the runs must
 * have been waited for and their messages added before. The cells of a row stand in the order of
 * the heads.
 */
#include "cli/port_tables.h"

#include <algorithm>

#include "cli/cli_support.h"
#include "cli/printable_text.h"
#include "cli/text_table.h"
#include "words/numbers/number_words.h"

namespace lumo::cli {
namespace {

using Json = nlohmann::ordered_json;

// A value of a result as a table shows it: a number in two digits, "-"
// where there is none.
std::string shown(const std::optional<std::string>& value) {
    return value.value_or("-");
}

std::string shown(const std::optional<int>& value) {
    if (!value) {
        return "-";
    }
    return twoDigits(*value);
}

// What to do about a run that failed: the commands its lumo-cli gave, in
// order; its last word where it gave no result (no controller on the port,
// its lumo-cli not started).
std::string nextStep(const PortRun& run, const std::string& file) {
    // Success leaves the cell empty, even where the result carries commands.
    if (run.status == exit_code::kOk) {
        return "";
    }
    // A run ended by a signal goes on to the repair steps although it told no result; without a
    // signal or a result the last message is all there is to show.
    if (endingSignal(run) == 0 && !toldResult(run)) {
        return run.messages.empty() ? "" : run.messages.back();
    }
    return joinedSteps(repairSteps(run, file));
}

std::string outcomeOf(const PortRun& run) {
    if (const UploadResult* result = uploadResult(run)) {
        return result->outcome;
    }
    if (const int signal = endingSignal(run); signal != 0) {
        return "ended by signal " + std::to_string(signal);
    }
    return run.started && run.status == exit_code::kNoController ? "no controller" : "not started";
}

// What a check found on one controller.
std::string findingOf(const PortRun& run) {
    const CheckResult* result = checkResult(run);
    if (result == nullptr) {
        return outcomeOf(run);  // no controller, not started, ended by a signal
    }
    // Tested first, so that a controller that fell silent is never described by its block counts.
    if (!result->answered) {
        return "stopped answering";
    }
    if (result->holds_file) {
        return result->read_back ? "holds the file" : "holds the file, by checksums only";
    }
    // With 3 differing blocks of 120 this reads "3 of 120 blocks differ, the first at" and the
    // place, or "-" where none is set.
    return std::to_string(result->differing) + " of " + std::to_string(result->blocks) +
           " blocks differ, the first at " + shown(result->first_difference);
}

std::vector<std::string> uploadRow(const PortRun& run, const std::string& file) {
    // A default UploadResult takes the place of a missing one, so that the cells below need no
    // null test; outcomeOf still looks at the run itself and tells the two cases apart.
    const UploadResult told = uploadResult(run) ? *uploadResult(run) : UploadResult{};
    return {printable(run.port),        shown(told.device_id), shown(told.software_before),
            shown(told.software_after), outcomeOf(run),        printable(nextStep(run, file))};
}

std::vector<std::string> checkRow(const PortRun& run, const std::string& file) {
    const CheckResult* told = checkResult(run);
    std::string next;
    // A check that failed but told a result is mended by an upload: of the file the result names,
    // or of the one given where that name is empty. Any other failure shows its last message.
    if (run.status == exit_code::kUploadFailed && told != nullptr) {
        next = uploadCommand(run.port, told->file.empty() ? file : told->file);
    } else if (run.status != exit_code::kOk && !run.messages.empty()) {
        next = run.messages.back();
    }
    // The version is wrapped in an optional to reach the overload of shown that writes two digits.
    return {printable(run.port), told ? told->device_id : "-",
            told ? shown(std::optional<int>(told->software_version)) : "-", findingOf(run),
            printable(next)};
}

}  // namespace

const PortTable& uploadTable() {
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const PortTable table = {
        "uploads", {"PORT", "DEVICE", "BEFORE", "AFTER", "OUTCOME", "NEXT STEP"}, uploadRow};
    return table;
}

const PortTable& checkTable() {
    static const PortTable table = {
        "checks", {"PORT", "DEVICE", "SOFTWARE", "FOUND", "NEXT STEP"}, checkRow};
    return table;
}

void printPortTable(const std::vector<PortRun>& runs, const PortTable& table,
                    const std::string& file, CliContext& c) {
    std::vector<TableRow> rows;
    for (const PortRun& run : runs) {
        rows.push_back(table.row(run, file));
    }
    TextTable::printAll(table.heads, rows, c.out);
}

void printPortsJson(const std::vector<PortRun>& runs, const PortTable& table, int status,
                    CliContext& c) {
    // Made an array at once, so that an empty list of runs is written as [] and not as null.
    Json each = Json::array();
    for (const PortRun& run : runs) {
        each.push_back({{"port", run.port},
                        {"exit_status", run.started ? Json(run.status) : Json()},
                        {"result", resultJson(run)},
                        {"messages", run.messages}});
    }
    writeJson(c, {{table.json_key, each}, {"exit_status", status}});
}

}  // namespace lumo::cli
