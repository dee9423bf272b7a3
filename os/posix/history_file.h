// The history of uploads in the user's state folder:
// $XDG_STATE_HOME/lumo-config/history.jsonl, or
// ~/.local/state/lumo-config/history.jsonl where XDG_STATE_HOME is not set.
// Missing folders are made private (0700); the file is its owner's alone
// (0600), also one that was there with wider rights, for it holds the
// customers' settings. Each line goes out with one write() to a file opened
// O_APPEND, so that two programs appending at once never mix their lines.
#pragma once

#include <string>

#include "platform/history_store.h"

namespace lumo {

// The history file's path for these values of XDG_STATE_HOME and HOME (null
// where not set): XDG_STATE_HOME counts only as an absolute path; empty
// where neither gives a folder.
std::string historyFilePath(const char* state_home, const char* home);

class PosixHistoryFile final : public HistoryStore {
public:
    explicit PosixHistoryFile(std::string path) : m_path(std::move(path)) {}
    // The history of the user this program runs as, by its environment.
    static PosixHistoryFile ofUser();

    bool append(const std::string& line, std::string& error) override;
    std::string place() const override { return m_path; }
    void prepareLine(const std::string& line) override;
    void dropPreparedLine() override;

    // Appends the line made ready, if any, with one write(2); safe in a
    // signal handler. Process-wide: one line is ready at a time.
    static void appendPreparedLine() noexcept;

private:
    std::string m_path;
};

}  // namespace lumo
