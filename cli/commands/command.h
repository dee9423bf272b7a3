// A lumo-cli command as the runner knows it: declared once on the command
// line with CLI11 (its name, help, options and words), and the work it does
// with what was parsed.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_context.h"

namespace lumo::cli {

// What every command takes: the words that are no option (ports, files,
// settings), in order, and --json.
struct CommandWords {
    std::vector<std::string> words;
    bool json = false;
};

struct Command {
    CLI::App* app = nullptr;  // its name, help and options, on the command line
    std::string usage;        // its forms, each after "lumo-cli "
    std::shared_ptr<CommandWords> given;
    std::function<int(CliContext&)> run;
    // Whether the line changes the controller: it stops on a signal where the
    // controller is left whole, and its status tells whether its work was
    // done; null for a command that only reads.
    std::function<bool()> changes_controller = nullptr;
    bool needs_port = true;
    // What an option that takes a value says when given none, by its name.
    std::map<std::string, std::string> needs_value = {};
};

// Declares the command `name` on `line` with its help, --json and its words,
// which land in `given`; its own options are added to what it answers.
CLI::App* declareCommand(CLI::App& line, const std::string& name, const std::string& help,
                         CommandWords& given);

// Declares an option that takes no value: "--json=yes" is refused.
CLI::Option* addFlag(CLI::App& app, const std::string& name, bool& given);

// What CLI11 says of a value given to such an option ("json was given a
// disallowed flag override"): that option's words instead, or empty.
std::string flagGivenValue(const std::string& what);

// A command that changes the controller whenever it runs.
inline bool always() {
    return true;
}

}  // namespace lumo::cli
