#include "support/win32_tooltip.h"

#include <commctrl.h>

#include <vector>

#include "os/win32/wide_text.h"

namespace lumo::test {
namespace {

// The tooltip controls `dialog` owns, on its thread.
std::vector<HWND> tooltipsOf(HWND dialog) {
    struct Search {
        HWND owner;
        std::vector<HWND> found;
    } search{dialog, {}};
    EnumThreadWindows(
        GetWindowThreadProcessId(dialog, nullptr),
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (lstrcmpiW(name, TOOLTIPS_CLASSW) == 0 && GetWindow(window, GW_OWNER) == s.owner) {
                s.found.push_back(window);
            }
            return TRUE;
        },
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
