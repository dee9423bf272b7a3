// lumo_config: the desktop tool on Linux. Wires the real serial lines, clock,
// port list, device changes, URL opener and history of uploads into the
// window's logic and runs it in the Qt host; with --demo, a simulated
// controller on a pseudo-terminal stands in for the real one.
#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/application.h"
#include "app/window_texts.h"
#include "hosts/qt/desktop_options.h"
#include "hosts/qt/display_reach.h"
#include "hosts/qt/qt_dialog_host.h"
#include "hosts/qt/qt_file_dialogs.h"
#include "hosts/qt/qt_graphics.h"
#include "hosts/qt/start_hint.h"
#include "os/linux/sysfs_port_list.h"
#include "os/linux/udev_monitor.h"
#include "os/posix/history_file.h"
#include "os/posix/kept_choices_folder.h"
#include "os/posix/posix_file_writer.h"
#include "os/posix/posix_serial_line.h"
#include "os/posix/standard_descriptors.h"
#include "os/posix/stream_diagnostics.h"
#include "os/posix/xdg_url_opener.h"
#include "sim/pty_server.h"

namespace {

namespace fs = std::filesystem;

// Compares whole arguments and starts at 1, past the program's own name.
bool hasArgument(int argc, char** argv, const std::string& wanted) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == wanted) {
            return true;
        }
    }
    return false;
}

// Qt's platform named by the caller: it is left to Qt.
bool platformChosen(int argc, char** argv) {
    // An empty QT_QPA_PLATFORM counts as not set, so the display is still checked in that case.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return (platform != nullptr && *platform != '\0') || hasArgument(argc, argv, "-platform");
}

// False, having said why and what to do, where no display can be opened.
bool displayOpens() {
    // Three outcomes: no display named, one named that does not answer, and one that answers. The
    // first two share the advice printed at the end and return false.
    const lumo::DisplayReach display = lumo::reachDisplay();
    if (display.named.empty()) {
        std::cerr << "lumo_config: there is no display to open the window on "
                     "(neither DISPLAY nor WAYLAND_DISPLAY is set).\n";
    } else if (!display.answers) {
        std::cerr << "lumo_config: no display could be opened: nothing answers at " << display.named
                  << ".\n";
    } else {
        return true;
    }
    std::cerr << "Start it on a desktop, or on a virtual display:\n" << lumo::virtualDisplayHint();
    return false;
}

// Where the sample update files are: installed beside the program's share
// folder, or in the source tree it was built from.
fs::path examplesFolder() {
    // The calls that take error report through it instead of throwing, so a failure here just
    // leads to the source tree's folder. The link names the running program; for
    // /usr/bin/lumo_config the two parent steps give /usr, to which the installed folder is added.
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path installed = program.parent_path().parent_path() / LUMO_INSTALLED_EXAMPLES;
        if (fs::is_directory(installed, error)) {
            return installed;
        }
    }
    return LUMO_SOURCE_EXAMPLES;
}

bool hasUpdateFiles(const fs::path& folder) {
    return !lumo::FolderUpdateFiles(folder).find().empty();
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before anything else opens a descriptor: POSIX hands out the lowest free number, so a
    // file opened while 1 or 2 is closed would receive what the program prints.
    lumo::openMissingStandardDescriptors();
    // Help and version are answered before the display is checked and before Qt starts, so they
    // work on a machine without a display.
    if (hasArgument(argc, argv, "--help") || hasArgument(argc, argv, "-h")) {
        std::cout << lumo::kDesktopUsage;
        return 0;
    }
    if (hasArgument(argc, argv, "--version")) {
        std::cout << "lumo_config " << LUMO_VERSION << '\n';
        return 0;
    }
    // Has to come before QApplication is constructed, which aborts the program where it can't open
    // its display. A platform named by the caller skips the check, since it may need no display at
    // all.
    if (!platformChosen(argc, argv) && !displayOpens()) {
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumo_config"));
    // Taken from Qt and not from argv: Qt has removed the options it handles itself, such as
    // -platform, which the parser would otherwise be given. The first entry is the program's name.
    QStringList rest = QApplication::arguments();
    rest.removeFirst();
    std::vector<std::string> args;
    for (const QString& arg : rest) {
        args.push_back(arg.toStdString());
    }
    const lumo::DesktopOptions options = lumo::parseDesktopOptions(args);
    // A usage error ends with 2; a display or demo controller that can't be had ends with 1.
    if (!options.error.empty()) {
        std::cerr << "lumo_config: " << options.error << " (see 'lumo_config --help')\n";
        return 2;
    }

    // Killed or hung up on, the program leaves a terminal opened as a port
    // as it found it.
    lumo::PosixSerialLine::giveBackOpenLinesWhenKilled();

    lumo::SysfsPortList ports;
    lumo::PortNaming naming = lumo::PortNaming::deviceNames();
    for (const std::string& path : options.ports) {
        ports.addExtraPort({lumo::listedPortName(path), "given with --port"});
        if (lumo::isPortLink(path)) {
            naming.addLinkedPort(path);
        }
    }
    // Declared out here, not inside the if, so that the simulated controller lives until main
    // returns and its pseudo-terminal is there while the window runs.
    std::unique_ptr<lumo::sim::SimulatedController> demo;
    fs::path update_folder = ".";
    if (options.demo) {
        demo = std::make_unique<lumo::sim::SimulatedController>(lumo::sim::ControllerOptions{});
        if (!demo->ok()) {
            std::cerr << "lumo_config: the demo controller could not start: " << demo->error()
                      << '\n';
            return 1;
        }
        ports.addExtraPort({lumo::window_text::kDemoPort, "Simulated Lumo Controller"});
        naming.addNamedPort(lumo::window_text::kDemoPort, demo->slavePath());
        // The demo keeps the current folder when update files are found there and turns to the
        // samples otherwise. Without --demo the current folder is used whatever it holds.
        if (!hasUpdateFiles(update_folder)) {
            update_folder = examplesFolder();
        }
    }

    lumo::PosixSerialLineFactory lines;
    lumo::SteadyClock clock;
    lumo::StreamDiagnostics diagnostics;
    lumo::FolderUpdateFiles update_files(update_folder);
    lumo::QtGraphics graphics;
    lumo::XdgUrlOpener opener;
    lumo::UdevMonitor device_changes;
    lumo::QtDialogHost host(graphics, &device_changes);
    lumo::PosixHistoryFile history = lumo::PosixHistoryFile::ofUser();
    lumo::PosixKeptChoicesFolder kept_choices = lumo::PosixKeptChoicesFolder::ofUser();
    lumo::QtFileDialogs file_dialogs;
    lumo::PosixFileWriter files;
    // Either the option or the environment variable is enough to turn the history off. The window
    // is then given a null pointer in place of the history, though the history object itself is
    // still made.
    const bool keep_history =
        !options.no_history && !lumo::historyTurnedOff(std::getenv(lumo::kNoHistoryVariable));
    // Holds pointers to objects declared above, so those must stay alive until InitInstance
    // returns; keep them as locals of main, declared before this.
    const lumo::WindowServices services{lumo::DeviceContext{lines, clock, diagnostics},
                                        ports,
                                        host,
                                        update_files,
                                        naming,
                                        graphics,
                                        opener,
                                        keep_history ? &history : nullptr,
                                        "lumo_config",
                                        LUMO_VERSION,
                                        &file_dialogs,
                                        &files,
                                        &kept_choices};
    // Nothing is read back from the window's run: once this returns, the exit status is 0.
    lumo::CRedivozodeApp().InitInstance(services);
    return 0;
}
