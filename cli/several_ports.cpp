#include "cli/several_ports.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "cli/last_words.h"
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
    bool started = false;
    std::string start_failure;  // the system's reason its lumo-cli could not be started
    std::string pending_out;    // an output line not ended yet
    std::string pending_err;
    std::string pending_told;
    Json result;  // the command's result; null where it gave none
    // From the erase on, what the controller may hold and the commands that
    // repair it, as its lumo-cli told them; null before.
    Json ended_at_once;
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

// The command that writes the file to the controller on a port.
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

// The commands that repair a port's controller after a failed or stopped
// upload, as its lumo-cli gave them, in order: the same upload first where
// running it again repairs the controller, none where it cannot. A
// lumo-cli that ended before it told them leaves the upload again.
std::vector<std::string> repairSteps(const PortRun& run, const std::string& file) {
    const Json& told = run.result.is_object() ? run.result : run.ended_at_once;
    std::vector<std::string> steps;
    if (told.is_object() && told.contains("next_commands")) {
        for (const Json& command : told["next_commands"]) {
            if (std::find(steps.begin(), steps.end(), command.get<std::string>()) == steps.end()) {
                steps.push_back(command.get<std::string>());
            }
        }
    } else {
        steps.push_back(uploadCommand(run.port, file));
    }
    return steps;
}

// The signal that ended a port's lumo-cli before it told its result; 0
// where none did.
int endingSignal(const PortRun& run) {
    return run.started && !run.result.is_object() && run.status > exit_code::kSignalBase
               ? run.status - exit_code::kSignalBase
               : 0;
}

// What a port's lumo-cli that could not be started leaves said.
std::string startFailureText(const std::string& reason, const std::string& command) {
    const bool too_many = reason == std::strerror(EMFILE);
    return "lumo-cli could not be started: " + reason +
           (too_many ? " (allow more with ulimit -n, or name fewer ports at once)" : "") +
           ": nothing was sent to this controller; run lumo-cli " + command + " on it again";
}

class Runs {
public:
    // `upload`: the runs change their controllers, and a second signal that
    // ends this lumo-cli at once leaves each port's state and repair said.
    Runs(std::vector<PortRun>& runs, const std::string& file, bool upload, bool json, CliContext& c)
        : m_runs(runs), m_file(file), m_upload(upload), m_json(json), m_c(c) {}

    // A message of this lumo-cli's own about a port's run.
    void say(PortRun& run, const std::string& text) {
        run.messages.push_back(text);
        line(run, text, true);
        m_words_changed = true;
    }

    // What is known of a run that ended without telling its result.
    void sayHowItEnded(PortRun& run) {
        const int signal = endingSignal(run);
        if (signal == 0) {
            return;
        }
        const std::string ended = "lumo-cli ended by signal " + std::to_string(signal);
        if (!m_upload) {
            say(run, ended + ": nothing was changed");
        } else if (run.ended_at_once.is_object()) {
            say(run, ended + ": " + run.ended_at_once.value("state", "") +
                         "; to repair it: " + joinedSteps(repairSteps(run, m_file)));
        } else {
            say(run, ended + " before the erase: nothing was changed");
        }
    }

    // Makes ready what a second signal leaves said: each port's state and
    // repair as far as they are known now.
    void prepareWords() {
        if (!m_upload || !m_words_changed) {
            return;
        }
        std::string words;
        for (const PortRun& run : m_runs) {
            words += partingWords(run);
        }
        prepareLastWords(words);
        m_words_changed = false;
    }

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
            prepareWords();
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

    // A port's lines among a second signal's last words.
    std::string partingWords(const PortRun& run) const {
        const std::string port = run.port + ": ";
        if (!run.started) {
            return port + "not started: nothing was changed\n";
        }
        if (run.result.is_object()) {
            const std::string outcome = run.result.value("outcome", "");
            return port + outcome +
                   (outcome == "finished" ? "" : ": " + joinedSteps(repairSteps(run, m_file))) +
                   "\n";
        }
        if (run.ended_at_once.is_object()) {
            return port + "upload ended at once by a second signal: " +
                   run.ended_at_once.value("state", "") + "\n" + port +
                   "to repair it: " + joinedSteps(repairSteps(run, m_file)) + "\n";
        }
        return port + "ended at once before the erase: nothing was changed\n";
    }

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
            m_words_changed = true;
        } else if (told_line.contains(kToldEndAtOnce) && told_line[kToldEndAtOnce].is_object()) {
            run.ended_at_once = told_line[kToldEndAtOnce];
            m_words_changed = true;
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
    const std::string& m_file;
    bool m_upload;
    bool m_json;
    CliContext& m_c;
    bool m_drawn = false;
    bool m_changed = true;
    bool m_words_changed = true;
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

// What to do about a run that failed: the commands its lumo-cli gave, in
// order; its last word where it gave no result (no controller on the port,
// its lumo-cli not started).
std::string nextStep(const PortRun& run, const Json& result, const std::string& file) {
    if (run.status == exit_code::kOk) {
        return "";
    }
    if (endingSignal(run) != 0) {
        return joinedSteps(repairSteps(run, file));
    }
    if (!result.is_object()) {
        return run.messages.empty() ? "" : run.messages.back();
    }
    return joinedSteps(repairSteps(run, file));
}

std::string outcomeOf(const PortRun& run, const Json& result) {
    if (result.is_object() && result.contains("outcome")) {
        return result["outcome"].get<std::string>();
    }
    if (const int signal = endingSignal(run); signal != 0) {
        return "ended by signal " + std::to_string(signal);
    }
    return run.started && run.status == exit_code::kNoController ? "no controller" : "not started";
}

// What a table shows: its heads, and a row for each port's run; and the
// name of the list of runs in JSON.
struct Table {
    const char* json_key;
    std::vector<std::string> heads;
    std::function<std::vector<std::string>(const PortRun&, const Json&, const std::string& file)>
        row;
};

const Table kUploadTable = {"uploads",
                            {"PORT", "DEVICE", "BEFORE", "AFTER", "OUTCOME", "NEXT STEP"},
                            [](const PortRun& run, const Json& result,
                               const std::string& file) -> std::vector<std::string> {
                                return {printable(run.port),
                                        field(result, "device_id"),
                                        field(result, "software_before"),
                                        field(result, "software_after"),
                                        outcomeOf(run, result),
                                        printable(nextStep(run, result, file))};
                            }};

// What a check found on one controller.
std::string findingOf(const PortRun& run, const Json& result) {
    if (!result.is_object()) {
        return outcomeOf(run, result);  // no controller, not started, ended by a signal
    }
    if (!result.value("answered", false)) {
        return "stopped answering";
    }
    if (result.value("holds_file", false)) {
        return result.value("read_back", false) ? "holds the file"
                                                : "holds the file, by checksums only";
    }
    return std::to_string(result.value("differing", 0)) + " of " +
           std::to_string(result.value("blocks", 0)) + " blocks differ, the first at " +
           field(result, "first_difference");
}

const Table kVerifyTable = {"checks",
                            {"PORT", "DEVICE", "SOFTWARE", "FOUND", "NEXT STEP"},
                            [](const PortRun& run, const Json& result,
                               const std::string& file) -> std::vector<std::string> {
                                std::string next;
                                if (run.status == exit_code::kUploadFailed && result.is_object()) {
                                    next = uploadCommand(run.port, result.value("file", file));
                                } else if (run.status != exit_code::kOk && !run.messages.empty()) {
                                    next = run.messages.back();
                                }
                                return {printable(run.port), field(result, "device_id"),
                                        field(result, "software_version"), findingOf(run, result),
                                        printable(next)};
                            }};

void printTable(const std::vector<PortRun>& runs, const Table& table, const std::string& file,
                CliContext& c) {
    std::vector<std::vector<std::string>> rows = {table.heads};
    for (const PortRun& run : runs) {
        rows.push_back(table.row(run, resultOf(run), file));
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
                        {"exit_status", run.started ? Json(run.status) : Json()},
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

int noPortsStatus(const std::string& argument, const CliContext& c) {
    if (c.stopSignal() != 0) {
        return exit_code::kSignalBase + c.stopSignal();
    }
    return argument == "all" ? exit_code::kNoController : exit_code::kUsage;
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
        if (c.stopSignal() != 0) {
            stopBefore("any controller was touched", c);  // Ctrl-C while the ports were probed
            return {};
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
    const bool upload = command == "upload";
    if (const int stopped =
            stopBefore(upload ? "any controller was erased" : "any port was read", c);
        stopped != 0) {
        return stopped;  // Ctrl-C while "all" was probed
    }
    const std::string& file = child_args.front();
    std::vector<PortRun> runs(ports.size());
    Runs followed(runs, file, upload, json, c);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        runs[i].port = ports[i];
        std::vector<std::string> args = {command, ports[i]};
        args.insert(args.end(), child_args.begin(), child_args.end());
        std::string error;
        runs[i].started =
            startChildProgram(c.program_path, args,
                              {std::string(kResultVariable) + "=" + std::to_string(kChildResultFd)},
                              runs[i].child, error);
        if (!runs[i].started) {
            runs[i].start_failure = error;
            runs[i].status = exit_code::kUploadFailed;
            followed.say(runs[i], startFailureText(error, command));
        }
    }
    followed.prepareWords();
    followed.follow();
    for (PortRun& run : runs) {
        if (run.child.pid > 0) {
            run.status = waitChildProgram(run.child.pid);
            followed.sayHowItEnded(run);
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
        printTable(runs, table, file, c);
    }
    dropLastWords();  // all is said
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
