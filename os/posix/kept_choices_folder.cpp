/*
 * Keeps one small text file per key in a private folder. ofUser() settles the folder, place()
 * makes the path for a key, and find(), keep() and drop() go through it. An empty folder name
 * means there is nowhere to keep anything: find() then finds nothing, keep() fails with a message
 * and drop() does nothing.
 */
#include "os/posix/kept_choices_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "os/posix/history_file.h"
#include "os/posix/new_file.h"

namespace lumo {
namespace {

// A kept file is a few hundred bytes; anything larger is no kept file.
constexpr std::uintmax_t kMostBytes = 64 * 1024;

}  // namespace

PosixKeptChoicesFolder PosixKeptChoicesFolder::ofUser() {
    const std::string history = PosixHistoryFile::ofUser().place();
    return PosixKeptChoicesFolder(
        history.empty()
            ? std::string()
            : (std::filesystem::path(history).parent_path() / "kept-settings").string());
}

std::string PosixKeptChoicesFolder::place(const std::string& key) const {
    return m_folder.empty() ? std::string() : m_folder + "/" + key + ".json";
}

std::optional<std::string> PosixKeptChoicesFolder::find(const std::string& key) {
    const std::string path = place(key);
    std::error_code error;
    // Given an error code, these calls report failure without throwing; a file_size that fails
    // returns the largest value, which is over the limit too.
    if (path.empty() || !std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) > kMostBytes) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit on `text`, not on `in`, so it gives an empty string instead
    // of nullopt.
    if (!in) {
        return std::nullopt;
    }
    return text.str();
}

bool PosixKeptChoicesFolder::keep(const std::string& key, const std::string& text,
                                  std::string& error) {
    if (m_folder.empty()) {
        error = "there is no place to keep the settings: neither XDG_STATE_HOME nor HOME is set";
        return false;
    }
    std::filesystem::path made;
    for (const auto& part : std::filesystem::path(m_folder)) {
        made /= part;
        // A folder already there gives EEXIST and is passed over with its mode unchanged.
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot make " + made.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    return replacePrivateFile(place(key), text, error);
}

void PosixKeptChoicesFolder::drop(const std::string& key) {
    if (!m_folder.empty()) {
        ::unlink(place(key).c_str());
    }
}

}  // namespace lumo
