/*
 * Splits a port argument into names, runs one child lumo-cli for each, and gathers what they told
 * into one table or JSON list and one exit status. The names come from portsNamed, whose empty
 * answer noPortsStatus turns into a status. All children are started before any is followed, so
 * they work side by side, and each is waited for only after the following ends. A child that
 * cannot be started is recorded in its run while the others go on.
 */
#include "cli/several_ports.h"

#include <algorithm>
#include <set>

#include "cli/last_words.h"
#include "cli/port_probe.h"
#include "cli/port_runs.h"
#include "cli/port_tables.h"
#include "platform/list_items.h"

namespace lumo::cli {
namespace {

// A name of a list written "sim2, sim3": the blanks beside a comma are
// none of the name.
std::string withoutBlanks(const std::string& name) {
    // For " sim3 " first is 1 and the last non-blank is at 4, so 4 characters are taken. A name of
    // blanks alone becomes empty, which portsNamed refuses.
    const std::size_t first = name.find_first_not_of(" \t");
    return first == std::string::npos
               ? std::string()
               : name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string severalPortsHint(const std::vector<std::string>& args) {
    // The last argument is taken for the file and left out of the test, so at least two words must
    // stand before it. An option or a .hex name among those words means they are not a plain list
    // of ports. The size is tested first, which keeps end() - 1 valid.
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
    // Asked first, because a stopped probing of "all" also leaves no ports and would otherwise
    // pass for no controller found.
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
        // Ports already found are dropped too: after a stop, no part of the list is worked on.
        if (c.stopSignal() != 0) {
            stopBefore("any controller was touched", c);  // Ctrl-C while the ports were probed
            return {};
        }
        if (ports.empty()) {
            errorMessage(c) << "all: no controller answered on any port: check the cables";
        }
        return ports;
    }
    // The set only finds repeats; the vector keeps the ports in the order they were written.
    std::set<std::string> seen;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = argument.find(',', start);
        // For "sim2, sim3" the comma is at 4, then the search starts at 5 and finds none; the
        // count is then larger than what is left, and substr takes the rest.
        const std::string port = withoutBlanks(argument.substr(start, comma - start));
        // A comma at the end leaves an empty last name and is refused like two commas in a row.
        // The empty test comes first, so an empty name never enters the set. One bad name refuses
        // the whole list.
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
               const std::vector<std::string>& child_args, const std::string& file_digest,
               bool json, const PortTable& table, CliContext& c) {
    if (c.release_port) {
        c.release_port();  // a port probed for "all" is the child's to take
    }
    const bool upload = command == "upload";
    if (const int stopped =
            stopBefore(upload ? "any controller was erased" : "any port was read", c);
        stopped != 0) {
        return stopped;  // Ctrl-C while "all" was probed
    }
    // The file must come first in child_args, which must not be empty. FollowedRuns keeps a
    // reference to this string, so child_args has to outlive it.
    const std::string& file = child_args.front();
    // Given its full size at once: FollowedRuns refers to this vector and follows its children
    // through pointers, which growth would leave dangling.
    std::vector<PortRun> runs(ports.size());
    FollowedRuns followed(runs, file, upload, json, c);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        runs[i].port = ports[i];
        // The child sees a command for a single port, such as upload sim2 fw.hex.
        std::vector<std::string> args = {command, ports[i]};
        args.insert(args.end(), child_args.begin(), child_args.end());
        std::string error;
        runs[i].started =
            startChildProgram(c.program_path, args,
                              {std::string(kResultVariable) + "=" + std::to_string(kChildResultFd),
                               std::string(kCheckedFileVariable) + "=" + file_digest},
                              runs[i].child, error);
        if (!runs[i].started) {
            runs[i].start_failure = error;
            // Set by hand, since there is no child to wait for; it keeps the summary below from
            // counting this port as done.
            runs[i].status = exit_code::kUploadFailed;
            followed.say(runs[i], startFailureText(error, command));
        }
    }
    // Comes before following, so that a second signal early in an upload already finds words for
    // every port, those not started included.
    followed.prepareWords();
    followed.follow();
    for (PortRun& run : runs) {
        // Following has read the pipes to their end by now, so no child is left blocked on a full
        // one while it is waited for. The status must be set before sayHowItEnded, which works out
        // the signal from it.
        if (run.child.pid > 0) {
            run.status = waitChildProgram(run.child.pid);
            followed.sayHowItEnded(run);
        }
    }
    followed.finish();
    const bool all_done = std::all_of(
        runs.begin(), runs.end(), [](const PortRun& run) { return run.status == exit_code::kOk; });
    // Success on every port outranks a signal that came too late to stop anything; otherwise
    // Ctrl-C gives 128 + 2 = 130.
    const int status = all_done              ? exit_code::kOk
                       : c.stopSignal() != 0 ? exit_code::kSignalBase + c.stopSignal()
                                             : exit_code::kUploadFailed;
    if (json) {
        printPortsJson(runs, table, status, c);
    } else {
        printPortTable(runs, table, file, c);
    }
    dropLastWords();  // all is said
    return status;
}

}  // namespace

// The word "upload" does more than name the child's command: runOnPorts compares it to decide that
// controllers will be changed and that parting words are needed.
int uploadOnPorts(const std::vector<std::string>& ports, const std::vector<std::string>& child_args,
                  const std::string& file_digest, bool json, CliContext& c) {
    return runOnPorts("upload", ports, child_args, file_digest, json, uploadTable(), c);
}

int verifyOnPorts(const std::vector<std::string>& ports, const std::vector<std::string>& child_args,
                  const std::string& file_digest, bool json, CliContext& c) {
    return runOnPorts("verify", ports, child_args, file_digest, json, checkTable(), c);
}

}  // namespace lumo::cli
