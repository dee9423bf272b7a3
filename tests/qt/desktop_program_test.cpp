// The lumo_config program's command line, and the program itself as a user
// starts it: help, version, a plain word where there is no display, and the
// demo.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "hosts/qt/desktop_options.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

// Checks the command line at two levels: first the parsing functions called directly, then the
// built program started as a child, judged by its exit status and output. The tests without a
// display share a fixture that takes the display variables out of this process and puts them back,
// so that the child finds none unless a test gives it some. A missing display ends the program
// with status 1, a bad option with status 2.
TEST(DesktopOptions, ReadsTheDemoThePortsAndTheUsualOptions) {
    struct Case {
        std::vector<std::string> args;
        bool demo;
        std::vector<std::string> ports;
        std::string error;
        bool no_history = false;
    };
    const Case cases[] = {
        {{}, false, {}, ""},
        {{"--demo"}, true, {}, ""},
        {{"--port", "/tmp/ttyV0", "--port=/dev/rfcomm0"},
         false,
         {"/tmp/ttyV0", "/dev/rfcomm0"},
         ""},
        {{"--port"}, false, {}, "--port needs the path of a device"},
        {{"--port="}, false, {}, "--port needs the path of a device"},
        {{"--colour"}, false, {}, "unknown option '--colour'"},
        {{"--no-history", "--demo"}, true, {}, "", true},
    };
    for (const auto& c : cases) {
        const DesktopOptions options = parseDesktopOptions(c.args);
        EXPECT_EQ(options.demo, c.demo);
        EXPECT_EQ(options.ports, c.ports);
        EXPECT_EQ(options.error, c.error);
        EXPECT_EQ(options.no_history, c.no_history);
    }
    EXPECT_EQ(listedPortName("/dev/rfcomm0"), "rfcomm0");
    EXPECT_EQ(listedPortName("/tmp/ttyV0"), "/tmp/ttyV0");
    // A stable name is listed by itself: it is followed at each Connect.
    TempFolder folder;
    const std::filesystem::path link =
        folder.path() / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    std::filesystem::create_symlink("/dev/null", link);
    EXPECT_EQ(listedPortName(link.string()), link.string());
    EXPECT_TRUE(isPortLink(link.string()));
    EXPECT_FALSE(isPortLink("/dev/rfcomm0"));
}

// Runs the program with the environment of a machine without a display.
class WithoutDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        // QT_QPA_PLATFORM goes too: with "offscreen", which the demo test at the end sets for this
        // whole process, the window would open without any display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            if (const char* value = std::getenv(name)) {
                // Copied into strings before the variable is removed, as the pointer from getenv
                // need not outlive that.
                m_saved.emplace_back(name, value);
            }
            ::unsetenv(name);
        }
    }
    // Puts back only what was set before; the other variables stay unset, as they were.
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }

private:
    // Name and value of each variable that was set, an empty value included.
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(WithoutDisplay, TheProgramSaysSoAndHowToRunItOnAVirtualDisplay) {
    const RunResult result = runProgram(LUMO_CONFIG_PATH, {"--demo"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("there is no display"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("xvfb-run -a "), std::string::npos);

    // Version and help need no window, so they must work with status 0 even here.
    const RunResult version = runProgram(LUMO_CONFIG_PATH, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "lumo_config 1.2\n");
    const RunResult help = runProgram(LUMO_CONFIG_PATH, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--port PATH"), std::string::npos);
}

// The hint works as printed: the program by its name only where the search
// path finds it (installed), else by its whole path (a source checkout), and
// how to get xvfb-run where it is missing.
TEST_F(WithoutDisplay, TheHintNamesTheProgramAsItCanBeStartedFromAnywhere) {
    TempFolder installed;
    TempFolder elsewhere;
    // The hint names the program by its resolved path, so the expected text is resolved in the
    // same way.
    const std::filesystem::path self = std::filesystem::canonical(LUMO_CONFIG_PATH);
    std::filesystem::create_symlink(self, installed.path() / "lumo_config");
    // Only its being found matters: the hint is compared as text and not run, so any program will
    // do under this name.
    std::filesystem::create_symlink("/bin/true", installed.path() / "xvfb-run");
    const std::string install_line =
        "xvfb-run is in the Debian package xvfb: sudo apt-get install xvfb\n";
    // Each folder is the whole search path of its run, so an xvfb-run installed on the machine is
    // not found. In the first both programs are there; the second is empty, so the whole path and
    // the install line are expected.
    const struct {
        std::string path;
        std::string hint;
    } cases[] = {
        {installed.path().string(), "  xvfb-run -a lumo_config --demo\n"},
        {elsewhere.path().string(), "  xvfb-run -a " + self.string() + " --demo\n" + install_line},
    };
    for (const auto& c : cases) {
        const RunResult result =
            runProgram(LUMO_CONFIG_PATH, {"--demo"}, {.environment = {"PATH=" + c.path}});
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(result.err,
                  "lumo_config: there is no display to open the window on (neither DISPLAY nor "
                  "WAYLAND_DISPLAY is set).\nStart it on a desktop, or on a virtual display:\n" +
                      c.hint);
    }
}

TEST_F(WithoutDisplay, ADisplayThatDoesNotAnswerIsNamedInsteadOfAnAbort) {
    TempFolder runtime;  // a folder where no compositor listens
    // Where both variables are set, both are named, Wayland first.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"DISPLAY=:9093"}, "DISPLAY=:9093"},
        {{"DISPLAY=unix:9093.0"}, "DISPLAY=unix:9093.0"},
        {{"WAYLAND_DISPLAY=wayland-9093", "XDG_RUNTIME_DIR=" + runtime.path().string()},
         "WAYLAND_DISPLAY=wayland-9093"},
        {{"WAYLAND_DISPLAY=wayland-9093", "DISPLAY=:9093"},
         "WAYLAND_DISPLAY=wayland-9093, DISPLAY=:9093"},
    };
    for (const auto& [environment, named] : cases) {
        const RunResult result =
            runProgram(LUMO_CONFIG_PATH, {"--demo"}, {.environment = environment});
        EXPECT_EQ(result.status, 1) << named << ": " << result.err;
        // Compared only up to the hint, because the rest depends on what is installed on the
        // machine running the test.
        EXPECT_EQ(result.err.substr(0, result.err.find("  xvfb-run")),
                  "lumo_config: no display could be opened: nothing answers at " + named +
                      ".\nStart it on a desktop, or on a virtual display:\n");
    }
}

TEST(DesktopProgram, TheDemoRunsUntilItIsEndedAndABadOptionIsAUsageError) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const RunResult bad = runProgram(LUMO_CONFIG_PATH, {"--colour"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown option '--colour'"), std::string::npos) << bad.err;

    // The demo has no end of its own: after a second and a half it must still be there to be
    // ended. One that failed at its start would be noticed here, with its error text.
    ChildProcess demo(LUMO_CONFIG_PATH, {"--demo"});
    ::usleep(1500 * 1000);
    EXPECT_EQ(demo.terminate(), -1) << "still running when asked to end: " << demo.err;
}

}  // namespace
}  // namespace lumo::test
