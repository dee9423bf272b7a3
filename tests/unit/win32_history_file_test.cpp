// The history of uploads on Windows, under wine: each line appended whole to
// the file in a folder made for it, and a file that cannot be made told with
// its place and the system's reason.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "os/win32/history_file.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Win32HistoryFile, AppendsEachLineWholeInTheFolderItMakes) {
    TempFolder folder;
    const auto path = folder.path() / "Lumo Config" / "history.jsonl";
    Win32HistoryFile history(path.wstring());
    std::string error;
    ASSERT_TRUE(history.append("{\"outcome\":\"finished\"}\n", error)) << error;
    ASSERT_TRUE(history.append("{\"outcome\":\"stopped\"}\n", error)) << error;
    EXPECT_EQ(contents(path), "{\"outcome\":\"finished\"}\n{\"outcome\":\"stopped\"}\n");
    EXPECT_EQ(history.place(), path.string());
}

TEST(Win32HistoryFile, AFileThatCannotBeMadeIsToldWithItsPlaceAndTheReason) {
    TempFolder folder;
    const auto path = folder.path() / "no such folder" / "Lumo Config" / "history.jsonl";
    Win32HistoryFile history(path.wstring());
    std::string error;
    EXPECT_FALSE(history.append("{}\n", error));
    EXPECT_EQ(error.rfind("cannot write " + path.string() + ": ", 0), 0u) << error;
    EXPECT_GT(error.size(), ("cannot write " + path.string() + ": ").size()) << error;
}

TEST(Win32HistoryFile, TheUsersHistoryIsInTheLocalApplicationData) {
    const std::string place = Win32HistoryFile::ofUser().place();
    const std::string tail = "\\Lumo Config\\history.jsonl";
    ASSERT_GT(place.size(), tail.size());
    EXPECT_EQ(place.substr(place.size() - tail.size()), tail);
}

}  // namespace
}  // namespace lumo::test
