// Text inside the tool is UTF-8; names that come from the system (files,
// ports) are bytes and need not be.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumo {

// The length of the UTF-8 sequence at the start of `text` when it encodes
// one character, whose code point goes to `code`; 0 when its first byte
// begins none: a byte that is not UTF-8 text, a sequence cut short, a
// longer form than the character needs, a surrogate or a code point beyond
// U+10FFFF. 0 for empty text.
std::size_t utf8Character(std::string_view text, char32_t& code);

// The length of the UTF-8 sequence at the start of `text` when it encodes
// one printable character; 0 when its first byte begins none (a byte that
// is not UTF-8 text, or a control character of C0 or C1).
std::size_t printableCharacter(std::string_view text);

// The byte as \xHH, as printable() shows it.
std::string hexEscape(char byte);

// The text with every byte that is not part of UTF-8 text, and every control
// character (C0, DEL, C1), written as \xHH: one line, safe on a terminal, in
// a list box and in JSON. Names from the system are shown through it.
std::string printable(std::string_view text);

}  // namespace lumo
