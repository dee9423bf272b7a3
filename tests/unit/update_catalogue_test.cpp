// Which update files are offered, and with which version.
#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "update/update_catalogue.h"
#include "words/file_words.h"

namespace lumo::test {
namespace {

// Characters 9 and 10, counted from the colon as 0, are the 01 that the captions below show as the
// version.
constexpr const char* kData = ":0410000001020304E2";

// The content is a std::string because one case holds NUL bytes, at which a plain C string would
// end.
struct Case {
    const char* what;
    std::string content;
    const char* caption;  // nullptr: not accepted
};

TEST(UpdateCatalogue, AcceptanceAndVersion) {
    const std::string eof = ":00000001FF";
    const Case cases[] = {
        {"LF line ends", std::string(kData) + "\n" + eof + "\n",
         "Update file Software version: 01"},
        {"CR LF line ends", std::string(kData) + "\r\n" + eof + "\r\n",
         "Update file Software version: 01"},
        {"no line end after the end record", std::string(kData) + "\n" + eof,
         "Update file Software version: 01"},
        {"empty line after the end record", std::string(kData) + "\n" + eof + "\n\n", nullptr},
        {"lower-case end record", std::string(kData) + "\n:00000001ff\n", nullptr},
        {"only the end record", eof + "\n", nullptr},
        {"leading blank", std::string(" ") + kData + "\n" + eof + "\n", nullptr},
        {"line of one character", ":\n" + eof + "\n", nullptr},
        {"version from a data record", ":0100000007F8\n" + eof + "\n",
         "Update file Software version: 07"},
        {"version from an address record", ":020000040030CA\n" + eof + "\n",
         "Update file Software version: 00"},
        {"two end records", eof + "\n" + eof + "\n", "Update file Software version: 255"},
        {"end record in the middle", std::string(kData) + "\n" + eof + "\n:0100000007F8\n" + eof,
         "Update file Software version: 07"},
        {"odd digits and other characters", ":0410zz0001020304E\n:01000000xyF8\n" + eof,
         "Update file Software version: 00"},
        {"last record too short for a version", ":04100000\n" + eof + "\n", nullptr},
        {"text ends at 0x1A", std::string(kData) + "\n" + eof + "\n\x1A garbage\n",
         "Update file Software version: 01"},
        {"0x1A before the end record", std::string(kData) + "\n\x1A" + eof + "\n", nullptr},
        {"lone carriage return kept", std::string(kData) + "\r\r\n" + eof + "\n",
         "Update file Software version: 01"},
        {"empty file", "", nullptr},
        {"binary",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0",
                     10) +
             "\n" + eof,
         nullptr},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        const auto file = loadUpdateFile(folder.write("f.hex", c.content));
        EXPECT_EQ(file.has_value(), c.caption != nullptr) << c.what;
        if (file && c.caption) {
            EXPECT_EQ(updateFileCaption(file->version), c.caption) << c.what;
        }
        // Text in memory follows the same rules as a file.
        std::vector<std::string> lines;
        const bool split = splitRecordLines(c.content, lines);
        const auto from_text = split ? acceptUpdateLines(lines) : std::nullopt;
        EXPECT_EQ(from_text.has_value(), file.has_value()) << c.what;
        if (file && from_text) {
            EXPECT_EQ(from_text->lines, file->lines) << c.what;
        }
    }
}

// Only the last end record is dropped: four lines go in and three come out, with the earlier end
// record still in its place.
TEST(UpdateCatalogue, LinesAreKeptWithoutLineEndsOrTheFinalEndRecord) {
    TempFolder folder;
    const auto lf = loadUpdateFile(
        folder.write("a.hex", ":0100000007F8\n:00000001FF\n:0100000007F8\n:00000001FF\n"));
    const auto crlf = loadUpdateFile(
        folder.write("b.hex", ":0100000007F8\r\n:00000001FF\r\n:0100000007F8\r\n:00000001FF\r\n"));
    // Both results are dereferenced below, so the test has to stop here if either load failed.
    ASSERT_TRUE(lf && crlf);
    EXPECT_EQ(lf->lines,
              (std::vector<std::string>{":0100000007F8", ":00000001FF", ":0100000007F8"}));
    EXPECT_EQ(crlf->lines, lf->lines);
}

TEST(UpdateCatalogue, SampleFirmwareFromTheToolchain) {
    const auto v5 = loadUpdateFile(LUMO_TEST_DATA "/sample_v5.hex");
    const auto v6 = loadUpdateFile(LUMO_TEST_DATA "/sample_v6_table.hex");
    ASSERT_TRUE(v5 && v6);
    EXPECT_EQ(updateFileCaption(v5->version), "Update file Software version: 05");
    EXPECT_EQ(updateFileCaption(v6->version), "Update file Software version: 06");
    EXPECT_EQ(v5->lines.size(), 16u);
    EXPECT_EQ(v6->lines.size(), 528u);
}

TEST(UpdateCatalogue, AMillionLinesAreRead) {
    TempFolder folder;
    std::string content;
    // These lines are too short to hold a version, yet the file is accepted because only the last
    // line before the end record has to supply one. The million fillers and that line make
    // 1000001; the end record is not counted.
    for (int i = 0; i < 1000000; ++i) {
        content += ":00\n";
    }
    content += ":0100000007F8\n:00000001FF\n";
    const auto file = loadUpdateFile(folder.write("big.hex", content));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lines.size(), 1000001u);
}

// The search goes by name alone: empty files and a folder called x.hex are listed, although
// loading would refuse them. Left out are d.hex.txt, where .hex is not the last extension, and
// .hex, which has nothing before the dot.
TEST(UpdateCatalogue, FolderSearchFindsHexNamesInAnyCase) {
    TempFolder folder;
    folder.write("a.hex", "");
    folder.write("B.HEX", "");
    folder.write("c.Hex", "");
    folder.write("d.hex.txt", "");
    folder.write(".hex", "");
    std::filesystem::create_directory(folder.path() / "x.hex");
    std::vector<std::string> names;
    for (const auto& found : FolderUpdateFiles(folder.path()).find()) {
        names.push_back(found.name);
    }
    // Folder iteration has no fixed order, so the names are sorted first; the comparison is by
    // character code, which puts B.HEX ahead of a.hex.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B.HEX", "a.hex", "c.Hex", "x.hex"}));
    // A folder or a missing file gives an empty result, the same as a file whose content is
    // refused.
    EXPECT_FALSE(loadUpdateFile(folder.path() / "x.hex")) << "a folder is no file";
    EXPECT_FALSE(loadUpdateFile(folder.path() / "missing.hex"));
}

}  // namespace
}  // namespace lumo::test
