/*
 * Translates one parsed hex record into the upload's next action, each standing for one line of
 * the file.
 */
#include "update/upload_step.h"

namespace lumo {

UploadStep stepOf(const HexRecord& record) {
    switch (record.kind()) {
        case RecordKind::Data: {
            const auto data = record.data();
            // The bytes are copied into the step's own vector.
            return {UploadStep::Kind::Packet, record.address(), {data.begin(), data.end()}, 1};
        }
        case RecordKind::LinearAddress:
        case RecordKind::Ignored:
            return {UploadStep::Kind::Nothing, 0, {}, 1};
        case RecordKind::Unexpected:
            break;
    }
    return {UploadStep::Kind::Unexpected, 0, {}, 1};
}

}  // namespace lumo
