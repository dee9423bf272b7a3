#include "cli/several_ports.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "cli/port_probe.h"
#include "cli/printable_text.h"
#include "os/posix/child_program.h"
#include "platform/list_items.h"

namespace lumo::cli {
namespace {

using Json = nlohmann::ordered_json;

// One port's run, as its child program tells it.
struct PortRun {
    std::string port;
    ChildProgram child;
    std::string pending_out;  // an output line not ended yet
    std::string pending_err;
    std::string pending_told;
    Json result;                        // the command's result; null where it gave none
    std::string shown;                  // its line on a terminal
    std::vector<std::string> messages;  // what it told, and what came on its error stream
    int status = -1;
};

// A port's line on a terminal fits one line of 80 columns, so that drawing
// the lines again never meets one the terminal wrapped: a longer text ends
// in an ellipsis.
constexpr std::size_t kLineColumns = 79;

std::string fitted(const std::string& text, std::size_t columns) {
    std::size_t characters = 0;
    std::size_t cut = text.size();  // where the last column's character begins
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (++characters == columns) {
                cut = i;
            }
        }
    }
    return characters <= columns ? text : text.substr(0, cut) + kEllipsis;
}

class Runs {
public:
    Runs(std::vector<PortRun>& runs, bool json, CliContext& c)
        : m_runs(runs), m_json(json), m_c(c) {}

    // Reads what the children write until each has closed its pipes.
    void follow() {
        for (;;) {
            std::vector<pollfd> polled;
            std::vector<std::pair<PortRun*, int*>> owners;
            for (PortRun& run : m_runs) {
                for (int* fd : {&run.child.out, &run.child.err, &run.child.result}) {
                    if (*fd >= 0) {
                        polled.push_back({*fd, POLLIN, 0});
                        owners.emplace_back(&run, fd);
                    }
                }
            }
            if (polled.empty()) {
                return;
            }
            if (::poll(polled.data(), polled.size(), 200) < 0 && errno != EINTR) {
                // Not followed any more: closing the pipes lets no child wait on
                // a full one; each still ends its work as it would.
                for (const auto& owner : owners) {
                    ::close(*owner.second);
                    *owner.second = -1;
                }
                return;
            }
            for (std::size_t i = 0; i < polled.size(); ++i) {
                if (polled[i].revents != 0) {
                    take(*owners[i].first, *owners[i].second);
                }
            }
            draw();
        }
    }

    // Every run's line once more, then the error lines of each.
    void finish() {
        draw();
        if (m_json || !m_c.out_is_terminal) {
            return;
        }
        for (const PortRun& run : m_runs) {
            for (const std::string& message : run.messages) {
                errorMessage(m_c) << run.port << ": " << message;
            }
        }
    }

private:
    enum class Stream { Output, Error, Told };

    void take(PortRun& run, int& fd) {
        const Stream stream = fd == run.child.result ? Stream::Told
                              : fd == run.child.err  ? Stream::Error
                                                     : Stream::Output;
        std::string& pending = stream == Stream::Told    ? run.pending_told
                               : stream == Stream::Error ? run.pending_err
                                                         : run.pending_out;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            return;
        }
        if (got <= 0) {
            ::close(fd);
            fd = -1;
            if (!pending.empty()) {
                taken(run, stream, std::exchange(pending, {}));  // a last line left unended
            }
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n')) {
            const std::string text = pending.substr(0, end);
            pending.erase(0, end + 1);
            taken(run, stream, text);
        }
    }

    void taken(PortRun& run, Stream stream, const std::string& text) {
        if (stream == Stream::Told) {
            told(run, Json::parse(text, nullptr, false));
            return;
        }
        if (stream == Stream::Error) {
            // No message of its own, which come told: what a program that
            // failed wrote (a crash's report), kept as it came.
            run.messages.push_back(text);
        }
        line(run, text, stream == Stream::Error);
    }

    // A line of the child's result stream: a message, or its result.
    void told(PortRun& run, const Json& told_line) {
        if (!told_line.is_object()) {
            return;
        }
        if (told_line.contains(kToldResult)) {
            run.result = told_line[kToldResult];
        } else if (told_line.contains(kToldMessage) && told_line[kToldMessage].is_string()) {
            run.messages.push_back(told_line[kToldMessage].get<std::string>());
            line(run, run.messages.back(), true);
        }
    }

    // A line the child wrote or told: its output, a message, or what came
    // on its error stream.
    void line(PortRun& run, const std::string& text, bool is_err) {
        if (m_json) {
            return;
        }
        if (m_c.out_is_terminal) {
            run.shown = text;
            m_changed = true;
        } else if (is_err) {
            errorMessage(m_c) << run.port << ": " << text;
        } else {
            m_c.out << printable(run.port) << ": " << printable(text) << '\n' << std::flush;
        }
    }

    // A line a port, drawn over the lines drawn before.
    void draw() {
        if (m_json || !m_c.out_is_terminal || !m_changed) {
            return;
        }
        if (m_drawn) {
            m_c.out << "\x1b[" << m_runs.size() << 'A';
        }
        for (const PortRun& run : m_runs) {
            const std::string port = printable(run.port) + "  ";
            m_c.out << "\r\x1b[K" << port
                    << fitted(printable(run.shown),
                              kLineColumns - std::min<std::size_t>(port.size(), 40))
                    << '\n';
        }
        m_c.out << std::flush;
        m_drawn = true;
        m_changed = false;
    }

    std::vector<PortRun>& m_runs;
    bool m_json;
    CliContext& m_c;
    bool m_drawn = false;
    bool m_changed = true;
};

Json resultOf(const PortRun& run) {
    return run.result.is_object() ? run.result : Json();
}

std::string field(const Json& result, const char* key) {
    if (!result.is_object() || !result.contains(key) || result[key].is_null()) {
        return "-";
    }
    const Json& value = result[key];
    if (value.is_number_integer()) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", value.get<int>());
        return text;
    }
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// The command that writes the run's file to the controller on its port.
std::string uploadCommand(const std::string& port, const Json& result) {
    return std::string(kProgramName) + " upload " + shellWord(port) + " " +
           shellWord(result.value("file", ""));
}

// What to do about a run that failed: the upload again where it failed or
// stopped on the way, then the commands it gave; its last word where it gave
// no result (no controller on the port).
std::string nextStep(const PortRun& run, const Json& result) {
    if (run.status == exit_code::kOk) {
        return "";
    }
    if (!result.is_object()) {
        return run.messages.empty() ? "" : run.messages.back();
    }
    std::vector<std::string> steps;
    if (run.status == exit_code::kUploadFailed || run.status > exit_code::kSignalBase) {
        steps.push_back(uploadCommand(run.port, result));
    }
    for (const Json& command : result["next_commands"]) {
        if (std::find(steps.begin(), steps.end(), command.get<std::string>()) == steps.end()) {
            steps.push_back(command.get<std::string>());
        }
    }
    std::string text;
    for (const std::string& step : steps) {
        text += (text.empty() ? "" : ", then ") + step;
    }
    return text;
}

std::string outcomeOf(const PortRun& run, const Json& result) {
    if (result.is_object() && result.contains("outcome")) {
        return result["outcome"].get<std::string>();
    }
    return run.status == exit_code::kNoController ? "no controller" : "not started";
}

// What a table shows: its heads, and a row for each port's run; and the
// name of the list of runs in JSON.
struct Table {
    const char* json_key;
    std::vector<std::string> heads;
    std::function<std::vector<std::string>(const PortRun&, const Json&)> row;
};

const Table kUploadTable = {"uploads",
                            {"PORT", "DEVICE", "BEFORE", "AFTER", "OUTCOME", "NEXT STEP"},
                            [](const PortRun& run, const Json& result) -> std::vector<std::string> {
                                return {printable(run.port),
                                        field(result, "device_id"),
                                        field(result, "software_before"),
                                        field(result, "software_after"),
                                        outcomeOf(run, result),
                                        printable(nextStep(run, result))};
                            }};

// What a check found on one controller.
std::string findingOf(const Json& result) {
    if (!result.is_object()) {
        return "no controller";
    }
    if (!result.value("answered", false)) {
        return "stopped answering";
    }
    if (result.value("holds_file", false)) {
        return "holds the file";
    }
    return std::to_string(result.value("differing", 0)) + " of " +
           std::to_string(result.value("blocks", 0)) + " blocks differ, the first at " +
           field(result, "first_difference");
}

const Table kVerifyTable = {"checks",
                            {"PORT", "DEVICE", "SOFTWARE", "FOUND", "NEXT STEP"},
                            [](const PortRun& run, const Json& result) -> std::vector<std::string> {
                                std::string next;
                                if (run.status == exit_code::kUploadFailed && result.is_object()) {
                                    next = uploadCommand(run.port, result);
                                } else if (run.status != exit_code::kOk && !run.messages.empty()) {
                                    next = run.messages.back();
                                }
                                return {printable(run.port), field(result, "device_id"),
                                        field(result, "software_version"), findingOf(result),
                                        printable(next)};
                            }};

void printTable(const std::vector<PortRun>& runs, const Table& table, CliContext& c) {
    std::vector<std::vector<std::string>> rows = {table.heads};
    for (const PortRun& run : runs) {
        rows.push_back(table.row(run, resultOf(run)));
    }
    std::vector<std::size_t> widths(table.heads.size());
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    for (const auto& row : rows) {
        std::string text;
        for (std::size_t i = 0; i < row.size(); ++i) {
            text += row[i];
            if (i + 1 < row.size()) {
                text += std::string(widths[i] - row[i].size() + 2, ' ');
            }
        }
        text.erase(text.find_last_not_of(' ') + 1);
        c.out << text << '\n';
    }
}

void printJson(const std::vector<PortRun>& runs, const char* key, int status, CliContext& c) {
    Json each = Json::array();
    for (const PortRun& run : runs) {
        each.push_back({{"port", run.port},
                        {"exit_status", run.status},
                        {"result", resultOf(run)},
                        {"messages", run.messages}});
    }
    writeJson(c, {{key, each}, {"exit_status", status}});
}

// A name of a list written "sim2, sim3": the blanks beside a comma are
// none of the name.
std::string withoutBlanks(const std::string& name) {
    const std::size_t first = name.find_first_not_of(" \t");
    return first == std::string::npos
               ? std::string()
               : name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string severalPortsHint(const std::vector<std::string>& args) {
    const bool ports_apart =
        args.size() > 2 && std::none_of(args.begin(), args.end() - 1, [](const std::string& arg) {
            return arg.starts_with("-") ||
                   (arg.size() > 4 &&
                    ListItems::equalIgnoringCase(arg.substr(arg.size() - 4), ".hex"));
        });
    if (!ports_apart) {
        return "";
    }
    std::string joined;
    for (auto arg = args.begin(); arg + 1 != args.end(); ++arg) {
        joined += (joined.empty() ? "" : ",") + *arg;
    }
    return " (several ports are named with commas between them: " + joined + ")";
}

bool namesSeveralPorts(const std::string& argument) {
    return argument == "all" || argument.find(',') != std::string::npos;
}

std::vector<std::string> portsNamed(const std::string& argument, CliContext& c) {
    std::vector<std::string> ports;
    if (argument == "all") {
        for (const PortFinding& finding : probePorts(listedPorts(c), c)) {
            if (finding.found()) {
                ports.push_back(finding.port.name);
            }
        }
        if (ports.empty()) {
            errorMessage(c) << "all: no controller answered on any port: check the cables";
        }
        return ports;
    }
    std::set<std::string> seen;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = argument.find(',', start);
        const std::string port = withoutBlanks(argument.substr(start, comma - start));
        if (port.empty() || !seen.insert(port).second) {
            usageError(c, port.empty() ? "an empty port name in " + argument
                                       : port + " is named twice in " + argument);
            return {};
        }
        ports.push_back(port);
        if (comma == std::string::npos) {
            return ports;
        }
        start = comma + 1;
    }
}

namespace {

int runOnPorts(const std::string& command, const std::vector<std::string>& ports,
               const std::vector<std::string>& child_args, bool json, const Table& table,
               CliContext& c) {
    if (c.release_port) {
        c.release_port();  // a port probed for "all" is the child's to take
    }
    std::vector<PortRun> runs(ports.size());
    for (std::size_t i = 0; i < ports.size(); ++i) {
        runs[i].port = ports[i];
        std::vector<std::string> args = {command, ports[i]};
        args.insert(args.end(), child_args.begin(), child_args.end());
        std::string error;
        if (!startChildProgram(
                c.program_path, args,
                {std::string(kResultVariable) + "=" + std::to_string(kChildResultFd)},
                runs[i].child, error)) {
            runs[i].messages.push_back("lumo-cli could not be started: " + error);
            runs[i].status = exit_code::kNoController;
        }
    }
    Runs followed(runs, json, c);
    followed.follow();
    for (PortRun& run : runs) {
        if (run.child.pid > 0) {
            run.status = waitChildProgram(run.child.pid);
        }
    }
    followed.finish();
    const bool all_done = std::all_of(
        runs.begin(), runs.end(), [](const PortRun& run) { return run.status == exit_code::kOk; });
    const int status = all_done              ? exit_code::kOk
                       : c.stopSignal() != 0 ? exit_code::kSignalBase + c.stopSignal()
                                             : exit_code::kUploadFailed;
    if (json) {
        printJson(runs, table.json_key, status, c);
    } else {
        printTable(runs, table, c);
    }
    return status;
}

}  // namespace

int uploadOnPorts(const std::vector<std::string>& ports, const std::vector<std::string>& child_args,
                  bool json, CliContext& c) {
    return runOnPorts("upload", ports, child_args, json, kUploadTable, c);
}

int verifyOnPorts(const std::vector<std::string>& ports, const std::vector<std::string>& child_args,
                  bool json, CliContext& c) {
    return runOnPorts("verify", ports, child_args, json, kVerifyTable, c);
}

}  // namespace lumo::cli
