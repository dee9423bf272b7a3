// Numbers in dialog texts, read and written as Windows' GetDlgItemInt and
// SetDlgItemInt do with their signed option.
#pragma once

#include <string>
#include <string_view>

namespace lumo {

// Leading blanks skipped, an optional '-', then decimal digits up to the
// first other character. Empty text, text without digits, or a number out of
// range reads as 0.
int readDialogInt(std::string_view text);

std::string dialogIntText(long long value);

}  // namespace lumo
