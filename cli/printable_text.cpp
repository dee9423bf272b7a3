/*
 * Measures, cuts and quotes text that may hold bytes that are not UTF-8. Measuring and cutting
 * step through the text with the same helper, so a piece cut to a number of columns never measures
 * more than that. Quoting for a shell picks the plainest of three forms that fits the word, and
 * JSON text is dumped from a copy whose string values were made printable first.
 */
#include "cli/printable_text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "platform/utf8_text.h"

namespace lumo::cli {
namespace {

using Json = nlohmann::ordered_json;

// Works down through arrays and objects and returns a new value, leaving the one passed unchanged.
// The loop over an object gives its values, so the member names stay as they are.
Json printableStrings(const Json& value) {
    if (value.is_string()) {
        return printable(value.get_ref<const std::string&>());
    }
    Json copy = value;
    if (copy.is_structured()) {
        for (auto& item : copy) {
            item = printableStrings(item);
        }
    }
    return copy;
}

// The columns of one character.
std::size_t columnsOf(char32_t code) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr Range kNone[] = {
        {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
        {0x064B, 0x065F}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},
        {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2060, 0x2064},
        {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
    };
    static constexpr Range kTwo[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
        {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    const auto within = [code](const auto& ranges) {
        return std::any_of(std::begin(ranges), std::end(ranges),
                           [code](const Range& r) { return code >= r.first && code <= r.last; });
    };
    // Both ends of a range belong to it: U+0301 takes 0 columns, U+4E00 takes 2, and the letter a,
    // in neither table, takes 1.
    return within(kNone) ? 0 : within(kTwo) ? 2 : 1;
}

// The length and columns of the character at the start of the text; a byte
// that is not UTF-8 text takes one column.
std::pair<std::size_t, std::size_t> firstCharacter(std::string_view text) {
    // The text must not be empty; both callers test that. The length returned is at least 1, even
    // for a byte that is no character, and without that their loops would not end.
    char32_t code = 0;
    const std::size_t length = utf8Character(text, code);
    return length == 0 ? std::pair<std::size_t, std::size_t>{1, 1}
                       : std::pair<std::size_t, std::size_t>{length, columnsOf(code)};
}

}  // namespace

std::size_t displayColumns(std::string_view text) {
    std::size_t columns = 0;
    while (!text.empty()) {
        const auto [length, width] = firstCharacter(text);
        columns += width;
        text.remove_prefix(length);
    }
    return columns;
}

std::string_view withinColumns(std::string_view text, std::size_t columns) {
    std::size_t used = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        const auto [length, width] = firstCharacter(text.substr(end));
        // A wide character that would cross the limit is left out whole: of two wide characters in
        // 3 columns only the first stays. A combining mark after a full line still fits, as it
        // adds 0. The result is a view into the caller's text.
        if (used + width > columns) {
            break;
        }
        used += width;
        end += length;
    }
    return text.substr(0, end);
}

std::string shellWord(std::string_view word) {
    constexpr std::string_view kPlain =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_./:,+=@%";
    // An empty word would vanish from a command line, so it goes on to be quoted.
    if (!word.empty() && word.find_first_not_of(kPlain) == std::string_view::npos) {
        return std::string(word);
    }
    if (printable(word) == word) {
        std::string quoted = "'";
        for (const char c : word) {
            // Nothing can be escaped within single quotes, so a quote closes them, stands escaped,
            // and opens them again: it's becomes 'it'\''s'.
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return quoted + "'";
    }
    std::string quoted = "$'";
    while (!word.empty()) {
        const std::size_t length = printableCharacter(word);
        // A length of 0 marks a byte that cannot be shown as it is; it is escaped alone, and
        // reading resumes at the next byte.
        if (length == 0) {
            quoted += hexEscape(word.front());
            word.remove_prefix(1);
            continue;
        }
        // In this form a backslash begins an escape and a quote ends the word, so both need a
        // backslash before them.
        if (word.front() == '\\' || word.front() == '\'') {
            quoted += '\\';
        }
        quoted.append(word.substr(0, length));
        word.remove_prefix(length);
    }
    return quoted + "'";
}

std::string jsonText(const Json& value, int indent) {
    // Every string is printable, so the dump meets no byte that is not
    // UTF-8; replacing one all the same keeps a missed name from ending the
    // program.
    return printableStrings(value).dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace lumo::cli
