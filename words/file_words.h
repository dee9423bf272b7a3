// Why a file is not read, in the words both lumo-cli and the window give.
#pragma once

#include <string>

#include "update/input_file.h"

namespace lumo {

// The problem in a few words: "not found", "not a regular file", "larger
// than 16 MiB", "cannot be read: Permission denied"; empty for none.
std::string inputProblemText(const InputProblem& problem);

// An update file as the list shows it: "Update file Software version: 07".
std::string updateFileCaption(unsigned version);

}  // namespace lumo
