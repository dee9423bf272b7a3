// The "Settings" group: key fob modes, remote clicks and the speed limit.
// Every change is written to the controller at once and the panel then shows
// what the controller reports back.
#include <climits>

#include "app/dialog_int.h"
#include "app/main_window.h"
#include "app/window_texts.h"
#include "settings/settings_difference.h"
#include "settings/speed_units.h"
#include "words/port_words.h"

namespace lumo {

using namespace main_ids;

void ROviderevidIri::applySettings() {
    if (!m_data_port) {
        m_services.device.diagnostics.debug("Error 1: m_data_port is null\n");
        return;
    }
    const SettingsBlock written = m_settings_frame.block;
    const SettingsWrite stored = storeSettings(*m_data_port, m_settings_frame);
    if (stored == SettingsWrite::Stored) {
        // The customer's own choice now: what an update that stopped kept
        // must never overwrite it.
        forgetKeptChoices(m_services.kept_choices, *m_data_port);
        showSettings();
    } else if (stored == SettingsWrite::HoldsOther) {
        // What the window shows is what the controller holds, and why it
        // differs from the choice just made.
        showSettings();
        showText(kStatusLine,
                 settingsHeldOtherwiseText(settingsDifferences(written, m_settings_frame.block)));
    } else if (m_data_port->lineFailure().failed()) {
        // A controller that refused or did not answer shows nothing, as ever;
        // a port whose line failed says so, with the system's reason.
        showText(kStatusLine, settingsNotWrittenText(lineFailureText(*m_data_port)));
    }
}

void ROviderevidIri::showSettings() {
    const SettingsBlock& block = m_settings_frame.block;
    for (int i = 0; i < kFobModes; ++i) {
        surface().setChecked(kFob1First + i, block.fob1 == i + 1);
    }
    for (int i = 0; i < kFobModes; ++i) {
        surface().setChecked(kFob2First + i, block.fob2 == i + 1);
    }
    for (int bit = 0; bit < kRemoteOptions; ++bit) {
        surface().setChecked(kRemoteFirst + bit, ((block.remote >> bit) & 1) != 0);
    }
    showSpeed();
}

void ROviderevidIri::showSpeed() {
    const std::uint8_t mph = m_settings_frame.block.speed_limit;
    const std::string shown = dialogIntText(m_speed_in_mph ? mph : mphToKmh(mph));
    // A text that already reads so stays untouched: rewriting it would put
    // the caret before the digit just typed, and the user's next digit in
    // front of it.
    if (surface().text(kSpeedEdit) != shown) {
        surface().setText(kSpeedEdit, shown);
    }
}

MessageResult ROviderevidIri::OnFobMode(const Message& message) {
    const int index = message.control - kFob1First;
    const Fob fob = index < kFobModes ? Fob::First : Fob::Second;
    selectFobMode(m_settings_frame.block, fob, static_cast<FobMode>(index % kFobModes + 1));
    applySettings();
    return {true, 0};
}

MessageResult ROviderevidIri::OnRemoteOption(const Message& message) {
    std::uint8_t& remote = m_settings_frame.block.remote;
    remote = selectRemote(remote, remoteOptionAt(message.control - kRemoteFirst));
    applySettings();
    return {true, 0};
}

MessageResult ROviderevidIri::OnChangeSpeed(const Message&) {
    // Texts written by the program while the focus is elsewhere store nothing.
    if (surface().focusedControl() != kSpeedEdit) {
        return {true, 0};
    }
    const int typed = readDialogInt(surface().text(kSpeedEdit));
    const SpeedUnit unit = m_speed_in_mph ? SpeedUnit::Mph : SpeedUnit::Kmh;
    const int limit = speedLimitMax(unit);
    // A corrected text raises this notification again, and that nested pass
    // stores the corrected value.
    if (typed < 0) {
        surface().setText(kSpeedEdit, dialogIntText(0));
        return {true, 0};
    }
    if (typed > limit) {
        surface().setText(kSpeedEdit, dialogIntText(limit));
        return {true, 0};
    }
    const std::uint8_t stored = storedSpeed(typed, unit);
    if (stored == m_settings_frame.block.speed_limit) {
        return {true, 0};  // also ends the chain of nested notifications
    }
    m_settings_frame.block.speed_limit = stored;
    applySettings();
    return {true, 0};
}

MessageResult ROviderevidIri::OnDeltaposSpeedSpin(const Message& message) {
    const long long shown = readDialogInt(surface().text(kSpeedEdit));
    // Up announces a negative change and raises the number.
    surface().setText(kSpeedEdit, dialogIntText(message.delta < 0 ? shown + 1 : shown - 1));
    return {true, 0};
}

MessageResult ROviderevidIri::OnUnitToggle(const Message&) {
    // The caption names the unit the speed is shown in, as m_speed_in_mph
    // does: the flag decides, never the text a person reads.
    m_speed_in_mph = !m_speed_in_mph;
    surface().setText(kUnit, m_speed_in_mph ? window_text::kMph : window_text::kKmh);
    showSpeed();
    return {true, 0};
}

}  // namespace lumo
