// lumo-cli's help in its own words, drawn from the declarations: the whole
// line's with every command's usage, or one command's usage and help.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "cli/commands/command.h"

namespace lumo::cli {

class HelpText final : public CLI::FormatterBase {
public:
    explicit HelpText(const std::vector<Command>& commands) : m_commands(commands) {}

    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;

private:
    std::string lineHelp() const;

    const std::vector<Command>& m_commands;
};

}  // namespace lumo::cli
