// lumo-cli: the controller's jobs from a shell, on the same core as the
// window: the same frames, probe, settings exchange, catalogue rules and
// upload engine. The command line is declared once, with CLI11: the options
// of the whole line and each command's; help, usage errors and what the
// options carry all come from those declarations.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "cli/commands/command.h"

namespace lumo::cli {

class CommandLine {
public:
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Reads the words of a command line (without the program name); what
    // they lack or hold amiss is told when it runs.
    void parse(const std::vector<std::string>& args);

    // The options of the whole line, which the program takes before it runs.
    bool verbose() const { return m_verbose; }
    bool noHistory() const { return m_no_history; }
    const std::vector<std::string>& portsGiven() const { return m_ports; }

    // Runs what was parsed; answers the exit status.
    int run(CliContext& c);

    // The declarations: the whole line's options, and each command's.
    const CLI::App& declared() const { return m_line; }
    const std::vector<Command>& commands() const { return m_commands; }

private:
    int runLine(CliContext& c);
    int runCommand(const Command& command, CliContext& c);
    const Command* parsedCommand() const;
    std::string unknownOption(const Command* command) const;
    std::string emptyValue(const Command* command) const;
    bool onlyReads() const;

    CLI::App m_line;
    std::vector<Command> m_commands;
    std::vector<std::string> m_args;       // the words before "--"
    std::vector<std::string> m_after_end;  // and those after it
    bool m_verbose = false;
    bool m_no_history = false;
    bool m_version = false;
    std::vector<std::string> m_ports;
    std::optional<std::string> m_parse_error;  // what the words held amiss
    bool m_help = false;
};

// Parses and runs one command line (without the program name); answers the
// exit status.
int runCli(const std::vector<std::string>& args, CliContext& context);

}  // namespace lumo::cli
