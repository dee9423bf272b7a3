/*
 * Holds the desktop program's usage text, turns its arguments into a DesktopOptions, and decides
 * under which name a port given by path is listed. The parser only records what was asked: it
 * prints nothing and opens no device, and the caller has to look at the error field before it uses
 * the rest.
 */
#include "hosts/qt/desktop_options.h"

#include "platform/port_id.h"
#include "update/upload_history.h"

#include <filesystem>

namespace lumo {

const char* const kDesktopUsage =
    "Usage: lumo_config [--demo] [--port PATH]... [--no-history]\n"
    "Sets up the Lumo Controller of a car's power-operated roof over a serial port.\n"
    "\n"
    "  --demo         try the tool on a simulated controller, listed as \"Demo\",\n"
    "                 with sample update files\n"
    "  --port PATH    list a device the system does not list as a serial port\n"
    "                 (a pseudo-terminal, a network serial port, an rfcomm device);\n"
    "                 may be given more than once\n"
    "  --no-history   keep no record of this run's uploads in the history\n"
    "                 (as LUMO_NO_HISTORY=1 does)\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "\n"
    "Update files (*.hex) are taken from the folder the tool is started in.\n"
    "Each upload is recorded, with the customer's settings before and after, in\n"
    "$XDG_STATE_HOME/lumo-config/history.jsonl (~/.local/state/... without it);\n"
    "'lumo-cli history' shows it.\n";

DesktopOptions parseDesktopOptions(const std::vector<std::string>& args) {
    DesktopOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == kNoHistoryOption) {
            options.no_history = true;
        } else if (arg == "--port" && i + 1 < args.size() && !args[i + 1].empty()) {
            // The path is taken with ++i, so the loop does not read it again as an option.
            options.ports.push_back(args[++i]);
        } else if (arg.rfind("--port=", 0) == 0 && arg.size() > 7) {
            // The prefix is 7 characters long: "--port=/dev/pts/3" yields "/dev/pts/3", and a bare
            // "--port=" falls through to the error below.
            options.ports.push_back(arg.substr(7));
        } else if (arg == "--port" || arg == "--port=") {
            options.error = "--port needs the path of a device";
        } else {
            options.error = "unknown option '" + arg + "'";
        }
        // The first error ends the parse, so a later one cannot replace it.
        if (!options.error.empty()) {
            break;
        }
    }
    return options;
}

std::string listedPortName(const std::string& path) {
    const std::string name = nameUnderDev(path);
    return name.empty() || isPortLink(path) ? path : name;
}

bool isPortLink(const std::string& path) {
    // With the error code, a path that cannot be examined answers false instead of throwing.
    std::error_code error;
    return std::filesystem::is_symlink(path, error);
}

}  // namespace lumo
