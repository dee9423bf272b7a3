// One event of the page, as the queue hands it to the host: what the user
// did to which control of which dialog, a timer's tick, a device change or a
// request of the page.
#pragma once

#include <cstdint>
#include <string>

namespace lumo {

struct PageEvent {
    enum class Kind {
        Click,       // a button, radio, notifying static, or the dialog keys (ids 1 and 2)
        Change,      // an edit's text was typed
        Select,      // a drop-down list's choice: `index`
        UpDown,      // an up-down arrow: `delta`
        Arrow,       // an arrow key on a radio button or an up-down's buddy: `previous`
        Close,       // the title bar's close box
        SysCommand,  // a system menu entry: `command`
        MouseMove,   // the pointer moved over a control
        Timer,       // a tick of `timer`; `control` 0 for a window timer
        DeviceChange,
        Request,  // the page asks: `what`, `text`, answered with `ticket`
        Other,
    };
    Kind kind = Kind::Other;
    int dialog = 0;
    int control = 0;
    int index = -1;
    int delta = 0;
    bool previous = false;
    unsigned command = 0;
    std::uintptr_t timer = 0;
    std::string what;
    std::string text;
    int ticket = 0;
    int focus = 0;  // the user's input: the control that had the focus when it was made
};

// The event a line of the queue's JSON tells; Other where it tells none.
PageEvent parsePageEvent(const std::string& json);

// Waits for the page's next event.
PageEvent nextPageEvent();

}  // namespace lumo
