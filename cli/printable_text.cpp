#include "cli/printable_text.h"

#include <cstdio>

#include "platform/utf8_text.h"

namespace lumo::cli {
namespace {

using Json = nlohmann::ordered_json;

// The length of the UTF-8 sequence at the start of `text` when it encodes
// one printable character; 0 when its first byte begins none (a byte that
// is not UTF-8 text, or a control character of C0 or C1).
std::size_t printableCharacter(std::string_view text) {
    char32_t code = 0;
    const std::size_t length = utf8Character(text, code);
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    return control ? 0 : length;
}

std::string hexEscape(char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned char>(byte));
    return text;
}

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

std::string shellWord(std::string_view word) {
    constexpr std::string_view kPlain =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_./:,+=@%";
    if (!word.empty() && word.find_first_not_of(kPlain) == std::string_view::npos) {
        return std::string(word);
    }
    if (printable(word) == word) {
        std::string quoted = "'";
        for (const char c : word) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return quoted + "'";
    }
    std::string quoted = "$'";
    while (!word.empty()) {
        const std::size_t length = printableCharacter(word);
        if (length == 0) {
            quoted += hexEscape(word.front());
            word.remove_prefix(1);
            continue;
        }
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
