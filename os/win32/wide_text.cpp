/*
 * Converts between UTF-8 and UTF-16 by calling the system twice, first for the length and then to
 * fill a string of that size. The window and error texts are fetched as UTF-16 and leave through
 * fromWide.
 */
#include "os/win32/wide_text.h"

#include <windows.h>

namespace lumo {

std::wstring toWide(std::string_view utf8) {
    // The system call rejects a size of 0, so empty text is answered here.
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string fromWide(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf16.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

std::string windowText(void* hwnd) {
    HWND window = static_cast<HWND>(hwnd);
    const int length = GetWindowTextLengthW(window);
    // One more character for the terminator GetWindowTextW writes; the resize below drops it
    // again.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return fromWide(text);
}

std::string systemReason(unsigned long error) {
    wchar_t text[512] = {};
    // No arguments are passed, so inserts such as %1 must be left alone.
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), 0, text, sizeof text / sizeof text[0], nullptr);
    // "Access is denied.\r\n" shrinks from 19 characters to 16. With no system text the length is
    // 0 and the code stands alone.
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                          text[length - 1] == L' ' || text[length - 1] == L'.')) {
        --length;
    }
    const std::string code = "error " + std::to_string(error);
    return length == 0 ? code : fromWide(std::wstring_view(text, length)) + " (" + code + ")";
}

}  // namespace lumo
