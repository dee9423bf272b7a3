// Files the tool reads are regular files of a sensible size: a FIFO or a
// device (or a link to one) could block a read for ever or never end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace lumo {

inline constexpr std::uintmax_t kMaxUpdateFileBytes = 16u << 20;  // 16 MiB
inline constexpr std::uintmax_t kMaxBackupFileBytes = 1u << 20;   // 1 MiB

// Why a file is not to be read (inputProblemText() gives it in words).
struct InputProblem {
    enum class Kind {
        None,
        NotFound,
        NotRegular,    // a folder, a FIFO, a device
        TooLarge,      // larger than `limit`
        CannotBeRead,  // the system would not let us look at it or read it
    };
    Kind kind = Kind::None;
    std::uintmax_t limit = 0;  // TooLarge: the most bytes taken
    std::error_code error;     // CannotBeRead: the system's reason, where it gave one

    explicit operator bool() const { return kind != Kind::None; }
};

// Why `path` is not to be read, or no problem when it may be read. A link
// is followed: a link to a regular file is read.
InputProblem inputFileProblem(const std::filesystem::path& path, std::uintmax_t max_bytes);

// The whole file into `bytes`, as they are, when inputFileProblem finds no
// problem and the read succeeds; else why not.
InputProblem readInputFile(const std::filesystem::path& path, std::uintmax_t max_bytes,
                           std::string& bytes);

}  // namespace lumo
