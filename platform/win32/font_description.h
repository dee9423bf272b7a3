// A font description to and from the LOGFONT Windows keeps.
#pragma once

#include <windows.h>

#include "platform/graphics.h"

namespace lumo {

FontDescription describeFont(const LOGFONTW& font);
LOGFONTW logFontOf(const FontDescription& font);

}  // namespace lumo
