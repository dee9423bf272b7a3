// What the page offers the tool besides its dialogs and lines: the debug
// output in the browser's console, web addresses opened in a new tab, and
// the history of uploads kept in the browser's storage.
#pragma once

#include "platform/diagnostics.h"
#include "platform/history_store.h"
#include "platform/url_opener.h"

namespace lumo {

class ConsoleDiagnostics final : public Diagnostics {
public:
    void debug(std::string_view text) override;
    void console(std::string_view text) override;
};

class PageUrlOpener final : public UrlOpener {
public:
    std::intptr_t shellOpen(std::string_view url) override;
    // The page has no registry: the shell's answer stands.
    std::optional<std::string> classesRootValue(std::string_view) override { return std::nullopt; }
    std::intptr_t runCommandLine(std::string_view) override { return kOpenFileNotFound; }
};

// One JSON line a record under one key of the page's local storage, as the
// history file holds them; the page exports them as a file of JSON lines.
class BrowserHistory final : public HistoryStore {
public:
    bool append(const std::string& line, std::string& error) override;
    std::string place() const override;
};

}  // namespace lumo
