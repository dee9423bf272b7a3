#include "app/about_dialog.h"

namespace lumo {

MessageResult CAboutDlg::dispatch(const Message& message) {
    const bool ends = message.kind == MessageKind::Close ||
                      (message.kind == MessageKind::Command &&
                       (message.control == kIdOk || message.control == kIdCancel));
    if (ends && m_surface != nullptr) {
        m_surface->endDialog(message.control == kIdOk ? kIdOk : kIdCancel);
        return {true, 0};
    }
    return {};
}

}  // namespace lumo
