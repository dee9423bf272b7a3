// What the update file list keeps of a file, and how Load tells that the file
// on disk is no longer the one listed.
#include <gtest/gtest.h>

#include "update/catalogue_entry.h"
#include "update/update_catalogue.h"
#include "words/file_words.h"

namespace lumo::test {
namespace {

// Four data bytes at 0x1000, then a one-byte record holding 07, which the list shows as the
// version, then the end record.
constexpr const char* kListed = ":0410000001020304E2\n:0100000007F8\n:00000001FF\n";

// Text that is refused fails the test without stopping it: an empty UpdateFile takes its place.
UpdateFile accepted(const std::string& text) {
    const std::optional<UpdateFile> file = acceptUpdateText(text);
    EXPECT_TRUE(file) << text;
    return file.value_or(UpdateFile{});
}

TEST(CatalogueEntry, KeepsWhatTheListShows) {
    const CatalogueEntry entry = catalogueEntry(accepted(kListed));
    EXPECT_EQ(updateFileCaption(entry.version), "Update file Software version: 07");
    // Two of the three lines count: the end record is left out.
    EXPECT_EQ(entry.lines, 2u);
}

TEST(CatalogueEntry, TellsAFileReadAgainWithOtherLines) {
    struct Case {
        const char* what;
        const char* listed;
        const char* now;
        bool same;
    };
    // Changed records carry matching checksums, such as A2 for the data 11 12 13 14, so the rows
    // differ in content and not in validity. In the last row both texts join up to the same
    // characters, and only where the lines are cut tells them apart.
    const Case cases[] = {
        {"unchanged", kListed, kListed, true},
        {"other line ends", kListed, ":0410000001020304E2\r\n:0100000007F8\r\n:00000001FF\r\n",
         true},
        {"no line end after the end record", kListed,
         ":0410000001020304E2\n:0100000007F8\n:00000001FF", true},
        {"other data", kListed, ":0410000011121314A2\n:0100000007F8\n:00000001FF\n", false},
        {"another version", kListed, ":0410000001020304E2\n:0100000008F7\n:00000001FF\n", false},
        {"a line more", kListed, ":0410000001020304E2\n:0100000007F8\n:0100000007F8\n:00000001FF\n",
         false},
        {"the same characters in lines cut elsewhere", ":AA:BB\n:CC\n:0100000007F8\n:00000001FF\n",
         ":AA\n:BB:CC\n:0100000007F8\n:00000001FF\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(catalogueEntry(accepted(c.listed)).sameLinesAs(accepted(c.now)), c.same)
            << c.what;
    }
}

}  // namespace
}  // namespace lumo::test
