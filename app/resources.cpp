#include "app/resources.h"

namespace lumo {

std::string loadString(int id) {
    switch (id) {
        case IDS_ABOUTBOX:
            return "&About Lumo_config...";
        default:
            return {};
    }
}

}  // namespace lumo
