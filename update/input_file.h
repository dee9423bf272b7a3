// Files the tool reads are regular files of a sensible size: a FIFO or a
// device (or a link to one) could block a read for ever or never end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumo {

inline constexpr std::uintmax_t kMaxUpdateFileBytes = 16u << 20;  // 16 MiB
inline constexpr std::uintmax_t kMaxBackupFileBytes = 1u << 20;   // 1 MiB

// Why `path` is not to be read, in a few words ("not a regular file",
// "larger than 16 MiB", "not found"), or empty when it may be read. A link
// is followed: a link to a regular file is read.
std::string inputFileProblem(const std::filesystem::path& path, std::uintmax_t max_bytes);

// What a file that could not be opened or read gets from readInputFile:
// these words, then ": " and the system's reason ("cannot be read:
// Permission denied").
inline constexpr std::string_view kCannotBeRead = "cannot be read";

// The whole file into `bytes`, as they are, when inputFileProblem finds no
// problem and the read succeeds; else the problem in the same few words
// ("not found", "cannot be read: Permission denied").
std::string readInputFile(const std::filesystem::path& path, std::uintmax_t max_bytes,
                          std::string& bytes);

}  // namespace lumo
