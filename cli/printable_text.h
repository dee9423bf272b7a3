// How lumo-cli shows names it was given (file and port names are bytes, not
// always UTF-8 text): in messages, in JSON and in commands to paste into a
// shell.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/utf8_text.h"  // printable()

namespace lumo::cli {

// The word as a shell reads it back unchanged: as it is when it holds only
// letters, digits and -_./:,+=@%; else in single quotes; in $'...' with \xHH
// when it holds bytes that a terminal would not show as they are.
std::string shellWord(std::string_view word);

// The columns a terminal gives the text: two for a wide character (CJK,
// Hangul, fullwidth forms, emoji), none for a combining mark or a
// zero-width one, one for any other character and for each byte that is not
// UTF-8 text.
std::size_t displayColumns(std::string_view text);

// The longest start of the text that takes at most `columns` columns.
std::string_view withinColumns(std::string_view text, std::size_t columns);

// The JSON text of a value, every string in it printable(); one line unless
// an indent is given.
std::string jsonText(const nlohmann::ordered_json& value, int indent = -1);

}  // namespace lumo::cli
