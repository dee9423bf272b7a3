// The drop-down lists of the Win32 host, whose closed field may show less
// than the selected item (a port's name without its adapter's product)
// while the opened list shows every item whole.
//
// A combo box draws its closed field with the selected item's own text; the
// documented way to draw another text there is to draw the items: the lists
// are CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, so the combo box keeps, sorts,
// searches and answers the item texts as before, and the dialog draws each
// item on WM_DRAWITEM, the field text for the closed field (ODS_COMBOBOXEDIT)
// and the item's text in the opened list.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace lumo {

// The field texts of a dialog's drop-down lists, kept in their items' order.
class ListFieldTexts {
public:
    void reset(int id) { m_lists.erase(id); }
    // An item was inserted at `index`: it has no field text yet.
    void inserted(int id, int index);
    void set(int id, int index, std::wstring text);
    // The item's field text; empty when it has none.
    std::wstring at(int id, int index) const;

private:
    std::map<int, std::vector<std::wstring>> m_lists;
};

// Answers WM_MEASUREITEM for a drop-down list of `dialog`, in the dialog's
// font. The combo box asks while it is created, before it has that font,
// and keeps the answer for good.
void measureListItem(HWND dialog, MEASUREITEMSTRUCT& item);

// Where an item's text is drawn within the item's rectangle.
RECT listTextRoom(const RECT& item);

// Draws an item of a drop-down list for WM_DRAWITEM: `text` is the item's
// text, or its field text when the closed field is drawn; a text too wide
// ends in an ellipsis where it is cut.
void drawListItem(const DRAWITEMSTRUCT& item, const std::wstring& text);

}  // namespace lumo
