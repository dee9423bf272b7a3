// A font description to and from the LOGFONT Windows keeps.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/graphics.h"

namespace lumo {

FontDescription describeFont(const LOGFONTW& font);
// The font a window draws with (WM_GETFONT); none when it has none.
std::optional<FontDescription> windowFont(HWND window);
LOGFONTW logFontOf(const FontDescription& font);

}  // namespace lumo
