// lumo_config.exe: the desktop tool on Windows. Wires the COM ports, the
// registry's port list, the debugger output, the shell and the history of
// uploads (unless LUMO_NO_HISTORY is set) and the customer's settings kept
// across an update into the window's logic and runs it
// as a Win32 dialog.
#include <windows.h>

#include <cstdlib>

#include "app/application.h"
#include "hosts/win32/win32_dialog_host.h"
#include "hosts/win32/win32_graphics.h"
#include "os/win32/debug_output.h"
#include "os/win32/history_file.h"
#include "os/win32/kept_choices_folder.h"
#include "os/win32/registry_port_list.h"
#include "os/win32/shell_url_opener.h"
#include "os/win32/win32_serial_line.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    lumo::Win32SerialLineFactory lines;
    lumo::SteadyClock clock;
    lumo::DebuggerDiagnostics diagnostics;
    lumo::RegistryPortList ports;
    lumo::FolderUpdateFiles update_files(".");
    lumo::Win32Graphics graphics;
    lumo::ShellUrlOpener opener;
    lumo::Win32DialogHost host;
    lumo::Win32HistoryFile history = lumo::Win32HistoryFile::ofUser();
    lumo::Win32KeptChoicesFolder kept_choices = lumo::Win32KeptChoicesFolder::ofUser();
    const bool keep_history = !lumo::historyTurnedOff(std::getenv(lumo::kNoHistoryVariable));
    const lumo::WindowServices services{lumo::DeviceContext{lines, clock, diagnostics},
                                        ports,
                                        host,
                                        update_files,
                                        lumo::PortNaming::comNumbers(),
                                        graphics,
                                        opener,
                                        keep_history ? &history : nullptr,
                                        "lumo_config",
                                        LUMO_VERSION,
                                        &kept_choices};
    lumo::CRedivozodeApp().InitInstance(services);
    return 0;
}
