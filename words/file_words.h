// Why a file is not read, in the words both lumo-cli and the window give.
#pragma once

#include <string>

#include "update/input_file.h"

namespace lumo {

// The problem in a few words: "not found", "not a regular file", "larger
// than 16 MiB", "cannot be read: Permission denied"; empty for none.
std::string inputProblemText(const InputProblem& problem);

// A file refused as input (see readInputFile), in words: "cannot read
// fw.hex: Permission denied" where it could not be read, else "fw.hex is not
// found, not an update file" with `not_what` the kind of file it is not.
std::string inputRefusal(const std::string& path, const InputProblem& problem,
                         const std::string& not_what);

// An update file as the list shows it: "Update file Software version: 07".
std::string updateFileCaption(unsigned version);

}  // namespace lumo
