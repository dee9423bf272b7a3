/*
 * Turns the rejection of an update file into one line for the user. The kind chooses the reason,
 * the line number and the line's text refine it, and a common prefix goes in front.
 */
#include "cli/upload_texts.h"

#include <cstdio>

namespace lumo::cli {

std::string notAnUpdateFileText(const FileRejection& why) {
    const std::string line = "line " + std::to_string(why.line);
    std::string reason;
    switch (why.kind) {
        case FileRejection::Kind::NotARecordLine:
            // Tested before the ':' check, which would otherwise report the mark as a mere wrong
            // byte 0xEF.
            if (why.line == 1 && why.text.starts_with("\xEF\xBB\xBF")) {
                reason =
                    "line 1 begins with a UTF-8 byte order mark (EF BB BF): save the file "
                    "without one";
            } else if (why.text.empty()) {
                reason = line + " is empty: an update file holds no blank line";
            } else if (why.text.front() != ':') {
                char byte[8];
                // Without the cast through unsigned char, a signed char of 0xEF would widen to
                // 0xFFFFFFEF and overrun the two digits meant here.
                std::snprintf(byte, sizeof byte, "0x%02X",
                              static_cast<unsigned>(static_cast<unsigned char>(why.text.front())));
                reason = line + " begins with the byte " + byte + ", not with ':'";
            } else {
                reason = line + " holds no record";
            }
            break;
        case FileRejection::Kind::NoEndRecord:
            reason = why.text.starts_with(kEndOfFileRecord) && why.line > 1
                         ? line + " holds bytes after the end record " + kEndOfFileRecord
                         : "it does not end with the end record " + std::string(kEndOfFileRecord) +
                               " after its records";
            break;
        case FileRejection::Kind::NoVersion:
            reason = "the record on " + line +
                     ", the last before the end record, is too short to hold the software "
                     "version";
            break;
    }
    return "not an update file: " + reason;
}

}  // namespace lumo::cli
