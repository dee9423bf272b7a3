// Arbitrary text as a settings backup for lumo-cli restore: read, checked,
// and turned into the block that would be written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "update/settings_backup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumo::Backup backup;
    std::string error;
    if (lumo::readBackup(std::string(reinterpret_cast<const char*>(data), size), backup,
                              error)) {
        lumo::SettingsBlock block{};
        lumo::restoredBlock(backup, block, error);
        lumo::backupJson(backup);
    }
    return 0;
}
