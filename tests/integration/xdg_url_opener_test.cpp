// The POSIX URL opener against a stand-in xdg-open first on PATH that
// records its arguments, one per line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "os/posix/xdg_url_opener.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

// Checks that opening a URL hands it to xdg-open unchanged and that the result tells success from
// failure: above 32 is success, as with the Windows ShellExecute. SetUp keeps PATH, standIn puts
// the script's folder in front of it, and TearDown puts the old value back, so a test may change
// PATH as it likes.
class XdgOpener : public ::testing::Test {
protected:
    void SetUp() override { m_path = std::getenv("PATH") ? std::getenv("PATH") : ""; }
    void TearDown() override { ::setenv("PATH", m_path.c_str(), 1); }

    // A stand-in xdg-open that writes each argument on a line and exits so.
    void standIn(int exit_status) {
        // The quoted "$@" keeps an argument with spaces on one line, so a URL split on the way
        // would show as extra lines.
        const auto script = folder.write(
            "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                            recorded().string() + "\"\nexit " + std::to_string(exit_status) + "\n");
        ::chmod(script.c_str(), 0755);
        ::setenv("PATH", (folder.path().string() + ":" + m_path).c_str(), 1);
    }
    std::filesystem::path recorded() const { return folder.path() / "arguments"; }
    std::string arguments() const {
        std::ifstream in(recorded());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempFolder folder;
    XdgUrlOpener opener;

private:
    std::string m_path;
};

TEST_F(XdgOpener, TheUrlArrivesAsOneArgumentAndNothingRunsThroughAShell) {
    standIn(0);
    const std::string marker = (folder.path() / "ran").string();
    const std::string url = "https://x.example/a b?q='1'\"&c=$(touch " + marker + ");touch " +
                            marker + "`touch " + marker + "`";
    EXPECT_GT(opener.shellOpen(url), 32);
    EXPECT_EQ(arguments(), url + "\n");
    // Had a shell expanded the $(...), the backticks or the part after ";", touch would have made
    // this file.
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(XdgOpener, AFailingOrMissingXdgOpenIsAFailure) {
    standIn(4);
    EXPECT_LE(opener.shellOpen("https://x.example/"), 32);
    ::setenv("PATH", folder.path().c_str(), 1);
    // PATH now holds this folder alone, so an xdg-open installed on the machine cannot be found
    // either.
    std::filesystem::remove(folder.path() / "xdg-open");
    EXPECT_LE(opener.shellOpen("https://x.example/"), 32);
}

}  // namespace
}  // namespace lumo::test
