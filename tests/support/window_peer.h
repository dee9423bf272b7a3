// What the main window holds and no control shows: the records a Load
// sends, its copy of the controller's settings, the device each listed port
// stands for and the controller it is connected to. Everything a person can
// see is read from the dialog instead.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "app/main_window.h"

// In the window's own namespace: the window names it a friend, and nothing else
// of the tests.
namespace lumo {

class WindowPeer {
public:
    // The steps queued for the upload (packets, or one a record line); the
    // upload takes them from the front.
    static std::deque<UploadStep>& queuedRecords(ROviderevidIri& window) {
        return window.m_course.queue();
    }
    // The window's copy of the controller's settings, and whether it was
    // last written (WriteEPROM) or read back (ReadEPROM).
    static const SettingsFrame& settingsFrame(const ROviderevidIri& window) {
        return window.m_settings_frame;
    }
    // Each listed port's name, to the system's name for its device.
    static const std::map<std::string, std::string>& portDevices(const ROviderevidIri& window) {
        return window.m_ports;
    }
    // The connected controller; null while not connected.
    static const SerialPort* connectedPort(const ROviderevidIri& window) {
        return window.m_data_port.get();
    }
};

}  // namespace lumo
