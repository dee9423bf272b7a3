/*
 * Saves a text by filling a temporary file and renaming it over or onto the target. Both public
 * methods go through writeWhole and differ in their move flags alone. System error codes travel up
 * from writeTemporary as a DWORD, 0 for success, and become the caller's message at the end.
 */
#include "os/win32/win32_file_writer.h"

#include <windows.h>

#include <algorithm>

#include "os/win32/wide_text.h"

namespace lumo {
namespace {

// The folder a path names its file in; "." for a bare name.
std::wstring folderOf(const std::wstring& path) {
    const std::size_t end = path.find_last_of(L"\\/");
    if (end == std::wstring::npos) {
        return L".";
    }
    // "out\a.json" gives "out"; "\a.json" keeps its slash, since an empty folder name would not
    // mean the root.
    return end == 0 ? path.substr(0, 1) : path.substr(0, end);
}

bool writeAll(HANDLE file, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        // At most 1 MiB goes into one call, so the size fits a DWORD; 2.5 MiB takes three calls if
        // each is written in full. Empty text makes no call and succeeds.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        if (!WriteFile(file, text.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// The text in a new temporary file in the target's folder, flushed to the
// disk: its name in `temp`; 0, or the system's error code.
DWORD writeTemporary(const std::wstring& target, const std::string& text, std::wstring& temp) {
    wchar_t name[MAX_PATH];
    // The 0 makes Windows pick an unused name and create the file, which is why it is opened below
    // with TRUNCATE_EXISTING and deleted when a later step fails. Sharing the target's folder
    // keeps the move a rename within one volume.
    if (GetTempFileNameW(folderOf(target).c_str(), L"lmo", 0, name) == 0) {
        return GetLastError();
    }
    temp = name;
    const HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD failed = GetLastError();
        DeleteFileW(name);
        return failed;
    }
    const bool written = writeAll(file, text) && FlushFileBuffers(file);
    // Read before CloseHandle, which may change the thread's last error.
    const DWORD failed = written ? 0 : GetLastError();
    CloseHandle(file);
    if (!written) {
        DeleteFileW(name);
    }
    return failed;
}

bool writeWhole(const std::string& path, const std::string& text, DWORD move_flags,
                std::string& error) {
    const std::wstring target = toWide(path);
    std::wstring temp;
    DWORD failed = writeTemporary(target, text, temp);
    if (failed == 0 && !MoveFileExW(temp.c_str(), target.c_str(), move_flags)) {
        failed = GetLastError();
        DeleteFileW(temp.c_str());
    }
    // Whether the name is taken is learnt from the move itself, so no other program can create the
    // file between a check and the move.
    if (failed == ERROR_ALREADY_EXISTS || failed == ERROR_FILE_EXISTS) {
        error = existsAlreadyText(path);
    } else if (failed != 0) {
        error = "cannot write " + path + ": " + systemReason(failed);
    }
    return failed == 0;
}

}  // namespace

bool Win32FileWriter::createNew(const std::string& path, const std::string& text,
                                std::string& error) {
    return writeWhole(path, text, MOVEFILE_WRITE_THROUGH, error);
}

bool Win32FileWriter::replace(const std::string& path, const std::string& text,
                              std::string& error) {
    return writeWhole(path, text, MOVEFILE_WRITE_THROUGH | MOVEFILE_REPLACE_EXISTING, error);
}

}  // namespace lumo
