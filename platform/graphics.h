// The drawing objects the window logic names: colours, rectangles, font
// descriptions, and the fonts, brushes and cursors a host makes from them.
// Handles are owned by whoever made them and are given back to the same
// Graphics when no longer needed, as the link control releases its fonts,
// brush and cursor copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumo {

// A colour as Windows stores it: 0x00BBGGRR.
using Colour = std::uint32_t;

constexpr Colour rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<Colour>(red) | static_cast<Colour>(green) << 8 |
           static_cast<Colour>(blue) << 16;
}
constexpr std::uint8_t redOf(Colour c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}
constexpr std::uint8_t greenOf(Colour c) {
    return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
constexpr std::uint8_t blueOf(Colour c) {
    return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // As PtInRect: the left and top edges are inside, the right and bottom not.
    bool contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    bool operator==(const Rect&) const = default;
};

// A font as a LOGFONT describes it. A positive height is the character cell
// height, a negative one the character height, both in logical units.
struct FontDescription {
    std::string face;
    int height = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontDescription&) const = default;
};

enum class FontHandle : std::uintptr_t { None = 0 };
enum class BrushHandle : std::uintptr_t { None = 0 };
enum class CursorHandle : std::uintptr_t { None = 0 };

enum class StockFont { DefaultGui, AnsiVariable };
enum class SystemColour { ButtonFace };

class Graphics {
public:
    virtual ~Graphics() = default;

    // A stock font's description; none when the system has no such font.
    virtual std::optional<FontDescription> stockFont(StockFont font) = 0;
    virtual FontHandle createFont(const FontDescription& font) = 0;  // None on failure
    virtual void deleteFont(FontHandle font) = 0;
    virtual BrushHandle createSolidBrush(Colour colour) = 0;  // None on failure
    virtual void deleteBrush(BrushHandle brush) = 0;

    // A copy of the pointing-hand cursor a web link shows (on Windows
    // cursor 106 of winhlp32.exe); None when it cannot be loaded.
    virtual CursorHandle loadLinkCursor() = 0;
    virtual void destroyCursor(CursorHandle cursor) = 0;

    virtual Colour systemColour(SystemColour colour) = 0;
    // The warning sound (MB_ICONEXCLAMATION).
    virtual void warningBeep() = 0;
};

}  // namespace lumo
