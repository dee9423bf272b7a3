/*
 * Counts events and keeps the first one's address, even address zero.
 */
#include "update/upload_report.h"

namespace lumo {

void UploadReport::Tally::add(std::uint32_t address) {
    if (count++ == 0) {
        first = address;
    }
}

}  // namespace lumo
