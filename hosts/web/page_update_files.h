// The update files of the page: those the user chose (a folder or files,
// copied into the module's file system), or the sample files where none
// were chosen, as the desktop's Demo offers them. The catalogue reads them
// with its own rules, as from any folder.
#pragma once

#include "update/update_catalogue.h"

namespace lumo {

inline constexpr const char* kChosenFolder = "/chosen";
inline constexpr const char* kSamplesFolder = "/examples";

class PageUpdateFiles final : public UpdateFileFinder {
public:
    std::vector<FoundFile> find() override;
    std::string folder() const override;

private:
    bool m_samples = false;  // the last find found no chosen file
};

}  // namespace lumo
