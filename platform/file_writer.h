// Files the tool writes whole, or not at all: the text goes to a temporary
// file beside the target, is synced to the disk, and only then takes the
// target's name, so that no half-written file is ever seen under it.
#pragma once

#include <string>

namespace lumo {

// Why a new file was not made under a name that is taken.
inline std::string existsAlreadyText(const std::string& path) {
    return path + " exists already: choose another name, nothing is overwritten";
}

class FileWriter {
public:
    virtual ~FileWriter() = default;

    // A new file (UTF-8 `path`): fails where the name exists, so that
    // nothing is overwritten. False with the reason (the path and the
    // system's word) in `error`.
    virtual bool createNew(const std::string& path, const std::string& text,
                           std::string& error) = 0;
    // The file replaced whole, or made where there is none: a person
    // agreed to replace it.
    virtual bool replace(const std::string& path, const std::string& text, std::string& error) = 0;
};

}  // namespace lumo
