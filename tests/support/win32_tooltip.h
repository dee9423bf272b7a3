// A control's tooltip in the Windows program, read as any program may read
// it: from the tooltip control the dialog owns.
#pragma once

#include <windows.h>

#include <string>

namespace lumo::test {

// The text the tooltip of control `id` of `dialog` shows; empty where it
// has none.
std::string toolTipText(HWND dialog, int id);

}  // namespace lumo::test
