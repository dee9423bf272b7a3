// Diagnostics kept in memory, for tests to read.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/diagnostics.h"

namespace lumo::test {

// Appends every debug call as its own entry but runs console output together into one string; both
// writers share one mutex, and the public results are plain members read without it.
class CapturedDiagnostics final : public Diagnostics {
public:
    void debug(std::string_view text) override {
        std::lock_guard lock(m_mutex);
        debug_lines.emplace_back(text);
    }
    void console(std::string_view text) override {
        std::lock_guard lock(m_mutex);
        console_text += text;
    }

    std::vector<std::string> debug_lines;
    std::string console_text;

private:
    std::mutex m_mutex;
};

}  // namespace lumo::test
