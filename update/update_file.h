// One accepted firmware update file: its caption and its record lines.
#pragma once

#include <string>
#include <vector>

namespace lumo {

struct UpdateFile {
    std::string caption;             // "Update file Software version: %02d"
    std::vector<std::string> lines;  // record lines without line ends, end record removed
};

}  // namespace lumo
