/*
 * Runs each dialog as a local QtDialog and returns its result when its modal loop ends. A dialog
 * without an owner is also fed from the device-change source. The notifier and the delayed calls
 * have the dialog as their context, so they end with it.
 */
#include "hosts/qt/qt_dialog_host.h"

#include <QSocketNotifier>
#include <QTimer>

#include "hosts/qt/qt_dialog.h"

namespace lumo {

void QtDialogHost::watchDeviceChanges(QtDialog& dialog) {
    if (m_device_changes == nullptr || m_device_changes->waitHandle() < 0) {
        return;
    }
    auto* notifier =
        new QSocketNotifier(m_device_changes->waitHandle(), QSocketNotifier::Read, &dialog);
    QObject::connect(notifier, &QSocketNotifier::activated, &dialog, [this, &dialog] {
        if (m_device_changes->takeChanges().empty()) {
            return;
        }
        // Each batch of changes starts its own timer, so two batches within the delay give two
        // deliveries.
        const unsigned settle = m_device_changes->settleDelayMs();
        if (settle == 0) {
            dialog.deliverDeviceChange();
        } else {
            QTimer::singleShot(static_cast<int>(settle), &dialog,
                               [&dialog] { dialog.deliverDeviceChange(); });
        }
    });
}

int QtDialogHost::runModal(const DialogTemplate& dialog, DialogWindow& window,
                           DialogSurface* owner) {
    // An owner that is not a QtDialog casts to null: the box then has no parent, yet is not
    // watched for device changes either.
    QtDialog box(dialog, window, m_graphics, dynamic_cast<QtDialog*>(owner));
    if (owner == nullptr) {
        watchDeviceChanges(box);
    }
    if (on_open) {
        // The zero timer fires only once events are processed, so the call waits for the loop
        // inside run().
        QTimer::singleShot(0, &box, [this, &box] { on_open(box); });
    }
    return box.run();
}

}  // namespace lumo
