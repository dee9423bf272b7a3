/*
 * Turns a dialog template into pixel rectangles and into the JSON the page builds the dialog from.
 * The constructor measures the font once, and the later conversions reuse those base units.
 * pixelRect only finds a control's index and leaves the geometry to pixelRectAt, which specJson
 * calls too, so both report the same place. The layout keeps a reference to the template, not a
 * copy, so the template must outlive it.
 */
#include "hosts/web/dialog_layout.h"

#include <nlohmann/json.hpp>

#include "app/control_ids.h"
#include "app/control_names.h"
#include "hosts/web/page_calls.h"

namespace lumo {

namespace {

// Both push button kinds become "button", so this name does not tell the page which one is the
// default.
const char* kindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::GroupBox:
            return "group";
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
            return "button";
        case ControlKind::StaticText:
            return "static";
        case ControlKind::Picture:
            return "picture";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::UpDown:
            return "updown";
        case ControlKind::AutoRadio:
            return "radio";
        case ControlKind::DropDownList:
            return "list";
        case ControlKind::ProgressBar:
            return "progress";
    }
    // Reached only by a value outside the cases above; it is then shown as plain text.
    return "static";
}

// Centre wins where a control carries both alignment styles.
const char* alignOf(const ControlTemplate& c) {
    if (c.has(style::kAlignCenter)) {
        return "center";
    }
    return c.has(style::kAlignRight) ? "right" : "left";
}

// The up-down after an edit that names it its buddy with the arrow keys.
bool buddyArrows(const DialogTemplate& dialog, std::size_t at) {
    // Written as at + 1 because size() - 1 would wrap round to a huge number for an empty list.
    if (at + 1 >= dialog.controls.size()) {
        return false;
    }
    const ControlTemplate& next = dialog.controls[at + 1];
    return next.kind == ControlKind::UpDown && next.has(style::kAutoBuddy) &&
           next.has(style::kArrowKeys);
}

// The whole width of the 52 letters goes to averageCharWidth, while the text's height is used as
// it is.
DialogBaseUnits measureBaseUnits(const DialogTemplate& dialog) {
    const page::Pair size = page::pairOf(
        page::measure(cssFontOf(dialog), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {averageCharWidth(size.first), size.second};
}

// A closed drop-down list's height in dialog units.
constexpr int kClosedListHeight = 13;

}  // namespace

std::vector<int> groupNumbers(const DialogTemplate& dialog) {
    std::vector<int> groups;
    int group = 0;
    for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
        // The first control opens group 1 even without the style, so no control is numbered 0.
        // Four controls of which only the third has kGroup give 1, 1, 2, 2.
        if (i == 0 || dialog.controls[i].has(style::kGroup)) {
            ++group;
        }
        groups.push_back(group);
    }
    return groups;
}

std::string cssFontOf(const DialogTemplate& dialog) {
    // "MS Shell Dlg" stands for the system's dialog face, as on Windows.
    return std::to_string(dialog.point_size) +
           "pt Tahoma, \"Segoe UI\", \"DejaVu Sans\", Arial, sans-serif";
}

DialogLayout::DialogLayout(const DialogTemplate& dialog)
    : m_template(dialog), m_base(measureBaseUnits(dialog)) {}

Size DialogLayout::clientSize() const {
    return {dialogUnitsToPixelsX(m_template.width, m_base),
            dialogUnitsToPixelsY(m_template.height, m_base)};
}

Rect DialogLayout::pixelRect(int id) const {
    const auto& controls = m_template.controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].id == id) {
            return pixelRectAt(i);
        }
    }
    // An id that no control has gives an empty rectangle, not an error.
    return {};
}

// The index is not checked, so it must be below the number of controls.
Rect DialogLayout::pixelRectAt(std::size_t at) const {
    const auto& controls = m_template.controls;
    const ControlTemplate& c = controls[at];
    const DialogRect& r = c.rect;
    // The right and bottom edges are converted from the sums, not from the width and height alone,
    // so that rounding leaves no gap between neighbours. At 1.75 pixels a unit, rounded to the
    // nearest, x 3 and width 3 end at 10.5, so 11, just where a neighbour at x 6 begins; 5 plus 5
    // would end at 10.
    Rect px{dialogUnitsToPixelsX(r.x, m_base), dialogUnitsToPixelsY(r.y, m_base),
            dialogUnitsToPixelsX(r.x + r.width, m_base),
            dialogUnitsToPixelsY(r.y + r.height, m_base)};
    if (c.kind == ControlKind::DropDownList) {
        // The template's height holds the opened list; closed, the list is
        // one line high, as Windows makes it.
        px.bottom = px.top + dialogUnitsToPixelsY(kClosedListHeight, m_base);
    }
    // An up-down at its buddy's right edge stands inside the buddy, which
    // is narrowed by its width, as Windows places them.
    if (buddyArrows(m_template, at) && controls[at + 1].has(style::kAtBuddyRight)) {
        // With a right edge at 100 and an up-down 16 pixels wide, the edit ends at 84 and the
        // up-down takes 84 to 100.
        px.right -= dialogUnitsToPixelsX(controls[at + 1].rect.width, m_base);
    }
    if (c.kind == ControlKind::UpDown && at > 0 && c.has(style::kAtBuddyRight)) {
        // The buddy's rectangle comes back already narrowed where buddyArrows holds, so its right
        // edge is where the up-down starts. The recursion ends because the index falls by one each
        // time.
        const Rect buddy = pixelRectAt(at - 1);
        // The width is saved before px is replaced; the up-down's own position and height in the
        // template are dropped.
        const int width = px.width();
        px = {buddy.right, buddy.top, buddy.right + width, buddy.bottom};
    }
    return px;
}

std::string DialogLayout::specJson(int owner) const {
    nlohmann::json controls = nlohmann::json::array();
    // One number per control in template order, so the same index serves both lists.
    const std::vector<int> groups = groupNumbers(m_template);
    const auto& list = m_template.controls;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const ControlTemplate& c = list[i];
        const Rect r = pixelRectAt(i);
        // The edit carries the buddyArrows flag and the up-down carries its buddy's id, with 0 for
        // no buddy. Only static texts with an id of their own ask for notifications.
        controls.push_back({
            {"id", c.id},
            {"kind", kindName(c.kind)},
            {"caption", c.caption},
            {"x", r.left},
            {"y", r.top},
            {"w", r.width()},
            {"h", r.height()},
            {"group", groups[i]},
            {"tabStop", c.has(style::kTabStop)},
            {"disabled", c.has(style::kDisabled)},
            {"hidden", c.has(style::kHidden)},
            {"noPrefix", c.has(style::kNoPrefix)},
            {"ellipsis", c.has(style::kEndEllipsis)},
            {"digits", c.has(style::kDigitsOnly)},
            {"align", alignOf(c)},
            {"notify", c.kind == ControlKind::StaticText && c.id != kNoControlId},
            {"name", accessibleName(m_template, c.id)},
            {"buddyArrows", c.kind == ControlKind::Edit && buddyArrows(m_template, i)},
            {"buddy", c.kind == ControlKind::UpDown && c.has(style::kAutoBuddy) && i > 0
                          ? list[i - 1].id
                          : 0},
        });
    }
    const nlohmann::json layout{
        {"caption", m_template.caption},
        {"width", dialogUnitsToPixelsX(m_template.width, m_base)},
        {"height", dialogUnitsToPixelsY(m_template.height, m_base)},
        {"font", cssFontOf(m_template)},
        {"closeBox", m_template.has(dialog_style::kSystemMenu)},
        {"centerOnOwner", m_template.has(dialog_style::kCenterOnOwner)},
        {"owner", owner},
        {"controls", controls},
    };
    // dump() throws on text that is not valid UTF-8, so the captions and names must be UTF-8.
    return layout.dump();
}

}  // namespace lumo
