/*
 * Makes and frees GDI and USER objects and hands them out as plain handle values, cast through
 * uintptr_t in both directions. Nothing is recorded here, so the caller owns each font, brush and
 * cursor it gets and gives it back to the matching delete or destroy call. A failed creation comes
 * out as a zero handle.
 */
#include "hosts/win32/win32_graphics.h"

#include <windows.h>

#include "hosts/win32/font_description.h"

namespace lumo {

std::optional<FontDescription> Win32Graphics::stockFont(StockFont font) {
    const HGDIOBJ stock =
        GetStockObject(font == StockFont::DefaultGui ? DEFAULT_GUI_FONT : ANSI_VAR_FONT);
    LOGFONTW description{};
    if (stock == nullptr || GetObjectW(stock, sizeof description, &description) == 0) {
        return std::nullopt;
    }
    return describeFont(description);
}

FontHandle Win32Graphics::createFont(const FontDescription& font) {
    const LOGFONTW description = logFontOf(font);
    return static_cast<FontHandle>(
        reinterpret_cast<std::uintptr_t>(CreateFontIndirectW(&description)));
}

void Win32Graphics::deleteFont(FontHandle font) {
    DeleteObject(reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(font)));
}

BrushHandle Win32Graphics::createSolidBrush(Colour colour) {
    return static_cast<BrushHandle>(reinterpret_cast<std::uintptr_t>(CreateSolidBrush(colour)));
}

void Win32Graphics::deleteBrush(BrushHandle brush) {
    DeleteObject(reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(brush)));
}

CursorHandle Win32Graphics::loadLinkCursor() {
    HCURSOR copy = nullptr;
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    // A length of MAX_PATH or more is the size the buffer would have needed, not a path written to
    // it.
    if (length > 0 && length < MAX_PATH) {
        const std::wstring help = std::wstring(folder) + L"\\winhlp32.exe";
        if (HMODULE module = LoadLibraryW(help.c_str())) {
            if (HCURSOR hand = LoadCursorW(module, MAKEINTRESOURCEW(106))) {
                // The loaded cursor belongs to the module, so the copy has to be made before
                // FreeLibrary.
                copy = CopyCursor(hand);
            }
            FreeLibrary(module);
        }
    }
    if (copy == nullptr) {
        // The system's cursor is shared and must not be destroyed; a copy lets destroyCursor treat
        // both cases alike.
        copy = CopyCursor(LoadCursorW(nullptr, IDC_HAND));
    }
    return static_cast<CursorHandle>(reinterpret_cast<std::uintptr_t>(copy));
}

void Win32Graphics::destroyCursor(CursorHandle cursor) {
    DestroyCursor(reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(cursor)));
}

Colour Win32Graphics::systemColour(SystemColour) {
    return GetSysColor(COLOR_BTNFACE);
}

void Win32Graphics::warningBeep() {
    MessageBeep(MB_ICONEXCLAMATION);
}

}  // namespace lumo
