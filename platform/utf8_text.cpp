/*
 * Decodes one UTF-8 sequence at a time and uses that to turn arbitrary bytes into displayable
 * text. printable() walks from the front, copying a printable sequence whole and otherwise
 * escaping one byte, so it advances on each pass and resumes decoding right behind a bad byte.
 */
#include "platform/utf8_text.h"

#include <cstdio>

namespace lumo {

std::size_t utf8Character(std::string_view text, char32_t& code) {
    if (text.empty()) {
        return 0;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // A lead byte by its high bits, the length of the sequence it begins and
    // the least character of that length: a longer form is not UTF-8.
    struct Form {
        unsigned char mask;
        unsigned char lead;
        std::size_t length;
        char32_t least;
    };
    constexpr Form kForms[] = {
        {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
    const Form* form = nullptr;
    // 0xE2 matches the second row, since 0xE2 & 0xF0 is 0xE0: three bytes are expected. A stray
    // 0x80 matches no row.
    for (const Form& f : kForms) {
        if ((lead & f.mask) == f.lead) {
            form = &f;
        }
    }
    if (form == nullptr || text.size() < form->length) {
        return 0;
    }
    char32_t value = lead & static_cast<unsigned char>(~form->mask);
    for (std::size_t i = 1; i < form->length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    // C0 80 decodes to 0, below the row's 0x80, and is turned down here.
    if (value < form->least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    code = value;
    return form->length;
}

std::size_t printableCharacter(std::string_view text) {
    char32_t code = 0;
    const std::size_t length = utf8Character(text, code);
    // A failed decode leaves `code` at 0, which counts as a control character, so both cases give
    // 0.
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    return control ? 0 : length;
}

std::string hexEscape(char byte) {
    char text[8];
    // Without the cast a negative char would widen to int and print as FFFFFFE9 instead of E9.
    std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned char>(byte));
    return text;
}

std::string printable(std::string_view text) {
    std::string shown;
    while (!text.empty()) {
        const std::size_t length = printableCharacter(text);
        if (length == 0) {
            shown += hexEscape(text.front());
            text.remove_prefix(1);
        } else {
            shown.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return shown;
}

}  // namespace lumo
