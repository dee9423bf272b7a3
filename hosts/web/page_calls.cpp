/*
 * Carries the host's calls into the page's lumoPage object and brings the answers back as C++
 * values. The functions of lumo::page adapt the arguments, then call a JavaScript bridge: text
 * becomes a terminated string, a bool becomes 0 or 1 and a timer id becomes a double. Text answers
 * come back as heap pointers, which takeText copies and frees. Only nextEvent and sleepUntil
 * suspend the C++ code; the other calls run their JavaScript to its end before they return.
 */
#include "hosts/web/page_calls.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// Texts the page gives back are in memory the caller frees (lumoCText).
// clang-format off

EM_ASYNC_JS(char*, lumo_next_event, (), {
    const text = await lumoPage.nextEvent();
    return lumoCText(text);
});
// The await suspends the C++ stack and gives control to the browser's event loop, which needs a
// build with Asyncify or JavaScript promise integration.
EM_ASYNC_JS(void, lumo_sleep_until, (double deadline), { await lumoPage.sleepUntil(deadline); });
// Milliseconds since the page's time origin, with a fraction, not the time of day. sleepUntil
// takes its deadline on this same scale.
EM_JS(double, lumo_now, (), { return performance.now(); });
// UTF8ToString copies the text into a JavaScript string, so the pointer has to stay valid only
// until the call returns. The same holds for the other texts passed in below.
EM_JS(void, lumo_answer, (int ticket, const char* text), {
    lumoPage.answer(ticket, UTF8ToString(text));
});
EM_JS(void, lumo_open_dialog, (int d, const char* layout), { lumoPage.openDialog(d, UTF8ToString(layout)); });
EM_JS(void, lumo_close_dialog, (int d), { lumoPage.closeDialog(d); });
EM_JS(void, lumo_focus_first, (int d), { lumoPage.focusFirst(d); });
EM_JS(void, lumo_focus, (int d, int id), { lumoPage.focus(d, id); });
EM_JS(void, lumo_set_text, (int d, int id, const char* text), {
    lumoPage.setText(d, id, UTF8ToString(text));
});
EM_JS(char*, lumo_text, (int d, int id), {
    const text = lumoPage.text(d, id);
    return lumoCText(text);
});
EM_JS(void, lumo_set_enabled, (int d, int id, int on), { lumoPage.setEnabled(d, id, on !== 0); });
EM_JS(int, lumo_is_enabled, (int d, int id), { return lumoPage.isEnabled(d, id) ? 1 : 0; });
EM_JS(void, lumo_set_visible, (int d, int id, int on), { lumoPage.setVisible(d, id, on !== 0); });
EM_JS(int, lumo_is_visible, (int d, int id), { return lumoPage.isVisible(d, id) ? 1 : 0; });
EM_JS(void, lumo_set_tooltip, (int d, int id, const char* text), {
    lumoPage.setToolTip(d, id, UTF8ToString(text));
});
EM_JS(int, lumo_focused, (int d), { return lumoPage.focused(d); });
EM_JS(void, lumo_set_checked, (int d, int id, int on), { lumoPage.setChecked(d, id, on !== 0); });
EM_JS(int, lumo_is_checked, (int d, int id), { return lumoPage.isChecked(d, id) ? 1 : 0; });
EM_JS(void, lumo_set_list, (int d, int id, const char* items, int selection), {
    lumoPage.setList(d, id, UTF8ToString(items), selection);
});
EM_JS(void, lumo_list_select, (int d, int id, int index), { lumoPage.listSelect(d, id, index); });
EM_JS(void, lumo_set_progress, (int d, int id, int low, int high, int pos), {
    lumoPage.setProgress(d, id, low, high, pos);
});
// The timer id is a double because JavaScript numbers hold whole numbers exactly up to 2^53, which
// covers any 32-bit id.
EM_JS(void, lumo_set_timer, (int d, int control, double timer, unsigned period), {
    lumoPage.setTimer(d, control, timer, period);
});
EM_JS(void, lumo_kill_timer, (int d, int control, double timer), {
    lumoPage.killTimer(d, control, timer);
});
EM_JS(void, lumo_add_menu_item, (int d, unsigned command, const char* text), {
    lumoPage.addMenuItem(d, command, UTF8ToString(text));
});
// Each state has three values: negative becomes null, 1 becomes true and 0 becomes false. Thus
// enabled 1 with checked -1 reaches the page as true and null, and one bridge serves both menu
// calls.
EM_JS(void, lumo_set_menu_item, (int d, unsigned command, int enabled, int checked), {
    lumoPage.setMenuItem(d, command, enabled < 0 ? null : enabled == 1,
                         checked < 0 ? null : checked == 1);
});
// Nothing is returned, so the user's answer is not known when this call comes back.
EM_JS(void, lumo_message_box, (int d, int owner, const char* text, const char* title), {
    lumoPage.messageBox(d, owner, UTF8ToString(text), UTF8ToString(title));
});
EM_JS(char*, lumo_measure, (const char* font, const char* text), {
    const answer = lumoPage.measure(UTF8ToString(font), UTF8ToString(text));
    return lumoCText(answer);
});
EM_JS(void, lumo_style_control, (int d, int id, const char* css), {
    lumoPage.styleControl(d, id, UTF8ToString(css));
});
EM_JS(char*, lumo_control_origin, (int d, int id), {
    const answer = lumoPage.controlOrigin(d, id);
    return lumoCText(answer);
});
EM_JS(char*, lumo_pointer, (), {
    const answer = lumoPage.pointer();
    return lumoCText(answer);
});
// clang-format on

std::string z(std::string_view text) {
    // A string_view need not end in a zero byte, but UTF8ToString reads up to one: a view of the
    // first four letters of "COM12" would otherwise arrive whole. The copy is a temporary that
    // lives until the end of the calling statement, long enough for its c_str(). Text after an
    // embedded zero is not passed on.
    return std::string(text);
}

}  // namespace

namespace lumo::page {

std::string nextEvent() {
    // The pointer exists only once the wait has ended, and takeText then takes it over.
    return takeText(lumo_next_event());
}
void sleepUntil(double deadline_ms) {
    // The deadline is a point in time, not a duration: a wait of 500 ms begun at 1000 passes 1500.
    lumo_sleep_until(deadline_ms);
}
double nowMs() {
    return lumo_now();
}
void answer(int ticket, std::string_view text) {
    lumo_answer(ticket, z(text).c_str());
}
void openDialog(int dialog, std::string_view spec_json) {
    lumo_open_dialog(dialog, z(spec_json).c_str());
}
void closeDialog(int dialog) {
    lumo_close_dialog(dialog);
}
void focusFirst(int dialog) {
    lumo_focus_first(dialog);
}
void focus(int dialog, int id) {
    lumo_focus(dialog, id);
}
void setText(int dialog, int id, std::string_view text) {
    lumo_set_text(dialog, id, z(text).c_str());
}
std::string text(int dialog, int id) {
    return takeText(lumo_text(dialog, id));
}
void setEnabled(int dialog, int id, bool enabled) {
    // The bridge takes numbers, so the flag crosses as 1 or 0 and is turned back into a boolean in
    // the JavaScript.
    lumo_set_enabled(dialog, id, enabled ? 1 : 0);
}
bool isEnabled(int dialog, int id) {
    return lumo_is_enabled(dialog, id) != 0;
}
void setVisible(int dialog, int id, bool visible) {
    lumo_set_visible(dialog, id, visible ? 1 : 0);
}
bool isVisible(int dialog, int id) {
    return lumo_is_visible(dialog, id) != 0;
}
void setToolTip(int dialog, int id, std::string_view text) {
    lumo_set_tooltip(dialog, id, z(text).c_str());
}
int focused(int dialog) {
    return lumo_focused(dialog);
}
void setChecked(int dialog, int id, bool checked) {
    lumo_set_checked(dialog, id, checked ? 1 : 0);
}
bool isChecked(int dialog, int id) {
    return lumo_is_checked(dialog, id) != 0;
}
void setList(int dialog, int id, std::string_view items_json, int selection) {
    // The items cross as JSON text; the bridge hands the page that string unparsed.
    lumo_set_list(dialog, id, z(items_json).c_str(), selection);
}
void listSelect(int dialog, int id, int index) {
    lumo_list_select(dialog, id, index);
}
void setProgress(int dialog, int id, int low, int high, int position) {
    lumo_set_progress(dialog, id, low, high, position);
}
void setTimer(int dialog, int control, std::uintptr_t timer, unsigned period_ms) {
    lumo_set_timer(dialog, control, static_cast<double>(timer), period_ms);
}
void killTimer(int dialog, int control, std::uintptr_t timer) {
    // Must convert the id just as setTimer does, so that the page sees the same number for the
    // same timer.
    lumo_kill_timer(dialog, control, static_cast<double>(timer));
}
void addMenuItem(int dialog, unsigned command, std::string_view text) {
    lumo_add_menu_item(dialog, command, z(text).c_str());
}
void enableMenuItem(int dialog, unsigned command, bool enabled) {
    // The -1 leaves the check mark out of this call.
    lumo_set_menu_item(dialog, command, enabled ? 1 : 0, -1);
}
void checkMenuItem(int dialog, unsigned command, bool checked) {
    // Here the -1 stands in the enabled place, so only the check mark is told.
    lumo_set_menu_item(dialog, command, -1, checked ? 1 : 0);
}
void messageBox(int dialog, int owner, std::string_view text, std::string_view title) {
    lumo_message_box(dialog, owner, z(text).c_str(), z(title).c_str());
}
std::string measure(std::string_view css_font, std::string_view text) {
    return takeText(lumo_measure(z(css_font).c_str(), z(text).c_str()));
}
void styleControl(int dialog, int id, std::string_view css_json) {
    lumo_style_control(dialog, id, z(css_json).c_str());
}
std::string controlOrigin(int dialog, int id) {
    return takeText(lumo_control_origin(dialog, id));
}
std::string pointer() {
    return takeText(lumo_pointer());
}

// The pointer must come from malloc and must not be used after this call. The copy is made before
// the memory is freed; null gives an empty string, and free does nothing with it.
std::string takeText(char* text) {
    std::string copy = text != nullptr ? text : "";
    std::free(text);
    return copy;
}

// Splits at the first comma, so "120,16" gives 120 and 16. Text without a comma gives 0 and 0,
// which a caller cannot tell from a real "0,0".
Pair pairOf(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) {
        return {};
    }
    // atoi stops at the first character that is not part of a whole number, so "12.7,3" gives 12
    // and 3, and a part without digits gives 0.
    return {std::atoi(text.substr(0, comma).c_str()), std::atoi(text.substr(comma + 1).c_str())};
}

}  // namespace lumo::page
