// What the update file list keeps of an accepted file while the tool runs:
// what it shows of the file, and what tells whether the file on disk still
// holds the lines it was listed with. Load reads the file again for what it
// sends, so the lines themselves are not kept.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "update/update_file.h"

namespace lumo {

struct CatalogueEntry {
    unsigned version = 0;      // the software version the file carries
    std::size_t lines = 0;     // record lines, the end record not counted: the progress range
    std::string lines_digest;  // SHA-256 of the record lines, each ended by a line feed

    // Whether `file` holds exactly the record lines this entry was made of,
    // whatever line ends it has on disk.
    bool sameLinesAs(const UpdateFile& file) const;
};

CatalogueEntry catalogueEntry(const UpdateFile& file);

// The entry of the update file at `path` when it is accepted
// (loadUpdateFile); its lines are let go once summed up.
std::optional<CatalogueEntry> listUpdateFile(const std::filesystem::path& path);

}  // namespace lumo
