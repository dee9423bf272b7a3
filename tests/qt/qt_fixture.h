// Helpers for driving the Qt host's real widgets as a user would.
#pragma once

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "hosts/qt/qt_dialog.h"
#include "platform/dialog_host.h"

namespace lumo::test {

// Logic that records every message it is sent and answers none, so the
// host's own default handling shows.
class RecordingWindow final : public DialogWindow {
public:
    void attach(DialogSurface& s) override { surface = &s; }
    bool OnInitDialog() override { return true; }
    MessageResult dispatch(const Message& message) override {
        messages.push_back(message);
        if (on_message) {
            on_message(message);
        }
        return {};
    }
    // The messages of one kind, from one control (0: any).
    std::vector<Message> of(MessageKind kind, int control = 0) const {
        std::vector<Message> found;
        for (const Message& m : messages) {
            if (m.kind == kind && (control == 0 || m.control == control)) {
                found.push_back(m);
            }
        }
        return found;
    }

    DialogSurface* surface = nullptr;
    std::vector<Message> messages;
    std::function<void(const Message&)> on_message;
};

// Shows the dialog and waits until it has the keyboard.
inline void showActive(QtDialog& dialog) {
    dialog.open();
    dialog.activateWindow();
    (void)QTest::qWaitForWindowActive(&dialog);
}

template <typename W>
W* widget(const QtDialog& dialog, int id) {
    return qobject_cast<W*>(dialog.control(id));
}

// One of the two arrows of an up-down control, to click.
inline QToolButton* arrowOf(QWidget* up_down, Qt::ArrowType arrow) {
    for (QToolButton* button : up_down->findChildren<QToolButton*>()) {
        if (button->arrowType() == arrow) {
            return button;
        }
    }
    return nullptr;
}

inline void clickCentre(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

}  // namespace lumo::test
