// lumo-cli's words for an upload's course and its failures.
#pragma once

#include <string>

#include "update/update_catalogue.h"
#include "update/upload_engine.h"

namespace lumo::cli {

inline constexpr const char* kUploadFinished =
    "Upload finished, device was restarted and reconnected";
inline constexpr const char* kEraseNotSent = "Failed to send Erase command";

// A failure of an upload, in a line.
std::string failureText(const UploadFailure& failure);

// Why a file is no update file, after "is ": "not an update file: line 1
// begins with a UTF-8 byte order mark (EF BB BF)".
std::string notAnUpdateFileText(const FileRejection& why);

}  // namespace lumo::cli
