// lumo-cli's live line of an upload's progress on a terminal.
#include <gtest/gtest.h>

#include "cli/upload_progress.h"

namespace lumo::test {
namespace {

TEST(UploadProgressLine, ALiveLineNeverPassesTheTerminalsWidth) {
    const std::string line = cli::UploadProgress::liveLine(8, 16, 300, 600, 2.0);
    ASSERT_GT(line.size(), 41u);
    EXPECT_EQ(cli::UploadProgress::fitted(line, 40), line.substr(0, 40) + "\x1b[K")
        << "39 columns shown after the carriage return, the last left free";
    EXPECT_EQ(cli::UploadProgress::fitted(line, 0), line + "\x1b[K") << "width not known";
    EXPECT_EQ(cli::UploadProgress::fitted(line, 200), line + "\x1b[K");
}

}  // namespace
}  // namespace lumo::test
