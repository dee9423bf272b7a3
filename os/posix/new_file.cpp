#include "os/posix/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>

namespace lumo {
namespace {

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The folder's entry made lasting, so the new name survives a power cut.
void syncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

constexpr std::size_t kUniqueLength = 6;  // the letters that make a temporary name unique

// The temporary file beside the target: hidden and named after it, and
// never longer than a name may be, however long the target's name is.
std::string temporaryBase(const std::filesystem::path& target) {
    std::string base = target.filename().string();
    base.resize(std::min(base.size(), std::size_t{NAME_MAX} - 2 - kUniqueLength));
    const std::filesystem::path folder = target.parent_path();
    return ((folder.empty() ? std::filesystem::path(".") : folder) / ("." + base + ".")).string();
}

// A new temporary file, opened for writing, with `temp` its name. Its mode
// is that of any new file the user's programs make, rw-r--r-- as far as the
// umask lets it: a settings file is for the workshop to read, unless the
// user keeps their files private.
int createTemporary(const std::filesystem::path& target, std::string& temp, mode_t mode = 0644) {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Unpredictable enough to make meeting another's name rare; a name met
    // anyway is only tried again.
    std::minstd_rand random(static_cast<std::uint_fast32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = temporaryBase(target);
        for (std::size_t i = 0; i < kUniqueLength; ++i) {
            temp += kLetters[pick(random)];
        }
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;  // errno is EEXIST
}

std::string reason(const std::string& path, int error_number) {
    return "cannot write " + path + ": " + std::strerror(error_number);
}

// The file made under `path`, or (`replace`) put in the place of the one
// there; 0, or the system's error number (EEXIST where the name is taken
// and not to be replaced).
int makeFile(const std::string& path, const std::string& text, bool replace, mode_t mode = 0644) {
    const std::filesystem::path target(path);
    std::string temp;
    const int fd = createTemporary(target, temp, mode);
    if (fd < 0) {
        return errno;
    }
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    const int write_error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        return write_error;
    }
    if (replace) {
        const int renamed = ::rename(temp.c_str(), path.c_str());
        const int rename_error = errno;
        if (renamed != 0) {
            ::unlink(temp.c_str());
            return rename_error;
        }
    } else {
        const int linked = ::link(temp.c_str(), path.c_str());
        const int link_error = errno;
        ::unlink(temp.c_str());
        if (linked != 0) {
            return link_error;
        }
    }
    syncFolder(target.parent_path());
    return 0;
}

int makeNewFile(const std::string& path, const std::string& text) {
    return makeFile(path, text, false);
}

}  // namespace

bool createNewFile(const std::string& path, const std::string& text, std::string& error) {
    const int made = makeNewFile(path, text);
    if (made == EEXIST) {
        error = path + " exists already: choose another name, nothing is overwritten";
    } else if (made != 0) {
        error = reason(path, made);
    }
    return made == 0;
}

std::string createNewNumberedFile(const std::string& stem, const std::string& extension,
                                  const std::string& text, std::string& error) {
    for (int number = 1; number <= kMostNumberedFiles; ++number) {
        const std::string path =
            stem + (number == 1 ? std::string() : "-" + std::to_string(number)) + extension;
        const int made = makeNewFile(path, text);
        if (made == 0) {
            return path;
        }
        if (made != EEXIST) {
            error = reason(path, made);
            return {};
        }
    }
    error = "cannot write " + stem + extension + ": that name and " +
            std::to_string(kMostNumberedFiles - 1) + " numbered ones exist already";
    return {};
}

bool replacePrivateFile(const std::string& path, const std::string& text, std::string& error) {
    const int made = makeFile(path, text, true, 0600);
    if (made != 0) {
        error = reason(path, made);
    }
    return made == 0;
}

}  // namespace lumo
