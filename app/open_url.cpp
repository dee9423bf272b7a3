/*
 * Opens a web page through the platform's shell and, when that fails, through the command
 * registered for .htm files, found in two lookups: extension to file type, then file type to
 * command.
 */
#include "app/open_url.h"

#include <optional>

namespace lumo {

std::string browserCommandLine(std::string_view registered, std::string_view url) {
    std::size_t cut = registered.find("\"%1\"");
    if (cut == std::string_view::npos) {
        cut = registered.find("%1");
    }
    // With no placeholder cut is npos and substr takes everything; otherwise arguments after the
    // placeholder are dropped with it.
    std::string command(registered.substr(0, cut));
    command += ' ';
    command += url;
    return command;
}

std::intptr_t openUrl(UrlOpener& opener, std::string_view url) {
    const std::intptr_t shell = opener.shellOpen(url);
    if (shell > 32) {
        return shell;
    }
    const std::optional<std::string> file_type = opener.classesRootValue(".htm");
    // A missing registration answers the shell's own failure code.
    if (!file_type) {
        return shell;
    }
    const std::optional<std::string> command =
        opener.classesRootValue(*file_type + "\\shell\\open\\command");
    if (!command) {
        return shell;
    }
    return opener.runCommandLine(browserCommandLine(*command, url));
}

}  // namespace lumo
