#include "support/win32_tooltip.h"

#include <commctrl.h>

#include <vector>

#include "os/win32/wide_text.h"

namespace lumo::test {
namespace {

struct TooltipSearch {
    HWND owner;
    std::vector<HWND> found;
};

// EnumThreadWindows calls this with the calling convention of Windows
// callbacks, which a 32-bit program's stack depends on.
BOOL CALLBACK collectTooltip(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<TooltipSearch*>(param);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (lstrcmpiW(name, TOOLTIPS_CLASSW) == 0 && GetWindow(window, GW_OWNER) == search.owner) {
        search.found.push_back(window);
    }
    return TRUE;
}

// The tooltip controls `dialog` owns, on its thread.
std::vector<HWND> tooltipsOf(HWND dialog) {
    TooltipSearch search{dialog, {}};
    EnumThreadWindows(GetWindowThreadProcessId(dialog, nullptr), collectTooltip,
                      reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring toolText(HWND tooltip, HWND dialog, UINT_PTR tool_id) {
    wchar_t text[1024] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = dialog;
    tool.uId = tool_id;
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
    return text;
}

}  // namespace

// A control's tool is known by its window, or, for a static text whose
// tooltip covers its rectangle, by its id within the dialog.
std::string toolTipText(HWND dialog, int id) {
    for (HWND tooltip : tooltipsOf(dialog)) {
        std::wstring text =
            toolText(tooltip, dialog, reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id)));
        if (text.empty()) {
            text = toolText(tooltip, dialog, static_cast<UINT_PTR>(id));
        }
        if (!text.empty()) {
            return fromWide(text);
        }
    }
    return {};
}

}  // namespace lumo::test
