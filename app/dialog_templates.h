// The dialog templates as data: every control with its id, kind, styles,
// caption, and position and size in dialog units. The hosts build their
// windows from these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumo {

enum class ControlKind {
    GroupBox,
    PushButton,
    DefaultPushButton,
    StaticText,
    Picture,  // a static bitmap
    Edit,
    UpDown,        // "msctls_updown32"
    AutoRadio,     // a radio button that checks itself when clicked
    DropDownList,  // a combo box without an edit field
    ProgressBar,   // "msctls_progress32"
};

namespace style {
inline constexpr std::uint32_t kDisabled = 1u << 0;
inline constexpr std::uint32_t kHidden = 1u << 1;
inline constexpr std::uint32_t kGroup = 1u << 2;  // starts a group
inline constexpr std::uint32_t kTabStop = 1u << 3;
inline constexpr std::uint32_t kFlat = 1u << 4;
inline constexpr std::uint32_t kAlignRight = 1u << 5;
inline constexpr std::uint32_t kAlignCenter = 1u << 6;
inline constexpr std::uint32_t kSorted = 1u << 7;
inline constexpr std::uint32_t kVScroll = 1u << 8;
inline constexpr std::uint32_t kDigitsOnly = 1u << 9;
inline constexpr std::uint32_t kAutoHScroll = 1u << 10;
inline constexpr std::uint32_t kBorder = 1u << 11;
inline constexpr std::uint32_t kNoPrefix = 1u << 12;  // '&' shown as it is
// Up-down styles. Without kSetBuddyInt the control leaves its buddy's text
// alone: the window's logic writes the number itself.
inline constexpr std::uint32_t kAutoBuddy = 1u << 13;     // the control before it is its buddy
inline constexpr std::uint32_t kAtBuddyRight = 1u << 14;  // sits at the buddy's right edge
inline constexpr std::uint32_t kArrowKeys = 1u << 15;     // the buddy's arrow keys step it
inline constexpr std::uint32_t kSetBuddyInt = 1u << 16;
// A static text of one line: a text too wide ends in an ellipsis where it is cut.
inline constexpr std::uint32_t kEndEllipsis = 1u << 17;
}  // namespace style

// Styles of a dialog window.
namespace dialog_style {
inline constexpr std::uint32_t kCaption = 1u << 0;        // a title bar
inline constexpr std::uint32_t kSystemMenu = 1u << 1;     // a system menu and close box
inline constexpr std::uint32_t kMinimizeBox = 1u << 2;    // can be minimised
inline constexpr std::uint32_t kModalFrame = 1u << 3;     // a dialog frame: no sizing border
inline constexpr std::uint32_t kCentered = 1u << 4;       // centred on the screen when it opens
inline constexpr std::uint32_t kAppWindow = 1u << 5;      // a taskbar button of its own
inline constexpr std::uint32_t kCenterOnOwner = 1u << 6;  // centred on its owner when it opens
}  // namespace dialog_style

struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    std::uint32_t styles;
    std::string caption;
    DialogRect rect;
    int resource = 0;  // a picture's bitmap resource id

    bool has(std::uint32_t s) const { return (styles & s) != 0; }
};

struct DialogTemplate {
    int id;  // the template's resource id
    std::string caption;
    int width;
    int height;
    std::string font;
    int point_size;
    std::uint32_t styles;                   // dialog_style
    std::vector<ControlTemplate> controls;  // in tab order

    const ControlTemplate* control(int id) const;
    bool has(std::uint32_t s) const { return (styles & s) != 0; }
};

// The dialog font's base units: its average character width and its height,
// in pixels, as Windows measures them.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

// Windows' average character width of a font from the width of the 52
// letters "A" to "Z" and "a" to "z" written in it: (width / 26 + 1) / 2.
int averageCharWidth(int width_of_52_letters);

// Pixels of a length in dialog units, as MapDialogRect converts them:
// horizontal units are a quarter of the average character width, vertical
// ones an eighth of the height, rounded to the nearest pixel.
int dialogUnitsToPixelsX(int units, const DialogBaseUnits& base);
int dialogUnitsToPixelsY(int units, const DialogBaseUnits& base);

// A static text control's window style bits (static_style) for its template
// styles: how it aligns its text.
std::uint32_t staticStyleOf(const ControlTemplate& control);

// The control an arrow key moves to from the control `from`, as a Windows
// dialog finds it: the next (or previous) control of the template within
// the same group, round from the group's end to its start, passing over
// those `usable` refuses; `from` itself when no other is usable. A group
// runs from a control that starts one up to the next that does.
int nextGroupItem(const DialogTemplate& dialog, int from, bool previous,
                  const std::function<bool(const ControlTemplate&)>& usable);

const DialogTemplate& mainDialogTemplate();   // 102
const DialogTemplate& aboutDialogTemplate();  // 100

}  // namespace lumo
