// A dialog template laid out in the page: its dialog units turned into
// pixels with the base units of the page's dialog font, as Windows turns
// them with MapDialogRect, and the template told to the page as the
// elements to make (kind, caption, place, styles, radio group, buddy).
#pragma once

#include <string>
#include <vector>

#include "app/dialog_templates.h"
#include "platform/graphics.h"

namespace lumo {

// The CSS font a template's face and point size are drawn in.
std::string cssFontOf(const DialogTemplate& dialog);

// The group each control of the template belongs to, counted from 1: a
// group runs from a control that starts one up to the next that does.
std::vector<int> groupNumbers(const DialogTemplate& dialog);

class DialogLayout {
public:
    // Measures the template's font in the page.
    explicit DialogLayout(const DialogTemplate& dialog);

    const DialogBaseUnits& baseUnits() const { return m_base; }
    Size clientSize() const;
    // A control's rectangle in pixels of the dialog's client area; the first
    // control with that id.
    Rect pixelRect(int id) const;
    Rect pixelRectAt(std::size_t index) const;
    // The dialog as the page makes it, over the dialog numbered `owner` (0:
    // none).
    std::string specJson(int owner) const;

private:
    const DialogTemplate& m_template;
    DialogBaseUnits m_base;
};

}  // namespace lumo
