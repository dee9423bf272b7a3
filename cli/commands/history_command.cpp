#include "cli/commands/history_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/printable_text.h"
#include "cli/text_table.h"
#include "platform/list_items.h"
#include "platform/utf8_text.h"
#include "update/input_file.h"
#include "words/file_words.h"
#include "words/numbers/number_words.h"

namespace lumo::cli {
namespace {

using Json = nlohmann::ordered_json;

// A field's text, or empty where the record has none (null, or another kind).
std::string textOf(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A software version as the identity shows it (" Soft: 05"); "-" where
// none was read.
std::string versionOf(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_unsigned()) {
        return "-";
    }
    return twoDigits(it->get<unsigned>());
}

// "05 -> 06": the software version before and after the upload.
std::string versionsOf(const Json& entry) {
    const std::string before = versionOf(entry, "software_before");
    const std::string after = versionOf(entry, "software_after");
    return before == "-" && after == "-" ? "-" : before + " -> " + after;
}

// A line of the file is a record when it is a JSON object with a time and
// an outcome.
bool isRecord(const Json& entry) {
    return entry.is_object() && !textOf(entry, "time").empty() && !textOf(entry, "outcome").empty();
}

TableRow tableRow(const Json& entry) {
    const std::string reason = textOf(entry, "reason");
    const std::string device = textOf(entry, "device_id");
    return {textOf(entry, "time"),
            textOf(entry, "tool"),
            textOf(entry, "port"),
            device.empty() ? "-" : device,
            versionsOf(entry),
            textOf(entry, "file"),
            textOf(entry, "outcome") + (reason.empty() ? "" : ": " + reason)};
}

struct HistoryLine : CommandWords {
    std::string device;  // --device ID: that controller's uploads alone
};

// The history file opened to read, or false, said so, where it is there
// and cannot be read. A history not made yet is an empty one.
bool openHistory(const std::string& place, std::ifstream& in, CliContext& c) {
    std::error_code error;
    if (std::filesystem::status(place, error).type() == std::filesystem::file_type::not_found) {
        return true;  // nothing recorded yet: `in` stays closed
    }
    const std::string problem =
        error
            ? error.message()
            : inputProblemText(inputFileProblem(place, std::numeric_limits<std::uintmax_t>::max()));
    // Looked at before it is opened: opening a FIFO would wait for a writer.
    if (problem.empty()) {
        in.open(place, std::ios::binary);
    }
    if (!problem.empty() || !in) {
        errorMessage(c) << "cannot read the history " << place << ": "
                        << (problem.empty() ? std::strerror(errno) : problem);
        return false;
    }
    return true;
}

// Hands each record of the history to `take`, oldest first, those of
// `device` alone when one is given, one line in memory at a time. Reads at
// most `lines` lines (those a first pass read, when lines are appended
// meanwhile); answers how many it read. A damaged line is skipped, and said
// so where `tell_damaged`.
std::size_t eachRecord(std::ifstream& in, const std::string& device, std::size_t lines,
                       bool tell_damaged, const std::function<void(const Json&)>& take,
                       CliContext& c) {
    std::size_t number = 0;
    for (std::string line; number < lines && std::getline(in, line);) {
        ++number;
        if (line.empty()) {
            continue;
        }
        const Json record = Json::parse(line, nullptr, false);
        if (!isRecord(record)) {
            if (tell_damaged) {
                errorMessage(c) << "line " << number << " of the history is damaged: skipped";
            }
            continue;
        }
        if (device.empty() || ListItems::equalIgnoringCase(textOf(record, "device_id"), device)) {
            take(record);
        }
    }
    return number;
}

}  // namespace

int history(const HistoryLine& line, CliContext& c) {
    const bool json = line.json;
    const std::string& device = line.device;
    if (!line.words.empty()) {
        return usageError(c, "history takes no arguments but --json and --device ID");
    }
    const std::string place = c.history != nullptr ? c.history->place() : std::string();
    if (place.empty()) {
        errorMessage(c) << "there is no history: neither XDG_STATE_HOME nor HOME is set";
        return exit_code::kUsage;
    }
    std::ifstream in;
    if (!openHistory(place, in, c)) {
        return exit_code::kUsage;
    }
    constexpr std::size_t kEveryLine = std::numeric_limits<std::size_t>::max();
    if (json) {
        // One JSON document, written a record at a time.
        writeJsonText(c, "{\"history\":[");
        const char* separator = "";
        eachRecord(
            in, device, kEveryLine, true,
            [&](const Json& record) {
                c.out << separator << jsonText(record);
                separator = ",";
            },
            c);
        c.out << "]}\n";
        return exit_code::kOk;
    }
    // The columns' widths first, then the rows: two readings, neither
    // holding more than a line.
    const TableRow header = {"Time (UTC)", "Tool", "Port", "Device", "Software", "File", "Outcome"};
    TextTable table(header);
    std::size_t shown = 0;
    const std::size_t lines = eachRecord(
        in, device, kEveryLine, true,
        [&](const Json& record) {
            table.widen(tableRow(record));
            ++shown;
        },
        c);
    if (shown == 0) {
        c.out << "No upload" << (device.empty() ? "" : " of device " + device) << " is recorded in "
              << printable(place) << '\n';
        return exit_code::kOk;
    }
    table.print(header, c.out);
    in.clear();
    in.seekg(0);
    eachRecord(
        in, device, lines, false, [&](const Json& record) { table.print(tableRow(record), c.out); },
        c);
    return exit_code::kOk;
}

Command historyCommand(CLI::App& line) {
    auto given = std::make_shared<HistoryLine>();
    CLI::App* app = declareCommand(
        line, "history",
        "Shows the uploads recorded in the history, oldest first: when (UTC), the\n"
        "tool, the port, the controller's device id, its software version before\n"
        "and after, the file and how the upload ended. --json prints every field as\n"
        "one JSON object, the file's size and SHA-256 and the settings block before\n"
        "and after among them; --device ID shows one controller's uploads. The\n"
        "history is $XDG_STATE_HOME/lumo-config/history.jsonl\n"
        "(~/.local/state/lumo-config/history.jsonl without it), one JSON object a\n"
        "line. It holds the customers' settings: it is readable by its owner alone.",
        *given);
    app->add_option("--device", given->device)->take_last();
    return {.app = app,
            .usage = "history [--json] [--device ID]",
            .given = given,
            .run = [given](CliContext& c) { return history(*given, c); },
            .needs_port = false,
            .needs_value = {
                {"--device", "--device needs a device id, as 'lumo-cli info' shows it (0A55)"}}};
}

}  // namespace lumo::cli
