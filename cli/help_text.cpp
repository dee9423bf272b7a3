/*
 * Answers CLI11's requests for help with lumo-cli's own text in place of the library's formatting.
 * make_help looks the app up among the declared commands and gives that command's usage and
 * description, or falls back to lineHelp for the whole line. Both read the list through the
 * reference taken by the constructor, so the vector must outlive the formatter.
 */
#include "cli/help_text.h"

#include <algorithm>

namespace lumo::cli {

std::string HelpText::make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const {
    // Matched by address, not by name: the Command must point to the very App object the library
    // passes in.
    const auto command = std::find_if(m_commands.begin(), m_commands.end(),
                                      [app](const Command& c) { return c.app == app; });
    // An app that no listed command points to gets the whole line's help, not an error.
    if (command == m_commands.end()) {
        return lineHelp();
    }
    return "Usage: lumo-cli " + command->usage + "\n" + app->get_description() + "\n";
}

std::string HelpText::lineHelp() const {
    // Pointers are sorted because the list itself is const and keeps its order.
    std::vector<const Command*> by_name;
    for (const Command& command : m_commands) {
        by_name.push_back(&command);
    }
    std::sort(by_name.begin(), by_name.end(), [](const Command* a, const Command* b) {
        return a->app->get_name() < b->app->get_name();
    });
    std::string text =
        "Usage: lumo-cli [--verbose] [--no-history] [--port=PORT...] COMMAND ...\n"
        "       lumo-cli --version\n"
        "Configures a Lumo Controller on a serial port.\n\nCommands:\n";
    for (const Command* command : by_name) {
        text += "  lumo-cli " + command->usage + '\n';
    }
    return text +
           "\nPORT is a name from 'lumo-cli ports' (ttyUSB0, pts/3) or a device path, or auto:\n"
           "the one listed port where a controller answers (none or several: exit status 3).\n"
           "--port=PORT (or --port PORT) lists a port the system does not (a simulated\n"
           "controller) with them.\n"
           "Uploads are recorded in the history ('lumo-cli history'); --no-history, or\n"
           "LUMO_NO_HISTORY=1, keeps this run's out of it.\n"
           "'lumo-cli COMMAND --help' tells more. Exit status: 0 done, 2 usage error,\n"
           "3 no controller found, 4 settings refused, 5 upload failed, 6 output lost\n"
           "(a full disk; a closed pipe where the controller was changed), 129, 130 or\n"
           "143 stopped by SIGHUP, Ctrl-C or SIGTERM.\n";
}

}  // namespace lumo::cli
