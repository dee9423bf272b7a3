/*
 * Searches the chosen folder afresh on each find and turns to the samples if it is empty, so
 * folder() describes the latest find.
 */
#include "hosts/web/page_update_files.h"

namespace lumo {

std::vector<FoundFile> PageUpdateFiles::find() {
    std::vector<FoundFile> chosen = FolderUpdateFiles(kChosenFolder).find();
    m_samples = chosen.empty();
    return m_samples ? FolderUpdateFiles(kSamplesFolder).find() : chosen;
}

std::string PageUpdateFiles::folder() const {
    return m_samples ? "the sample files (choose a folder or files above the window)"
                     : "the files chosen";
}

}  // namespace lumo
