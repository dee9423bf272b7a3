// The port list and the Connect/Disconnect button.
#include "app/main_window.h"
#include "app/window_texts.h"
#include "words/identity_words.h"

namespace lumo {

using namespace main_ids;

void ROviderevidIri::refreshPortList() {
    m_port_refresh_pending = false;
    m_ports.clear();
    // The chosen port stays chosen when its adapter names itself otherwise
    // than before.
    const std::string remembered = chosenPortName();

    std::vector<PortEntry> entries;
    m_services.ports.read(entries);  // what could be read is shown, whatever failed after
    std::map<std::string, std::string> products;
    for (const auto& entry : entries) {
        if (!entry.name.empty()) {
            m_ports[entry.name] = entry.description;
            products[entry.name] = entry.product;
        }
    }

    m_port_list.ResetContent();
    m_port_items.clear();
    for (const auto& port : m_ports) {
        const ShownText item = portItemText(port.first, products[port.first]);
        const int index = m_port_list.AddString(item.full());
        m_port_list.SetItemFieldText(index, item.shown);
        m_port_list.SetItemData(index, static_cast<std::intptr_t>(m_port_items.size()));
        m_port_items.push_back(port.first);
    }
    if (m_port_list.GetCount() == 0) {
        const int index = m_port_list.AddString(window_text::kNoPorts);
        m_port_list.SetItemData(index, -1);
    }
    int chosen = 0;
    for (int index = 0; index < m_port_list.GetCount(); ++index) {
        const std::intptr_t item = m_port_list.GetItemData(index);
        if (item >= 0 && m_port_items[static_cast<std::size_t>(item)] == remembered) {
            chosen = index;
        }
    }
    m_port_list.SetCurSel(chosen);
    updatePortListTooltip();
}

std::string ROviderevidIri::chosenPortName() const {
    const int index = m_port_list.GetCurSel();
    if (index < 0) {
        return {};
    }
    const std::intptr_t item = m_port_list.GetItemData(index);
    if (item < 0 || static_cast<std::size_t>(item) >= m_port_items.size()) {
        return {};
    }
    return m_port_items[static_cast<std::size_t>(item)];
}

// The closed list shows the chosen port's name, its tooltip the whole item.
void ROviderevidIri::updatePortListTooltip() {
    surface().setToolTip(kPortList, m_port_list.GetWindowText());
}

MessageResult ROviderevidIri::OnSelchangePort(const Message&) {
    updatePortListTooltip();
    return {true, 0};
}

MessageResult ROviderevidIri::OnDeviceChange(const Message&) {
    if (surface().isEnabled(kPortList)) {
        // Setting the timer again starts its 500 ms anew: a burst of changes
        // gives one refresh.
        m_refresh_timer = surface().setTimer(PORT_REFRESH_TIMER_ID, kPortRefreshDelayMs);
    } else {
        m_port_refresh_pending = true;
    }
    return {true, 0};
}

void ROviderevidIri::onRefreshTimer() {
    surface().killTimer(m_refresh_timer);
    m_refresh_timer = 0;
    refreshPortList();
}

MessageResult ROviderevidIri::OnConnect(const Message&) {
    if (m_upload_timer != 0) {
        // The upload needs its port to the end: cut in half, it would leave
        // the controller erased and half written.
        refuseWhileUploading();
        return {true, 0};
    }
    if (m_data_port) {
        disconnectPort();
    } else {
        connectPort();
    }
    enableControls(m_data_port != nullptr);
    if (m_data_port) {
        takeSettingsFromPort();
    }
    surface().setEnabled(kConnect, true);
    return {true, 0};
}

void ROviderevidIri::disconnectPort() {
    m_data_port.reset();
    surface().setText(kConnect, window_text::kConnectCaption);
    showText(kConnectionStatus, {window_text::kNotConnected, {}});
}

void ROviderevidIri::connectPort() {
    surface().setEnabled(kConnect, false);
    const std::string chosen = chosenPortName();
    if (chosen.empty()) {
        showConnectionResult();  // "None": no port to connect to
        return;
    }
    const PortId port = m_services.naming.portFor(chosen);
    LineFailure failure;
    m_data_port = connectDevice(port, m_services.device, &failure);
    showConnectionResult();
    // A port that would not open says why in the status line, with what to
    // do; the connection status keeps its one failure text.
    if (failure.failed()) {
        showText(kStatusLine, portProblemText(port.displayName(), failure));
    }
}

void ROviderevidIri::showConnectionResult() {
    if (m_data_port) {
        surface().setText(kConnect, window_text::kDisconnectCaption);
        showText(kConnectionStatus, connectedText(m_data_port->portNumber().displayName(),
                                                  identityText(*m_data_port)));
    } else {
        surface().setText(kConnect, window_text::kConnectCaption);
        showText(kConnectionStatus, {kNoDeviceText, {}});
    }
}

void ROviderevidIri::takeSettingsFromPort() {
    if (!m_data_port->settingsRead()) {
        // A controller that named itself but whose settings did not arrive
        // stays connected, but its settings are not edited: a write would
        // store zeros for every field not edited.
        enableSettingsControls(false);
        showText(kStatusLine, settingsUnreadText());
        return;
    }
    m_settings_frame = m_data_port->settings();
    showSettings();
}

}  // namespace lumo
