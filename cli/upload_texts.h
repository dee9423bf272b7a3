// lumo-cli's words for an update file it does not take (the words of an
// upload's course and failures that the window shares are in words/).
#pragma once

#include <string>

#include "update/update_catalogue.h"
#include "words/upload_words.h"

namespace lumo::cli {

// Why a file is no update file, after "is ": "not an update file: line 1
// begins with a UTF-8 byte order mark (EF BB BF)".
std::string notAnUpdateFileText(const FileRejection& why);

}  // namespace lumo::cli
