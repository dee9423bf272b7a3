// Every text the main window can show in its connection status, its status
// line and its two lists, for the hosts' tests to measure against the
// controls that show them.
#pragma once

#include <string>
#include <vector>

namespace lumo::test {

// One text the window can show in a control. A list item whose closed
// list shows less than the item has its whole text beside: the opened list
// shows it.
struct WindowText {
    int control;
    std::string text;
    std::string whole = {};

    const std::string& full() const { return whole.empty() ? text : whole; }
};

// Every text the window's logic can put into the connection status, the
// status line and the two lists, dynamic ones with their longest realistic
// values: what the window must show whole.
std::vector<WindowText> everyWindowText();

}  // namespace lumo::test
