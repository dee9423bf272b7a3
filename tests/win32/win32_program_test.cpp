// The program a user starts: lumo_config.exe itself, built as the product
// is, started under wine in a folder with an update file. It shows its
// window with that file offered, and ends when the window is closed.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "app/control_ids.h"
#include "os/win32/wide_text.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

struct WindowSearch {
    DWORD process;
    HWND found;
};

// EnumWindows calls this with the calling convention of Windows callbacks.
BOOL CALLBACK findVisibleWindow(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<WindowSearch*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && IsWindowVisible(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// The process's first visible top-level window, awaited for at most
// `ms` milliseconds; null if none came.
HWND awaitWindowOf(DWORD process, DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    WindowSearch search{process, nullptr};
    while (search.found == nullptr && GetTickCount64() < end) {
        EnumWindows(findVisibleWindow, reinterpret_cast<LPARAM>(&search));
        Sleep(50);
    }
    return search.found;
}

// The started program, ended if a test leaves it running.
struct StartedProgram {
    PROCESS_INFORMATION info{};
    ~StartedProgram() {
        if (info.hProcess != nullptr) {
            if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(info.hProcess, 1);
            }
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
    }
};

TEST(Win32Program, ShowsItsWindowWithTheFolderUpdateFileAndEndsWhenClosed) {
    TempFolder folder;
    std::filesystem::copy_file(std::filesystem::path(LUMO_TEST_DATA) / "sample_v5.hex",
                               folder.path() / "sample_v5.hex");
    SetEnvironmentVariableW(L"LUMO_NO_HISTORY", L"1");  // the history of this wine user stays
    std::wstring command = L"\"" + toWide(LUMO_PROGRAM) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    StartedProgram program;
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.path().wstring().c_str(), &startup, &program.info))
        << systemReason(GetLastError());
    SetEnvironmentVariableW(L"LUMO_NO_HISTORY", nullptr);

    HWND window = awaitWindowOf(program.info.dwProcessId, 30000);
    ASSERT_NE(window, nullptr) << "no window within 30 s";
    EXPECT_EQ(windowText(window).rfind("Lumo Config Ver ", 0), 0u) << windowText(window);
    HWND files = GetDlgItem(window, main_ids::kUpdateList);
    ASSERT_EQ(SendMessageW(files, CB_GETCOUNT, 0, 0), 1);
    wchar_t file[64] = {};
    ASSERT_LT(SendMessageW(files, CB_GETLBTEXTLEN, 0, 0), 64);
    SendMessageW(files, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(file));
    EXPECT_EQ(fromWide(file), "sample_v5.hex");

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(program.info.hProcess, 30000), WAIT_OBJECT_0)
        << "still running 30 s after its window was closed";
    DWORD code = 1;
    GetExitCodeProcess(program.info.hProcess, &code);
    EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace lumo::test
