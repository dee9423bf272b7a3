// Texts cross into Win32 as UTF-16; inside the tool they are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace lumo {

std::wstring toWide(std::string_view utf8);
std::string fromWide(std::wstring_view utf16);

// A window's text, as UTF-8.
std::string windowText(void* hwnd);

// The system's text for an error code, as FormatMessage gives it, without
// its closing full stop and line end, and with the code: "Access is denied
// (error 5)".
std::string systemReason(unsigned long error);

}  // namespace lumo
