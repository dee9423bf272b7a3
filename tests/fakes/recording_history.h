// A history of uploads kept in memory: the lines appended, or the error a
// history that cannot be written gives.
#pragma once

#include <string>
#include <vector>

#include "platform/history_store.h"

namespace lumo::test {

class RecordingHistory final : public HistoryStore {
public:
    bool append(const std::string& line, std::string& error_text) override {
        if (!error.empty()) {
            error_text = error;
            return false;
        }
        lines.push_back(line);
        return true;
    }
    std::string place() const override {
        return "/home/user/.local/state/lumo-config/history.jsonl";
    }

    std::vector<std::string> lines;
    std::string error;  // set: every append fails with it
};

}  // namespace lumo::test
