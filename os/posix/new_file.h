// A new file created whole under its final name, or not at all: the text
// goes to a temporary file beside it, is synced to the disk, and is then
// linked under the final name, which fails if that name exists. Two
// processes racing for one name give one file and one refusal; nothing is
// ever overwritten and no half-written file is ever seen under the name.
// The file gets the mode of any new file: rw-r--r-- as far as the umask
// lets it.
#pragma once

#include <string>

namespace lumo {

// False with the reason (path and the system's word) in `error`.
bool createNewFile(const std::string& path, const std::string& text, std::string& error);

// How many names createNewNumberedFile tries.
inline constexpr int kMostNumberedFiles = 99;

// A new file as createNewFile makes it, named stem + extension, or where
// that name is taken stem-2 + extension, stem-3 ... The name made; empty
// with the reason in `error` when none could be.
std::string createNewNumberedFile(const std::string& stem, const std::string& extension,
                                  const std::string& text, std::string& error);

// The file under `path` made anew whole, as createNewFile makes one, and
// put in the place of one there (rename), its owner's alone (0600). False
// with the reason in `error`.
bool replacePrivateFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace lumo
