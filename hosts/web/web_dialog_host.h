// Runs the tool's dialogs in the page. The page's events come from one
// queue and are taken one at a time: a modal dialog (the About box) or a
// message box takes them in a loop of its own, where the owner's timers and
// device changes still reach the owner and its clicks and keys do not, as
// on Windows. Only one wait for the page is in flight at any time.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/web/page_events.h"
#include "platform/dialog_host.h"

namespace lumo {

class WebDialog;
class WebGraphics;

class WebDialogHost final : public DialogHost {
public:
    explicit WebDialogHost(WebGraphics& graphics) : m_graphics(graphics) {}

    void initCommonControls() override {}
    int runModal(const DialogTemplate& dialog, DialogWindow& window, DialogSurface* owner) override;
    // A message box over `owner`, until its OK.
    void runMessageBox(WebDialog& owner, std::string_view text);

    // The page's requests (its tests' among them): what answers them.
    std::function<std::string(const std::string& what, const std::string& text)> on_request;
    // The title of message boxes: the program's name.
    std::string title = "lumo_config";

private:
    // Hands an event to the dialog it is for; `modal` takes the user's
    // input, the others only their timers and device changes.
    void route(const PageEvent& event, int modal);
    WebDialog* dialogNumbered(int number);

    WebGraphics& m_graphics;
    std::vector<WebDialog*> m_open;  // the main window first
    int m_numbers = 0;
};

}  // namespace lumo
