// The lumo-cli run for each of several ports hears every stop signal its
// parent passes on, also one that came before it was started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "os/posix/child_program.h"

namespace lumo::test {
namespace {

// Starts `sleep 3`: how it ended, as a shell tells it.
int sleepsEnding() {
    ChildProgram child;
    std::string error;
    if (!startChildProgram("/bin/sleep", {"3"}, {}, child, error)) {
        return -1;
    }
    for (const int fd : {child.out, child.err, child.result}) {
        ::close(fd);
    }
    return waitChildProgram(child.pid);
}

TEST(ChildProgram, AChildStartedAfterAStopWasPassedOnHearsItToo) {
    // In a process of its own, started afresh: the signal passed on stays
    // with that process, which has started no child before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            signalChildPrograms(SIGTERM);  // no child started yet
            std::_Exit(sleepsEnding() == 128 + SIGTERM ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lumo::test
