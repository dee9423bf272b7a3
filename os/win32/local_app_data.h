// The user's local application data folder, where the tool keeps what is
// the user's alone: the history of uploads and the settings kept across an
// update.
#pragma once

#include <string>

namespace lumo {

// From the shell, or else the LOCALAPPDATA variable; empty where neither
// tells it.
std::wstring localAppData();

}  // namespace lumo
