/*
 * Passes debug output, web addresses and history records to the page, copying each string_view
 * first because JavaScript reads up to a terminating zero. The history calls get text back, which
 * takeText frees.
 */
#include "hosts/web/page_services.h"

#include <emscripten.h>

#include "hosts/web/page_calls.h"

namespace {

// clang-format off
EM_JS(void, lumo_debug, (const char* text), { lumoPage.log(true, UTF8ToString(text)); });
// Shares the page's log with lumo_debug; only the flag, false here and true there, tells the two
// apart.
EM_JS(void, lumo_console, (const char* text), { lumoPage.log(false, UTF8ToString(text)); });
EM_JS(int, lumo_open_url, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
    return 1;
});
EM_JS(char*, lumo_history_append, (const char* line), {
    return lumoCText(lumoPage.history.append(UTF8ToString(line)));
});
EM_JS(char*, lumo_history_place, (), { return lumoCText(lumoPage.history.place); });
// clang-format on

}  // namespace

namespace lumo {

void ConsoleDiagnostics::debug(std::string_view text) {
    lumo_debug(std::string(text).c_str());
}

void ConsoleDiagnostics::console(std::string_view text) {
    lumo_console(std::string(text).c_str());
}

// A page opened with "noopener" gives no window back, so the shell's
// success is what can be told.
std::intptr_t PageUrlOpener::shellOpen(std::string_view url) {
    return lumo_open_url(std::string(url).c_str()) != 0 ? kOpenSucceeded : kOpenFileNotFound;
}

bool BrowserHistory::append(const std::string& line, std::string& error) {
    // The page answers with an error text, and an empty one means success. The assignment also
    // clears whatever error the caller had before.
    error = page::takeText(lumo_history_append(line.c_str()));
    return error.empty();
}

std::string BrowserHistory::place() const {
    return page::takeText(lumo_history_place());
}

}  // namespace lumo
