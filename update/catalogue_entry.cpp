#include "update/catalogue_entry.h"

#include <vector>

#include "update/sha256.h"
#include "update/update_catalogue.h"

namespace lumo {
namespace {

// A line feed after each line, which no line holds: lines split otherwise
// ("ab", "c" and "a", "bc") give other digests. The lines go to the digest
// in runs of 64 KiB rather than one by one: fewer, longer additions.
std::string digestOf(const std::vector<std::string>& lines) {
    constexpr std::size_t kRun = 64 * 1024;
    Sha256 digest;
    std::string run;
    run.reserve(kRun + 256);
    for (const std::string& line : lines) {
        run += line;
        run += '\n';
        if (run.size() >= kRun) {
            digest.add(run);
            run.clear();
        }
    }
    digest.add(run);
    return digest.hex();
}

}  // namespace

bool CatalogueEntry::sameLinesAs(const UpdateFile& file) const {
    return file.lines.size() == lines && digestOf(file.lines) == lines_digest;
}

CatalogueEntry catalogueEntry(const UpdateFile& file) {
    return {file.version, file.lines.size(), digestOf(file.lines)};
}

std::optional<CatalogueEntry> listUpdateFile(const std::filesystem::path& path) {
    const std::optional<UpdateFile> file = loadUpdateFile(path);
    if (!file) {
        return std::nullopt;
    }
    return catalogueEntry(*file);
}

}  // namespace lumo
