// The history file on a real file system: where it lies, who may read it,
// and why it could not be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "os/posix/history_file.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;

// Binary mode compares the bytes as they lie on the disk. A file that cannot be opened reads as
// empty text, so a missing history fails the comparisons below without an error of its own.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps the nine permission bits and drops the file type. The struct starts zeroed, so a path that
// stat cannot read gives mode 0, which none of the expected modes equals.
mode_t modeOf(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

// An absolute state_home wins; null, empty and relative ones alike fall back to .local/state under
// home. With no usable home either, the path is empty, which the last test shows append refusing.
TEST(HistoryFile, LiesInTheStateFolderOfXdgOrElseOfHome) {
    struct Case {
        const char* state_home;
        const char* home;
        std::string path;
    };
    const Case cases[] = {
        {"/var/state", "/home/ann", "/var/state/lumo-config/history.jsonl"},
        {nullptr, "/home/ann", "/home/ann/.local/state/lumo-config/history.jsonl"},
        {"", "/home/ann", "/home/ann/.local/state/lumo-config/history.jsonl"},
        // Only an absolute path counts.
        {"state", "/home/ann", "/home/ann/.local/state/lumo-config/history.jsonl"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        // A null variable is printed as "-", which tells it from an empty one when a case fails.
        EXPECT_EQ(historyFilePath(c.state_home, c.home), c.path)
            << (c.state_home ? c.state_home : "-") << " " << (c.home ? c.home : "-");
    }
}

// Neither "state" nor "lumo-config" exists at first, so the first append has to create both as
// well as the file.
TEST(HistoryFile, MakesItsFoldersPrivateAndKeepsTheFileToItsOwner) {
    TempFolder folder;
    const fs::path state = folder.path() / "state";
    const fs::path file = state / "lumo-config" / "history.jsonl";
    PosixHistoryFile history(file.string());
    std::string error;
    ASSERT_TRUE(history.append("{\"a\": 1}\n", error)) << error;
    EXPECT_EQ(modeOf(state), 0700u);
    EXPECT_EQ(modeOf(state.parent_path()), modeOf(folder.path()))
        << "folders there stay as they are";
    EXPECT_EQ(modeOf(state / "lumo-config"), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);

    // Found readable by others, it is the owner's alone again.
    ::chmod(file.c_str(), 0644);
    // The second append must narrow the mode from 0644 to 0600 and still add its line after the
    // first one, not replace it.
    ASSERT_TRUE(history.append("{\"a\": 2}\n", error)) << error;
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(readText(file), "{\"a\": 1}\n{\"a\": 2}\n");
    EXPECT_EQ(history.place(), file.string());
}

// The file ends in the middle of a record, without a newline. The append puts a newline in first,
// so the broken record stays as it was and spoils just its own line, not the new one.
TEST(HistoryFile, ALineCutShortBeforeKeepsALineOfItsOwn) {
    TempFolder folder;
    const fs::path file = folder.write("history.jsonl", "{\"a\": 1}\n{\"a\": ");
    PosixHistoryFile history(file.string());
    std::string error;
    ASSERT_TRUE(history.append("{\"a\": 3}\n", error)) << error;
    EXPECT_EQ(readText(file), "{\"a\": 1}\n{\"a\": \n{\"a\": 3}\n");
}

TEST(HistoryFile, SaysWhyItsPlaceCannotBeWritten) {
    TempFolder folder;
    const fs::path plain = folder.write("plain", "");
    const fs::path fifo = folder.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Another user's file, and a link to it in the history's place.
    const fs::path others = folder.write("others.jsonl", "{\"theirs\": 1}\n");
    ASSERT_EQ(::chmod(others.c_str(), 0644), 0);
    // Giving a file away fails without the privilege for it, and the result decides whether the
    // case for another user's file can be run. The symbolic link is refused either way.
    const bool other_owner = ::chown(others.c_str(), ::geteuid() + 1, ::getegid()) == 0;
    const fs::path link = folder.path() / "link.jsonl";
    fs::create_symlink(others, link);
    std::vector<std::pair<std::string, std::string>> cases = {
        {(plain / "lumo-config" / "history.jsonl").string(), "Not a directory"},
        {folder.path().string(), "Is a directory"},
        // Opened without blocking, though nobody reads it.
        {fifo.string(), "not a regular file"},
        {link.string(), "it is a symbolic link, which the history never follows"},
    };
    if (other_owner) {  // chown takes root
        cases.emplace_back(others.string(), "it belongs to another user");
    }
    for (const auto& [path, why] : cases) {
        PosixHistoryFile history(path);
        std::string error;
        EXPECT_FALSE(history.append("{}\n", error)) << path;
        EXPECT_EQ(error, "cannot write " + path + ": " + why);
    }
    // The link and the direct path lead to this one file, so a check after the loop covers both.
    // Had an append got through, the mode would now be 0600, as the test of the private folders
    // shows.
    EXPECT_EQ(readText(others), "{\"theirs\": 1}\n") << "nothing appended to another's file";
    EXPECT_EQ(modeOf(others), 0644u) << "nor its mode changed";
    PosixHistoryFile nowhere("");
    std::string error;
    EXPECT_FALSE(nowhere.append("{}\n", error));
    EXPECT_EQ(error, "there is no place for the history: neither XDG_STATE_HOME nor HOME is set");
}

}  // namespace
}  // namespace lumo::test
