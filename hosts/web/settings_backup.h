// Settings backups in the page, in lumo-cli's backup format: the settings of
// the controller on a port to a file the page downloads, and a chosen
// backup's settings written back, as 'lumo-cli backup' and 'lumo-cli
// restore' do. The window holds the port it is connected to, so these work
// on a port the window is not connected to.
#pragma once

#include <string>

#include <memory>

#include "device/device_context.h"
#include "device/serial_port.h"
#include "platform/port_id.h"

namespace lumo {

struct BackupAnswer {
    bool ok = false;
    std::string message;  // what the page says: done, or why not
    std::string file;     // the backup's file name
    std::string text;     // the backup
};

class SettingsBackups {
public:
    SettingsBackups(const DeviceContext& device, const PortNaming& naming)
        : m_device(device), m_naming(naming) {}

    // The backup of the controller on the port the list item names.
    BackupAnswer backup(const std::string& port_item);
    // Writes the backup's settings to the controller on the port; refused,
    // with nothing written, where the backup is none or was made on a
    // controller with another device id.
    BackupAnswer restore(const std::string& port_item, const std::string& backup_text);

    // The page's request ({"port", "backup"} for a restore) and its answer,
    // as JSON.
    std::string answer(const std::string& what, const std::string& request);

private:
    // The port's controller with its settings read; null with the reason.
    std::unique_ptr<SerialPort> connect(const std::string& port_item, std::string& why);

    DeviceContext m_device;
    PortNaming m_naming;
};

}  // namespace lumo
