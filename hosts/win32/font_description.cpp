/*
 * Converts between the program's font description and LOGFONTW, keeping height, weight, italic,
 * underline and face, with the height's sign unchanged.
 */
#include "hosts/win32/font_description.h"

#include <cwchar>

#include "os/win32/wide_text.h"

namespace lumo {

FontDescription describeFont(const LOGFONTW& font) {
    return {fromWide(font.lfFaceName), static_cast<int>(font.lfHeight),
            static_cast<int>(font.lfWeight), font.lfItalic != 0, font.lfUnderline != 0};
}

std::optional<FontDescription> windowFont(HWND window) {
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW description{};
    // A window that was never given a font answers null, which ends as no description, as does a
    // handle GetObjectW cannot read.
    if (font == nullptr || GetObjectW(font, sizeof description, &description) == 0) {
        return std::nullopt;
    }
    return describeFont(description);
}

LOGFONTW logFontOf(const FontDescription& font) {
    LOGFONTW description{};
    description.lfHeight = font.height;
    description.lfWeight = font.weight;
    description.lfItalic = font.italic ? TRUE : FALSE;
    description.lfUnderline = font.underline ? TRUE : FALSE;
    description.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = toWide(font.face);
    // Copies at most 31 characters; the zeroed structure supplies the terminator for a longer face
    // name.
    std::wcsncpy(description.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return description;
}

}  // namespace lumo
