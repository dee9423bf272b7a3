// Text inside the tool is UTF-8; names that come from the system (files,
// ports) are bytes and need not be.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumo {

// The length of the UTF-8 sequence at the start of `text` when it encodes
// one character, whose code point goes to `code`; 0 when its first byte
// begins none: a byte that is not UTF-8 text, a sequence cut short, a
// longer form than the character needs, a surrogate or a code point beyond
// U+10FFFF. 0 for empty text.
std::size_t utf8Character(std::string_view text, char32_t& code);

}  // namespace lumo
