// Names as lumo-cli shows them: escaped where a terminal or JSON would not
// take them, and quoted so that bash reads them back unchanged.
#include <gtest/gtest.h>

#include "cli/printable_text.h"
#include "support/child_process.h"

namespace lumo::test {
namespace {

TEST(PrintableText, EscapesWhatIsNoUtf8TextAndControlCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x97", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x97"},
        {"caf\xE9", "caf\\xE9"},                       // Latin-1
        {"\xC3", "\\xC3"},                             // cut short
        {"\xC3(", "\\xC3("},                           // a lead byte without its follower
        {"\xE0\x83\xA9", "\\xE0\\x83\\xA9"},           // U+00E9 in three bytes: overlong
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
        {"a\nb\t\x1B[2J\x7F", "a\\x0Ab\\x09\\x1B[2J\\x7F"},
        {"\xC2\x9B[1m", "\\xC2\\x9B[1m"},  // a C1 control: CSI on some terminals
        {"\xC2\xA0", "\xC2\xA0"},          // the first printable character after C1
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(printable(text), shown);
    }
}

// The columns a terminal gives a text, and the start of it that fits.
TEST(PrintableText, ATextTakesTheColumnsATerminalGivesIt) {
    const struct {
        std::string text;
        std::size_t columns;
        std::string within3;  // what fits three columns
    } cases[] = {
        {"ttyUSB0", 7, "tty"},
        {"caf\xC3\xA9s", 5, "caf"},                       // one character in two bytes
        {"e\xCC\x81tes", 4, "e\xCC\x81te"},               // a combining accent takes none
        {"\xE7\xAB\xAF\xE5\x8F\xA3", 4, "\xE7\xAB\xAF"},  // CJK: two each, none cut in half
        {"\U0001F697ab", 4, "\U0001F697a"},               // an emoji: two
        {"ab\xFF\xFE", 4, "ab\xFF"},                      // a byte that is not UTF-8 text: one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::displayColumns(c.text), c.columns) << c.text;
        EXPECT_EQ(cli::withinColumns(c.text, 3), c.within3) << c.text;
    }
}

TEST(PrintableText, BashReadsEveryShellWordBackUnchanged) {
    const std::string words[] = {
        "pts/3",
        "lumo-settings-0A55-20250101-120000.json",
        "my port",
        "it's",
        "'",
        "a\\b",
        "$HOME",
        "`id`",
        "*.json",
        "~user",
        "caf\xC3\xA9 x",
        "caf\xE9",
        "it's caf\xE9\\",
        "line\nbreak",
        "",
    };
    for (const std::string& word : words) {
        const std::string quoted = cli::shellWord(word);
        const RunResult r = runProgram("/bin/bash", {"-c", "printf %s " + quoted});
        EXPECT_EQ(r.status, 0) << quoted;
        EXPECT_EQ(r.out, word) << quoted;
        EXPECT_EQ(printable(quoted), quoted) << "shown as it is on a terminal";
    }
    EXPECT_EQ(cli::shellWord("pts/3"), "pts/3") << "plain names stay as they are";
}

}  // namespace
}  // namespace lumo::test
