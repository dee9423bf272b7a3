#include "hosts/win32/drop_down_list.h"

namespace lumo {

namespace {

// Room beside the text, as a plain combo box leaves it.
constexpr int kTextInset = 2;
// Above and below the closed field's text, for its highlight and focus
// rectangle.
constexpr int kFieldPadding = 2;

}  // namespace

void ListFieldTexts::inserted(int id, int index) {
    std::vector<std::wstring>& texts = m_lists[id];
    const auto at = static_cast<std::size_t>(index);
    if (index >= 0 && at <= texts.size()) {
        texts.insert(texts.begin() + index, std::wstring());
    }
}

void ListFieldTexts::set(int id, int index, std::wstring text) {
    std::vector<std::wstring>& texts = m_lists[id];
    const auto at = static_cast<std::size_t>(index);
    if (index >= 0 && at < texts.size()) {
        texts[at] = std::move(text);
    }
}

std::wstring ListFieldTexts::at(int id, int index) const {
    const auto list = m_lists.find(id);
    const auto at = static_cast<std::size_t>(index);
    if (list == m_lists.end() || index < 0 || at >= list->second.size()) {
        return {};
    }
    return list->second[at];
}

void measureListItem(HWND dialog, MEASUREITEMSTRUCT& item) {
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    // A list item is as high as a plain list's, the closed field a little
    // higher.
    const bool field = item.itemID == static_cast<UINT>(-1);
    item.itemHeight = static_cast<UINT>(metrics.tmHeight + (field ? 2 * kFieldPadding : 0));
}

RECT listTextRoom(const RECT& item) {
    return {item.left + kTextInset, item.top, item.right - kTextInset, item.bottom};
}

void drawListItem(const DRAWITEMSTRUCT& item, const std::wstring& text) {
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool selected = (item.itemState & ODS_SELECTED) != 0 && !disabled;
    // A disabled combo box shows its field as a read-only control: grey on
    // the dialog's face.
    const int background = disabled ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
    const int foreground = disabled   ? COLOR_GRAYTEXT
                           : selected ? COLOR_HIGHLIGHTTEXT
                                      : COLOR_WINDOWTEXT;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(background));
    if (item.itemID != static_cast<UINT>(-1)) {
        const int mode = SetBkMode(item.hDC, TRANSPARENT);
        const COLORREF colour = SetTextColor(item.hDC, GetSysColor(foreground));
        RECT room = listTextRoom(item.rcItem);
        DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &room,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SetTextColor(item.hDC, colour);
        SetBkMode(item.hDC, mode);
    }
    if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
        DrawFocusRect(item.hDC, &item.rcItem);
    }
}

}  // namespace lumo
