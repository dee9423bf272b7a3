/*
 * Makes text that may hold arbitrary bytes fit to show, as a word for a shell or as JSON.
 * shellWord() takes the plainest form that works: bare, then single quotes, then $'...' with
 * escapes for what cannot be printed. jsonText() rewrites a copy of the value, strings nested at
 * any depth included, before dumping it.
 */
#include "cli/printable_text.h"

#include <cstdio>

#include "platform/utf8_text.h"

namespace lumo::cli {
namespace {

using Json = nlohmann::ordered_json;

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

}  // namespace

std::string shellWord(std::string_view word) {
    constexpr std::string_view kPlain =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_./:,+=@%";
    // An empty word has to be quoted as '', or the shell would drop it.
    if (!word.empty() && word.find_first_not_of(kPlain) == std::string_view::npos) {
        return std::string(word);
    }
    if (printable(word) == word) {
        std::string quoted = "'";
        for (const char c : word) {
            // Nothing can be escaped inside single quotes, so a quote closes them, adds \' and
            // opens them again: it's becomes 'it'\''s'.
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return quoted + "'";
    }
    std::string quoted = "$'";
    while (!word.empty()) {
        const std::size_t length = printableCharacter(word);
        // A length of 0 marks a byte that cannot be shown as it is; it is escaped and removed
        // alone, so the loop moves on.
        if (length == 0) {
            quoted += hexEscape(word.front());
            word.remove_prefix(1);
            continue;
        }
        // Inside $'...' a backslash starts an escape and a quote ends the word, so both need a
        // backslash in front.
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
