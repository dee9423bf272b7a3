#include "cli/commands/command.h"

namespace lumo::cli {

CLI::App* declareCommand(CLI::App& line, const std::string& name, const std::string& help,
                         CommandWords& given) {
    CLI::App* app = line.add_subcommand(name, help);
    // Options the command does not know are the runner's to name; those of
    // the whole line (--verbose) may stand after the command too.
    app->allow_extras();
    app->fallthrough();
    app->add_flag("--json", given.json);
    app->add_option("words", given.words);
    return app;
}

}  // namespace lumo::cli
