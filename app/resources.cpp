/*
 * Answers string resources by id from a switch, their text compiled in.
 */
#include "app/resources.h"

namespace lumo {

std::string loadString(int id) {
    switch (id) {
        case IDS_ABOUTBOX:
            return LUMO_ABOUT_ENTRY_TEXT;
        default:
            return {};
    }
}

}  // namespace lumo
