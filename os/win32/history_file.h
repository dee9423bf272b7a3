// The history of uploads in the user's local application data:
// %LOCALAPPDATA%\Lumo Config\history.jsonl, a folder that is the user's
// alone. Each line goes out with one WriteFile to a handle opened for
// appending only (FILE_APPEND_DATA), so that two programs appending at once
// never mix their lines.
#pragma once

#include <string>

#include "platform/history_store.h"

namespace lumo {

class Win32HistoryFile final : public HistoryStore {
public:
    explicit Win32HistoryFile(std::wstring path) : m_path(std::move(path)) {}
    // The history of the user this program runs as.
    static Win32HistoryFile ofUser();

    bool append(const std::string& line, std::string& error) override;
    std::string place() const override;

private:
    std::wstring m_path;
};

}  // namespace lumo
