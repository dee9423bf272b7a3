// The main window: start-up, the message table, the enabling rule, the system
// menu, painting while minimised, closing and destruction.
#include "app/main_window.h"

#include "app/about_dialog.h"
#include "app/dialog_templates.h"
#include "app/resources.h"
#include "app/window_texts.h"

#include <exception>

namespace lumo {

using namespace main_ids;
namespace n = notification;
using MK = MessageKind;

// Every message the window handles, in the order of its message map.
const ROviderevidIri::MessageMapEntry ROviderevidIri::kMessageMap[] = {
    {MK::SysCommand, 0, 0, 0, &ROviderevidIri::OnSysCommand},
    {MK::Paint, 0, 0, 0, &ROviderevidIri::OnPaint},
    {MK::QueryDragIcon, 0, 0, 0, &ROviderevidIri::OnQueryDragIcon},
    {MK::Command, kConnect, kConnect, n::kClicked, &ROviderevidIri::OnConnect},
    {MK::Command, kSpeedEdit, kSpeedEdit, n::kChange, &ROviderevidIri::OnChangeSpeed},
    {MK::Notify, kSpeedSpin, kSpeedSpin, n::kDeltaPos, &ROviderevidIri::OnDeltaposSpeedSpin},
    {MK::Command, kFob1First, kFob2First + kFobModes - 1, n::kClicked, &ROviderevidIri::OnFobMode},
    {MK::Command, kClose, kClose, n::kClicked, &ROviderevidIri::OnCloseButton},
    {MK::Command, kAbout, kAbout, n::kClicked, &ROviderevidIri::OnAbout},
    {MK::Command, kUnit, kUnit, n::kClicked, &ROviderevidIri::OnUnitToggle},
    {MK::Command, kLoad, kLoad, n::kClicked, &ROviderevidIri::OnLoad},
    {MK::Timer, 0, 0, 0, &ROviderevidIri::OnTimer},
    {MK::Close, 0, 0, 0, &ROviderevidIri::OnClose},
    {MK::Command, kRemoteFirst, kRemoteFirst + kRemoteOptions - 1, n::kClicked,
     &ROviderevidIri::OnRemoteOption},
    {MK::Command, kUpdateList, kUpdateList, n::kSelChange,
     &ROviderevidIri::OnSelchangeUpdateFileMessage},
    {MK::Command, kPortList, kPortList, n::kSelChange, &ROviderevidIri::OnSelchangePort},
    {MK::DeviceChange, 0, 0, 0, &ROviderevidIri::OnDeviceChange},
    {MK::Destroy, 0, 0, 0, &ROviderevidIri::OnDestroy},
    // The dialog keys, Enter and Esc, count as a close request, so that they
    // too are refused while an upload runs.
    {MK::Command, kIdOk, kIdOk, n::kClicked, &ROviderevidIri::OnEnterKey},
    {MK::Command, kIdCancel, kIdCancel, n::kClicked, &ROviderevidIri::OnClose},
};

ROviderevidIri::ROviderevidIri(const WindowServices& services)
    : m_icon(IDR_MAINFRAME),
      m_services(services),
      m_course(services.device.diagnostics, services.kept_choices) {}

ROviderevidIri::~ROviderevidIri() = default;

void ROviderevidIri::attach(DialogSurface& dialog) {
    m_surface = &dialog;
    m_progress.bind(dialog, kProgress);
    m_update_list.bind(dialog, kUpdateList);
    m_port_list.bind(dialog, kPortList);
}

bool ROviderevidIri::OnInitDialog() {
    if (surface().hasSystemMenu()) {
        const std::string about = loadString(IDS_ABOUTBOX);
        if (!about.empty()) {
            surface().appendSystemMenuSeparator();
            surface().appendSystemMenuItem(IDM_ABOUTBOX, about);
        }
    }
    refreshPortList();
    surface().setIcon(IconSize::Big, m_icon);
    surface().setIcon(IconSize::Small, m_icon);
    showStatusLine(true);
    scanUpdateFiles();
    return true;
}

MessageResult ROviderevidIri::dispatch(const Message& message) {
    if (m_surface == nullptr) {
        return {};
    }
    for (const auto& entry : kMessageMap) {
        if (entry.kind != message.kind) {
            continue;
        }
        const bool addressed = message.kind != MK::Command && message.kind != MK::Notify;
        if (addressed || (message.control >= entry.first_control &&
                          message.control <= entry.last_control && message.code == entry.code)) {
            return runHandler(entry.handler, message);
        }
    }
    return {};
}

MessageResult ROviderevidIri::runHandler(Handler handler, const Message& message) {
    // Nothing a handler meets may end the tool: the window stays usable.
    try {
        return (this->*handler)(message);
    } catch (const std::exception& e) {
        m_services.device.diagnostics.debug(std::string("Error: ") + e.what() + "\n");
    }
    return {true, 0};
}

void ROviderevidIri::showStatusLine(bool status_line) {
    surface().setVisible(kProgress, !status_line);
    surface().setVisible(kStatusLine, status_line);
}

// A text too long for its one line shows its short form; the whole text is
// the control's tooltip, and goes to the debug output where it is longer.
void ROviderevidIri::showText(int control, const ShownText& text) {
    if (control == kStatusLine) {
        m_status_text = text;
    }
    surface().setText(control, text.shown);
    surface().setToolTip(control, text.full());
    if (!text.whole.empty()) {
        m_services.device.diagnostics.debug(text.whole + "\n");
    }
}

void ROviderevidIri::enableControls(bool connected) {
    surface().setEnabled(kPortList, !connected);
    if (m_port_refresh_pending && !connected) {
        refreshPortList();
    }
    enableSettingsControls(connected);
    surface().setEnabled(kLoad, connected && m_files_available);
}

void ROviderevidIri::enableSettingsControls(bool enabled) {
    for (int i = 0; i < kFobModes; ++i) {
        surface().setEnabled(kFob1First + i, enabled);
    }
    for (int i = 0; i < kFobModes; ++i) {
        surface().setEnabled(kFob2First + i, enabled);
    }
    surface().setEnabled(kSpeedEdit, enabled);
    surface().setEnabled(kSpeedSpin, enabled);
    for (int i = 0; i < kRemoteOptions; ++i) {
        surface().setEnabled(kRemoteFirst + i, enabled);
    }
}

MessageResult ROviderevidIri::OnSysCommand(const Message& message) {
    if (((message.command & 0xFFFFu) & ~0xFu) == IDM_ABOUTBOX) {
        openAboutBox();
        return {true, 0};
    }
    return {};  // move, minimise, Close: the platform's own handling
}

IconPosition minimisedIconPosition(Size client, Size icon) {
    return {(client.width - icon.width + 1) / 2, (client.height - icon.height + 1) / 2};
}

MessageResult ROviderevidIri::OnPaint(const Message&) {
    if (!surface().isMinimised()) {
        return {};
    }
    const IconPosition at = minimisedIconPosition(surface().clientSize(), surface().iconSize());
    surface().drawIcon(m_icon, at.x, at.y);
    return {true, 0};
}

MessageResult ROviderevidIri::OnQueryDragIcon(const Message&) {
    return {true, m_icon};
}

MessageResult ROviderevidIri::OnCloseButton(const Message&) {
    surface().endDialog(kIdOk);
    return {true, 0};
}

MessageResult ROviderevidIri::OnAbout(const Message&) {
    openAboutBox();
    return {true, 0};
}

void ROviderevidIri::openAboutBox() {
    CAboutDlg about(m_services.graphics, m_services.opener);
    m_services.host.runModal(aboutDialogTemplate(), about, m_surface);
}

MessageResult ROviderevidIri::OnTimer(const Message& message) {
    if (message.control != 0) {
        return {};  // a control's own timer
    }
    if (message.timer == m_refresh_timer) {
        onRefreshTimer();
    } else if (m_notice_timer != 0 && message.timer == m_notice_timer) {
        endCloseRefusal();
    } else if (m_upload_timer != 0) {
        uploadTick();
    }
    return {true, 0};
}

MessageResult ROviderevidIri::OnClose(const Message&) {
    if (m_upload_timer != 0) {
        refuseWhileUploading();
        return {true, 0};
    }
    surface().endDialog(kIdCancel);
    return {true, 0};
}

// Enter ends the window only from a control that has nothing else to do
// with it: never from the speed edit, whose value is written as it is typed,
// nor from a button that disabled itself while it works and keeps the focus.
MessageResult ROviderevidIri::OnEnterKey(const Message& message) {
    const int focus = surface().focusedControl();
    const ControlTemplate* control = mainDialogTemplate().control(focus);
    if (control != nullptr && (control->kind == ControlKind::Edit || !surface().isEnabled(focus))) {
        return {true, 0};
    }
    return OnClose(message);
}

void ROviderevidIri::refuseWhileUploading() {
    showText(kStatusLine, {window_text::kCloseRefused, {}});
    showCloseRefusal();
}

// The status line shares its place with the progress bar, which an upload
// shows: the refusal takes that place for a moment, then the progress bar
// comes back.
void ROviderevidIri::showCloseRefusal() {
    m_notice_timer = surface().setTimer(CLOSE_NOTICE_TIMER_ID, kCloseNoticeMs);
    if (m_notice_timer != 0) {
        showStatusLine(true);
    }
}

void ROviderevidIri::endCloseRefusal() {
    if (m_notice_timer == 0) {
        return;
    }
    surface().killTimer(m_notice_timer);
    m_notice_timer = 0;
    if (m_upload_timer != 0) {
        showStatusLine(false);
    }
}

MessageResult ROviderevidIri::OnDestroy(const Message&) {
    if (m_refresh_timer != 0) {
        surface().killTimer(m_refresh_timer);
        m_refresh_timer = 0;
    }
    if (m_notice_timer != 0) {
        surface().killTimer(m_notice_timer);
        m_notice_timer = 0;
    }
    return {};
}

}  // namespace lumo
