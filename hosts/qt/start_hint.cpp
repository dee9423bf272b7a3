/*
 * Prints how to start the running executable under xvfb-run. PATH is searched twice: once to see
 * whether the bare program name leads to the file behind /proc/self/exe, and once for xvfb-run
 * itself. The first result chooses between the name and a quoted path, the second whether an
 * install line follows.
 */
#include "hosts/qt/start_hint.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace lumo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramName = "lumo_config";

// The executable file `name` in the folders of PATH, in order; empty where none.
fs::path onSearchPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        // An empty entry stands for the current folder: "/a::/b" tries /a, then ., then /b.
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // Compares the files themselves, so a link in PATH to this executable matches; with the error
    // code, a failed lookup gives false instead of throwing.
    return !a.empty() && !b.empty() && fs::equivalent(a, b, error);
}

// `text` as one word to a POSIX shell.
std::string shellWord(const std::string& text) {
    const bool plain = text.find_first_not_of(
                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                           "0123456789/._-+") == std::string::npos;
    if (plain) {
        return text;
    }
    std::string quoted = "'";
    for (const char c : text) {
        // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

std::string startableProgramName() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error || sameFile(onSearchPath(kProgramName), self)) {
        return kProgramName;
    }
    return shellWord(self.string());
}

std::string virtualDisplayHint() {
    std::string hint = "  xvfb-run -a " + startableProgramName() + " --demo\n";
    if (onSearchPath("xvfb-run").empty()) {
        hint += "xvfb-run is in the Debian package xvfb: sudo apt-get install xvfb\n";
    }
    return hint;
}

}  // namespace lumo
