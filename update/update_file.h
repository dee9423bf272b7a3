// One accepted firmware update file: the software version it carries and
// its record lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumo {

struct UpdateFile {
    unsigned version = 0;            // the last record's byte before the end record's
    std::vector<std::string> lines;  // record lines without line ends, end record removed
};

}  // namespace lumo
