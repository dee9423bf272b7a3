/*
 * Asks serial ports one at a time and turns each answer, or the lack of one, into a PortFinding.
 * autoPort runs the whole chain: listedPorts gives the entries, probePorts passes them to
 * probePort, and the findings yield either one port's name or an error message. An empty problem
 * is what marks a port as found, so a failing path must leave some text there.
 */
#include "cli/port_probe.h"

#include "cli/cli_support.h"
#include "device/connect.h"
#include "words/identity_words.h"
#include "words/numbers/number_words.h"
#include "words/port_words.h"

namespace lumo::cli {
namespace {

PortFinding probePort(const PortEntry& entry, CliContext& c) {
    PortFinding finding;
    finding.port = entry;
    const PortId id = c.naming.portForCommandLine(entry.name);
    std::string busy;
    // Reserved before it is opened, so that a port in use gets no query. Where the context has no
    // reserve_port, the port is opened without this step.
    if (c.reserve_port && !c.reserve_port(id.devicePath(), busy)) {
        finding.problem = busy;  // another lumo-cli works on it: never opened
        return finding;
    }
    LineFailure failure;
    const auto port = connectDevice(id, c.device, &failure);
    if (!port) {
        const std::string problem = openProblem(failure);
        // openProblem may have nothing to tell; without the text put in here, found() would count
        // a silent port as a controller.
        finding.problem = problem.empty() ? "no controller answered" : problem;
        return finding;
    }
    const IdentityCodes codes = identityCodes(port->identity());
    finding.identity = identityText(*port);
    finding.bootloader = codes.bootloader;
    finding.device_id = codes.device_id;
    // A controller may answer without its settings having been read: it still counts as found, and
    // software stays empty.
    if (port->settingsRead()) {
        finding.software = port->settings().block.version;
    }
    return finding;  // the port is given back as it was found when released here
}

}  // namespace

std::vector<PortEntry> listedPorts(CliContext& c) {
    std::vector<PortEntry> entries;
    c.ports.read(entries);
    // autoPort returns an empty name for failure, so a port without a name could not be told from
    // one.
    std::erase_if(entries, [](const PortEntry& entry) { return entry.name.empty(); });
    return entries;
}

std::vector<PortFinding> probePorts(const std::vector<PortEntry>& ports, CliContext& c) {
    std::vector<PortFinding> findings;
    for (const PortEntry& port : ports) {
        // Looked at before each port, so the findings can be fewer than the ports passed in.
        if (c.stopSignal() != 0) {
            break;  // Ctrl-C: what was found so far
        }
        findings.push_back(probePort(port, c));
    }
    return findings;
}

std::string autoPort(CliContext& c) {
    const std::vector<PortFinding> findings = probePorts(listedPorts(c), c);
    std::vector<const PortFinding*> found;
    std::string told;
    for (const PortFinding& finding : findings) {
        if (finding.found()) {
            found.push_back(&finding);
        }
        // Ports that failed are told as well, for example "ttyUSB0: no controller answered;
        // ttyUSB1: Bootloader: 0102, ...".
        told += (told.empty() ? "" : "; ") + finding.port.name + ": " +
                (finding.found() ? finding.identity : finding.problem);
    }
    // Only a single answer decides: with two controllers found, neither is picked and the caller
    // gets an empty name.
    if (found.size() == 1) {
        return found.front()->port.name;
    }
    if (findings.empty()) {
        errorMessage(c) << "auto: the system lists no serial port: plug the adapter in, or name "
                           "the port";
    } else if (found.empty()) {
        errorMessage(c) << "auto: no controller answered on any port (" << told
                        << "): check the cable, or name the port";
    } else {
        errorMessage(c) << "auto: controllers answer on " << found.size() << " ports (" << told
                        << "): name the port to use";
    }
    return {};
}

}  // namespace lumo::cli
