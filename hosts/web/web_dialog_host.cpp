/*
 * Runs dialogs and message boxes modally, each in a nested loop that takes page events and routes
 * them until its own box ends. Open dialogs form a stack shared by the loops, and a single counter
 * numbers both dialogs and boxes.
 */
#include "hosts/web/web_dialog_host.h"

#include "hosts/web/page_calls.h"
#include "hosts/web/web_dialog.h"

namespace lumo {

int WebDialogHost::runModal(const DialogTemplate& dialog, DialogWindow& window,
                            DialogSurface* owner) {
    auto* owner_dialog = dynamic_cast<WebDialog*>(owner);
    WebDialog box(dialog, window, *this, m_graphics, ++m_numbers,
                  owner_dialog != nullptr ? owner_dialog->number() : 0);
    // Listed before open, because the start-up may itself show a box whose loop has to find this
    // dialog.
    m_open.push_back(&box);
    box.open();
    while (!box.ended()) {
        route(nextPageEvent(), box.number());
    }
    // Destroy goes out while the dialog is still listed, so events can reach it if that handler
    // runs a loop.
    box.finish();
    m_open.pop_back();
    return box.result();
}

void WebDialogHost::runMessageBox(WebDialog& owner, std::string_view text) {
    const int number = ++m_numbers;
    page::messageBox(number, owner.number(), text, title);
    for (;;) {
        const PageEvent event = nextPageEvent();
        if (event.dialog == number && event.kind == PageEvent::Kind::Click) {
            break;
        }
        route(event, number);
    }
    page::closeDialog(number);
}

WebDialog* WebDialogHost::dialogNumbered(int number) {
    for (WebDialog* dialog : m_open) {
        if (dialog->number() == number) {
            return dialog;
        }
    }
    return nullptr;
}

void WebDialogHost::route(const PageEvent& event, int modal) {
    using K = PageEvent::Kind;
    if (event.kind == K::Request) {
        page::answer(event.ticket, on_request ? on_request(event.what, event.text) : "");
        return;
    }
    if (event.kind == K::DeviceChange) {
        if (!m_open.empty()) {
            m_open.front()->handle(event);  // the main window follows the ports
        }
        return;
    }
    WebDialog* dialog = dialogNumbered(event.dialog);
    if (dialog == nullptr) {
        return;
    }
    // Input for a dialog beneath the modal one is dropped, while its timers keep ticking.
    if (event.kind == K::Timer || event.dialog == modal) {
        dialog->handle(event);
    }
}

}  // namespace lumo
