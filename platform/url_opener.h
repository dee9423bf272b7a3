// Opening a web address in the user's browser, as the About box's link does:
// first through the desktop shell, then, on Windows, through the browser
// registered for HTML files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumo {

// Results follow the shell's rule: above 32 is success.
inline constexpr std::intptr_t kOpenSucceeded = 33;
inline constexpr std::intptr_t kOpenFileNotFound = 2;    // SE_ERR_FNF
inline constexpr std::intptr_t kOpenNoAssociation = 31;  // SE_ERR_NOASSOC

class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Asks the desktop shell to open the URL (the verb "open").
    virtual std::intptr_t shellOpen(std::string_view url) = 0;

    // The default value of a key under HKEY_CLASSES_ROOT, at most 260
    // characters; none where it cannot be read or the system has no such
    // registry.
    virtual std::optional<std::string> classesRootValue(std::string_view key) = 0;

    // Runs a command line as WinExec does, shown normally.
    virtual std::intptr_t runCommandLine(std::string_view command_line) = 0;
};

}  // namespace lumo
