#include "os/posix/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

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

// The temporary file beside the target: hidden and named after it, and
// never longer than a name may be, however long the target's name is.
std::string temporaryPattern(const std::filesystem::path& target) {
    constexpr std::string_view kSuffix = ".XXXXXX";
    std::string base = target.filename().string();
    base.resize(std::min(base.size(), std::size_t{NAME_MAX} - 1 - kSuffix.size()));
    const std::filesystem::path folder = target.parent_path();
    return ((folder.empty() ? std::filesystem::path(".") : folder) / ("." + base)).string() +
           std::string(kSuffix);
}

std::string reason(const std::string& path, int error_number) {
    return "cannot write " + path + ": " + std::strerror(error_number);
}

}  // namespace

bool createNewFile(const std::string& path, const std::string& text, std::string& error) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.parent_path();
    const std::string pattern = temporaryPattern(target);
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = reason(path, errno);
        return false;
    }
    // mkstemp makes the file private; a settings file is for the workshop to read.
    const bool written = ::fchmod(fd, 0644) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    const int write_error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.data());
        error = reason(path, write_error);
        return false;
    }
    const int linked = ::link(temp.data(), path.c_str());
    const int link_error = errno;
    ::unlink(temp.data());
    if (linked != 0) {
        error = link_error == EEXIST
                    ? path + " exists already: choose another name, nothing is overwritten"
                    : reason(path, link_error);
        return false;
    }
    syncFolder(folder);
    return true;
}

}  // namespace lumo
