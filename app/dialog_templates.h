// The dialog templates as data: every control with its id, kind, styles,
// caption, and position and size in dialog units. The hosts build their
// windows from these.
#pragma once

#include <cstdint>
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
// Up-down: takes the control before it as buddy, sits at its right edge,
// handles the arrow keys and leaves the buddy's text alone.
inline constexpr std::uint32_t kBuddyPrevious = 1u << 13;
}  // namespace style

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
    int resource = 0;  // a picture's bitmap

    bool has(std::uint32_t s) const { return (styles & s) != 0; }
};

struct DialogTemplate {
    int id;
    std::string caption;
    int width;
    int height;
    std::string font;
    int point_size;
    bool minimize_box;                      // otherwise only the close box
    bool app_window;                        // its own taskbar button
    std::vector<ControlTemplate> controls;  // in tab order

    const ControlTemplate* control(int id) const;
};

const DialogTemplate& mainDialogTemplate();   // 102
const DialogTemplate& aboutDialogTemplate();  // 100

}  // namespace lumo
