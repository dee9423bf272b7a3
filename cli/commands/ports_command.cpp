/*
 * Lists the serial ports and, with --probe, asks each one whether a controller answers. ports()
 * gathers the entries, then either prints them as they are or hands them to probePorts and prints
 * its findings. Text goes out line by line, while JSON is collected in one array and written at
 * the end.
 */
#include "cli/commands/ports_command.h"

#include <nlohmann/json.hpp>

#include "cli/cli_support.h"
#include "cli/port_probe.h"
#include "cli/printable_text.h"

namespace lumo::cli {
namespace {

struct PortsLine : CommandWords {
    bool probe = false;
};

// One port's line of 'ports --probe': what answered there, or why nothing did.
nlohmann::ordered_json findingJson(const PortFinding& f) {
    // A default-made JSON value is null, and it stays so unless something was found. Exactly one
    // of "controller" and "problem" is therefore filled: an answer gives an object and a null
    // problem, silence gives null and the reason.
    nlohmann::ordered_json controller;  // null where none answered
    if (f.found()) {
        controller = {{"bootloader", f.bootloader},
                      {"device_id", f.device_id},
                      {"software_version",
                       f.software ? nlohmann::ordered_json(*f.software) : nlohmann::ordered_json()},
                      {"identity", f.identity}};
    }
    return {{"name", f.port.name},
            {"description", f.port.description},
            {"controller", controller},
            {"problem", f.found() ? nlohmann::ordered_json() : nlohmann::ordered_json(f.problem)}};
}

int ports(const PortsLine& line, CliContext& c) {
    const bool json = line.json;
    // Port names make sense only for probing, so without --probe any word is refused before the
    // ports are listed.
    if (!line.probe && !line.words.empty()) {
        return usageError(c, "ports takes no arguments but --json, or --probe and ports");
    }
    // Named ports are added behind the listed ones, so a port the system does not list can be
    // probed too; "named" stands where a listed port has its description.
    std::vector<PortEntry> entries = listedPorts(c);
    for (const std::string& named : line.words) {
        entries.push_back({named, "named"});
    }
    // Made as an array from the start: with no ports the JSON is {"ports":[]}, where a
    // default-made value would give null.
    auto list = nlohmann::ordered_json::array();
    if (!line.probe) {
        for (const auto& entry : entries) {
            if (json) {
                list.push_back({{"name", entry.name}, {"description", entry.description}});
            } else {
                c.out << printable(entry.name) << '\t' << printable(entry.description) << '\n';
            }
        }
    } else {
        for (const PortFinding& finding : probePorts(entries, c)) {
            if (json) {
                list.push_back(findingJson(finding));
            } else {
                // Three columns parted by tabs, the last one holding the identity or the reason.
                // Names and descriptions come from outside the program, so they pass through
                // printable() first.
                c.out << printable(finding.port.name) << '\t' << printable(finding.port.description)
                      << '\t' << printable(finding.found() ? finding.identity : finding.problem)
                      << '\n';
            }
        }
    }
    if (json) {
        writeJson(c, {{"ports", list}});
    }
    // A probe that finds no controller is still a completed listing: the status stays 0, and the
    // reasons stand in the rows.
    return exit_code::kOk;
}

}  // namespace

Command portsCommand(CLI::App& line) {
    auto given = std::make_shared<PortsLine>();
    CLI::App* app =
        declareCommand(line, "ports",
                       "Lists the serial ports with the name of the device behind each; --json\n"
                       "prints them as one JSON object. --probe asks each listed port, and each\n"
                       "one named after it, whether a controller answers (with the queries of\n"
                       "Connect, which change nothing) and adds its identity, or why none\n"
                       "answered. A port held by another program is never opened.",
                       *given);
    addFlag(*app, "--probe", given->probe);
    return {.app = app,
            .usage = "ports [--json]\n       lumo-cli ports --probe [PORT...] [--json]",
            .given = given,
            .run = [given](CliContext& c) { return ports(*given, c); },
            .needs_port = false};
}

}  // namespace lumo::cli
