/*
 * Keeps one text per key, each in its own .json file in a folder fixed at construction. find, keep
 * and drop all get the file's name from pathOf; with no folder known, find answers nothing, keep
 * fails with a reason and drop does nothing. keep writes a temporary file and renames it, so a
 * failed write leaves the text kept before as it was.
 */
#include "os/win32/kept_choices_folder.h"

#include <windows.h>

#include "os/win32/local_app_data.h"
#include "os/win32/wide_text.h"

namespace lumo {
namespace {

// A kept file is a few hundred bytes; anything larger is no kept file.
constexpr DWORD kMostBytes = 64 * 1024;

}  // namespace

Win32KeptChoicesFolder Win32KeptChoicesFolder::ofUser() {
    const std::wstring folder = localAppData();
    return Win32KeptChoicesFolder(folder.empty() ? std::wstring()
                                                 : folder + L"\\Lumo Config\\kept-settings");
}

// The key goes into the name unchanged, so it must be valid as part of a Windows file name.
std::wstring Win32KeptChoicesFolder::pathOf(const std::string& key) const {
    return m_folder.empty() ? std::wstring() : m_folder + L"\\" + toWide(key) + L".json";
}

std::string Win32KeptChoicesFolder::place(const std::string& key) const {
    return fromWide(pathOf(key));
}

std::optional<std::string> Win32KeptChoicesFolder::find(const std::string& key) {
    const std::wstring path = pathOf(key);
    if (path.empty()) {
        return std::nullopt;
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string text(kMostBytes, '\0');
    DWORD read = 0;
    const BOOL done = ReadFile(file, text.data(), kMostBytes, &read, nullptr);
    CloseHandle(file);
    // A full buffer cannot be told from a longer file cut short, so 65535 bytes is the most
    // accepted and 65536 is already refused.
    if (!done || read >= kMostBytes) {
        return std::nullopt;
    }
    text.resize(read);
    return text;
}

bool Win32KeptChoicesFolder::keep(const std::string& key, const std::string& text,
                                  std::string& error) {
    if (m_folder.empty()) {
        error =
            "there is no place to keep the settings: the local application data folder is "
            "unknown";
        return false;
    }
    // Both folders; one that exists stays as it is.
    CreateDirectoryW(m_folder.substr(0, m_folder.find_last_of(L'\\')).c_str(), nullptr);
    // CreateDirectoryW makes one level at a time, so the parent comes first.
    CreateDirectoryW(m_folder.c_str(), nullptr);
    const std::wstring path = pathOf(key);
    const std::wstring temporary = path + L".new";
    // CREATE_ALWAYS empties a temporary file left by an earlier run; sharing nothing makes a
    // second writer of the same key fail here.
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot write " + place(key) + ": " + systemReason(GetLastError());
        return false;
    }
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size() && FlushFileBuffers(file);
    const DWORD write_error = GetLastError();
    // Closed before the move: the handle shares nothing, so the rename would be refused while it
    // is open.
    CloseHandle(file);
    if (!wrote || !MoveFileExW(temporary.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = "cannot write " + place(key) + ": " +
                systemReason(wrote ? GetLastError() : write_error);
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

void Win32KeptChoicesFolder::drop(const std::string& key) {
    if (!m_folder.empty()) {
        DeleteFileW(pathOf(key).c_str());
    }
}

}  // namespace lumo
