// Arbitrary text as a settings backup for lumo-cli restore: read, checked,
// and turned into the block that would be written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/backup_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumo::cli::Backup backup;
    std::string error;
    if (lumo::cli::readBackup(std::string(reinterpret_cast<const char*>(data), size), backup,
                              error)) {
        lumo::SettingsBlock block{};
        lumo::cli::restoredBlock(backup, block, error);
        lumo::cli::backupJson(backup);
    }
    return 0;
}
