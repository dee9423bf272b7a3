#include "cli/commands/command.h"

#include <string_view>

namespace lumo::cli {

CLI::App* declareCommand(CLI::App& line, const std::string& name, const std::string& help,
                         CommandWords& given) {
    CLI::App* app = line.add_subcommand(name, help);
    // Options the command does not know are the runner's to name; those of
    // the whole line (--verbose) may stand after the command too.
    app->allow_extras();
    app->fallthrough();
    addFlag(*app, "--json", given.json);
    app->add_option("words", given.words);
    return app;
}

CLI::Option* addFlag(CLI::App& app, const std::string& name, bool& given) {
    return app.add_flag(name, given)->disable_flag_override();
}

std::string flagGivenValue(const std::string& what) {
    constexpr std::string_view kOverride = " was given a disallowed flag override";
    if (!what.ends_with(kOverride)) {
        return {};
    }
    return "--" + what.substr(0, what.size() - kOverride.size()) + " takes no value";
}

}  // namespace lumo::cli
