/*
 * Appends upload history to one file, whose path is fixed when the object is made. Where the local
 * application data folder is unknown, ofUser leaves that path empty and append refuses with a
 * reason. Nothing stays open between calls, and a line is written just as given, so the caller
 * supplies its line end.
 */
#include "os/win32/history_file.h"

#include <windows.h>

#include "os/win32/local_app_data.h"
#include "os/win32/wide_text.h"

namespace lumo {
namespace {

// The folder a path lies in: all before its last backslash.
std::wstring folderOf(const std::wstring& path) {
    const std::size_t last = path.find_last_of(L'\\');
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last);
}

}  // namespace

Win32HistoryFile Win32HistoryFile::ofUser() {
    const std::wstring folder = localAppData();
    return Win32HistoryFile(folder.empty() ? std::wstring()
                                           : folder + L"\\Lumo Config\\history.jsonl");
}

std::string Win32HistoryFile::place() const {
    return fromWide(m_path);
}

bool Win32HistoryFile::append(const std::string& line, std::string& error) {
    if (m_path.empty()) {
        error = "there is no place for the history: the local application data folder is unknown";
        return false;
    }
    // Makes the last folder only, its parent must exist. The result is not looked at: if the
    // folder is still missing, the open below fails and reports it.
    CreateDirectoryW(folderOf(m_path).c_str(), nullptr);  // one that exists stays as it is
    HANDLE file = CreateFileW(m_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot write " + place() + ": " + systemReason(GetLastError());
        return false;
    }
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    // Read before CloseHandle, which may change the last error.
    const DWORD write_error = GetLastError();
    CloseHandle(file);
    if (!wrote || written != line.size()) {
        error = "cannot write " + place() + ": " +
                (wrote ? std::string("the line was written in part") : systemReason(write_error));
        return false;
    }
    return true;
}

}  // namespace lumo
