/*
 * Works out the spoken name of a control from the template alone, without a window.
 * accessibleName() chooses by the control's kind: labelOf() relies on the order of the controls,
 * groupBoxOf() on their rectangles. Moving a control in the template, in the list or on the
 * dialog, can therefore change its name.
 */
#include "app/control_names.h"

#include "app/control_ids.h"

namespace lumo {

namespace {

// The position of the control `id` in the template; -1 when it has none.
int indexOf(const DialogTemplate& dialog, int id) {
    for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
        if (dialog.controls[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Only the top left corner counts, and the right and bottom edges lie outside: a box at x 7 with
// width 437 holds x from 7 to 443.
bool holds(const DialogRect& box, const DialogRect& control) {
    return control.x >= box.x && control.y >= box.y && control.x < box.x + box.width &&
           control.y < box.y + box.height;
}

std::string withoutClosingColon(std::string text) {
    if (!text.empty() && text.back() == ':') {
        text.pop_back();
    }
    return text;
}

std::string groupCaption(const DialogTemplate& dialog, int id) {
    const ControlTemplate* box = groupBoxOf(dialog, id);
    return box != nullptr ? box->caption : std::string();
}

}  // namespace

const ControlTemplate* labelOf(const DialogTemplate& dialog, int id) {
    const int at = indexOf(dialog, id);
    // Covers both an unknown id (-1) and the first control (0), which has nothing before it.
    if (at <= 0) {
        return nullptr;
    }
    const ControlTemplate& before = dialog.controls[static_cast<std::size_t>(at - 1)];
    // A static text with an id is one the window writes (a status), no label.
    return before.kind == ControlKind::StaticText && before.id == kNoControlId ? &before : nullptr;
}

const ControlTemplate* groupBoxOf(const DialogTemplate& dialog, int id) {
    const ControlTemplate* control = dialog.control(id);
    if (control == nullptr) {
        return nullptr;
    }
    const ControlTemplate* found = nullptr;
    for (const ControlTemplate& box : dialog.controls) {
        // A group box holds its own corner, so it is kept from being its own group. Of nested
        // boxes the smallest area wins: radio button 1005 stands in "Settings" (437 x 189) and in
        // the first fob's box (143 x 69), and gets the latter.
        if (box.kind == ControlKind::GroupBox && &box != control &&
            holds(box.rect, control->rect) &&
            (found == nullptr ||
             box.rect.width * box.rect.height < found->rect.width * found->rect.height)) {
            found = &box;
        }
    }
    return found;
}

std::string accessibleName(const DialogTemplate& dialog, int id) {
    const ControlTemplate* control = dialog.control(id);
    if (control == nullptr) {
        return {};
    }
    switch (control->kind) {
        case ControlKind::Edit:
        case ControlKind::DropDownList: {
            const ControlTemplate* label = labelOf(dialog, id);
            return label != nullptr ? withoutClosingColon(label->caption)
                                    : groupCaption(dialog, id);
        }
        case ControlKind::ProgressBar:
            return groupCaption(dialog, id);
        case ControlKind::UpDown: {
            const int at = indexOf(dialog, id);
            // The buddy is looked up again by its id, so it needs an id of its own. For 1003 the
            // control before is the edit box 1002, whose label "Speed limit:" gives "Speed limit"
            // for both.
            return control->has(style::kAutoBuddy) && at > 0
                       ? accessibleName(dialog,
                                        dialog.controls[static_cast<std::size_t>(at - 1)].id)
                       : std::string();
        }
        case ControlKind::AutoRadio: {
            const std::string group = groupCaption(dialog, id);
            return group.empty() ? control->caption : group + ": " + control->caption;
        }
        case ControlKind::GroupBox:
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
        case ControlKind::StaticText:
        case ControlKind::Picture:
            break;
    }
    return {};
}

}  // namespace lumo
