// The page's calls the host makes: the dialogs' elements, the timers, the
// waits and the queue of page events (hosts/web/page/*.js). Every call
// returns at once, except the waits, each of which lets the page run until
// it ends: only one of them is ever in flight.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumo::page {

// Waits for the page's next event, as a line of JSON.
std::string nextEvent();
// Waits until performance.now() has reached `deadline_ms`.
void sleepUntil(double deadline_ms);
double nowMs();
// The answer to a request of the page.
void answer(int ticket, std::string_view text);

void openDialog(int dialog, std::string_view spec_json);
void closeDialog(int dialog);
void focusFirst(int dialog);
void focus(int dialog, int id);
void setText(int dialog, int id, std::string_view text);
std::string text(int dialog, int id);
void setEnabled(int dialog, int id, bool enabled);
bool isEnabled(int dialog, int id);
void setVisible(int dialog, int id, bool visible);
bool isVisible(int dialog, int id);
void setToolTip(int dialog, int id, std::string_view text);
int focused(int dialog);
void setChecked(int dialog, int id, bool checked);
bool isChecked(int dialog, int id);
void setList(int dialog, int id, std::string_view items_json, int selection);
void listSelect(int dialog, int id, int index);
void setProgress(int dialog, int id, int low, int high, int position);
void setTimer(int dialog, int control, std::uintptr_t timer, unsigned period_ms);
void killTimer(int dialog, int control, std::uintptr_t timer);
void addMenuItem(int dialog, unsigned command, std::string_view text);
// An entry added so greyed out or not, checked or not.
void enableMenuItem(int dialog, unsigned command, bool enabled);
void checkMenuItem(int dialog, unsigned command, bool checked);
void messageBox(int dialog, int owner, std::string_view text, std::string_view title);

// "width,height" of a text in a CSS font.
std::string measure(std::string_view css_font, std::string_view text);
void styleControl(int dialog, int id, std::string_view css_json);
std::string controlOrigin(int dialog, int id);
std::string pointer();

// A text the page handed over (lumoCText), freed here.
std::string takeText(char* text);

// "x,y" as two numbers.
struct Pair {
    int first = 0;
    int second = 0;
};
Pair pairOf(const std::string& text);

}  // namespace lumo::page
