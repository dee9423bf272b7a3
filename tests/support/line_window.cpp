/*
 * Connect and Load are pressed as dialog clicks, and their outcome is read back from the dialog
 * itself: the caption of the Connect button and the upload timer.
 */
#include "support/line_window.h"

namespace lumo::test {

LineWindow::LineWindow(const std::string& port_name, std::vector<FoundFile> update_files,
                       PortNaming naming)
    : window(WindowServices{DeviceContext{lines, clock, diagnostics}, ports, host, files,
                            std::move(naming), graphics, opener, &history, "lumo_config", "test"}),
      dialog(mainDialogTemplate(), window, dialog_clock) {
    ports.entries = {{port_name, "Simulated Lumo Controller"}};
    files.files = std::move(update_files);
    dialog.open();
}

bool LineWindow::connect() {
    dialog.click(main_ids::kConnect);
    return dialog.text(main_ids::kConnect) == "Disconnect";
}

void LineWindow::load() {
    dialog.click(main_ids::kLoad);
    // At most 5000 turns of 10 ms, 50 seconds of dialog time; an upload still running then is left
    // so, and uploading() tells it.
    for (int i = 0; i < 5000 && uploading(); ++i) {
        dialog.runFor(10);
    }
}

bool LineWindow::uploading() const {
    return dialog.timerRunning(UPLOAD_TIMER_ID);
}

}  // namespace lumo::test
