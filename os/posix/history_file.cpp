#include "os/posix/history_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace lumo {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

std::string reason(const std::string& path, const std::string& why) {
    return "cannot write " + path + ": " + why;
}

// Every missing folder on the way to `folder`, made private; empty, or why
// the first folder that could not be made was not.
std::string makeFolders(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), kFolderMode) != 0 && errno != EEXIST) {
            return "cannot make " + made.string() + ": " + std::strerror(errno);
        }
    }
    return {};
}

// The file opened to append to, or -1 with why it was not.
int openForAppending(const std::string& path, std::string& why) {
    // Read as well as appended to: the last byte tells whether the last line
    // ended. O_NONBLOCK: a FIFO put in the file's place must not hold the
    // upload's end; a regular file ignores it. O_NOFOLLOW: a link in the
    // file's place (to another user's file, under sudo) is never followed.
    constexpr int kFlags =
        O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    int fd = ::open(path.c_str(), kFlags, kFileMode);
    if (fd < 0 && errno == ENOENT) {
        why = makeFolders(std::filesystem::path(path).parent_path());
        if (!why.empty()) {
            return -1;  // the step that failed tells why
        }
        fd = ::open(path.c_str(), kFlags, kFileMode);
    }
    if (fd < 0) {
        why = errno == ELOOP ? "it is a symbolic link, which the history never follows"
                             : std::strerror(errno);
    }
    return fd;
}

// A line cut short by an earlier write that failed half-way (a full disk)
// has no line end: the new line starts on a line of its own all the same.
bool endsWithoutLineEnd(int fd, off_t size) {
    char last = '\n';
    return size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n';
}

// The file opened to append to is the user's own regular file, made 0600;
// empty, or why not. `size` is its size.
std::string checkOpened(int fd, off_t& size) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return "not a regular file";
    }
    if (status.st_uid != ::geteuid()) {
        return "it belongs to another user";  // whose file's mode is never changed
    }
    if (::fchmod(fd, kFileMode) != 0) {
        return std::strerror(errno);
    }
    size = status.st_size;
    return {};
}

// The line made ready for a program ended at once, and the file it goes to.
constexpr std::size_t kPreparedRoom = 16384;
std::array<char, kPreparedRoom> g_prepared_line{};
std::size_t g_prepared_length = 0;
std::atomic<int> g_prepared_fd{-1};

}  // namespace

std::string historyFilePath(const char* state_home, const char* home) {
    namespace fs = std::filesystem;
    fs::path folder;
    if (state_home != nullptr && fs::path(state_home).is_absolute()) {
        folder = state_home;
    } else if (home != nullptr && *home != '\0') {
        folder = fs::path(home) / ".local" / "state";
    } else {
        return {};
    }
    return (folder / "lumo-config" / "history.jsonl").string();
}

PosixHistoryFile PosixHistoryFile::ofUser() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    return PosixHistoryFile(historyFilePath(std::getenv("XDG_STATE_HOME"), home));
}

bool PosixHistoryFile::append(const std::string& line, std::string& error) {
    if (m_path.empty()) {
        error = "there is no place for the history: neither XDG_STATE_HOME nor HOME is set";
        return false;
    }
    std::string not_opened;
    const int fd = openForAppending(m_path, not_opened);
    if (fd < 0) {
        error = reason(m_path, not_opened);
        return false;
    }
    // Appenders take turns until the close: a write under way can show a
    // last line not ended yet, which must not be taken for one cut short.
    ::flock(fd, LOCK_EX);
    off_t size = 0;
    std::string why = checkOpened(fd, size);
    if (why.empty()) {
        const std::string whole = endsWithoutLineEnd(fd, size) ? "\n" + line : line;
        ssize_t written = 0;
        do {
            written = ::write(fd, whole.data(), whole.size());
        } while (written < 0 && errno == EINTR);
        if (written < 0) {
            why = std::strerror(errno);
        } else if (static_cast<std::size_t>(written) != whole.size()) {
            why = "the line was written in part";
        }
    }
    ::close(fd);
    if (!why.empty()) {
        error = reason(m_path, why);
        return false;
    }
    return true;
}

void PosixHistoryFile::prepareLine(const std::string& line) {
    dropPreparedLine();
    std::string not_opened;
    const int fd = m_path.empty() ? -1 : openForAppending(m_path, not_opened);
    if (fd < 0) {
        return;  // the history is told as not kept when the run ends
    }
    off_t size = 0;
    const bool usable = checkOpened(fd, size).empty();
    const std::string whole = usable && endsWithoutLineEnd(fd, size) ? "\n" + line : line;
    if (!usable || whole.size() > kPreparedRoom) {
        ::close(fd);
        return;
    }
    std::copy(whole.begin(), whole.end(), g_prepared_line.begin());
    g_prepared_length = whole.size();
    g_prepared_fd.store(fd);
}

void PosixHistoryFile::dropPreparedLine() {
    const int fd = g_prepared_fd.exchange(-1);
    if (fd >= 0) {
        ::close(fd);
    }
}

void PosixHistoryFile::appendPreparedLine() noexcept {
    const int fd = g_prepared_fd.exchange(-1);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written =
            ::write(fd, g_prepared_line.data(), g_prepared_length);
    }
}

}  // namespace lumo
