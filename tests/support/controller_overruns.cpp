#include "support/controller_overruns.h"

#include <gtest/gtest.h>

namespace lumo::test {

void expectNoOverruns(const std::vector<sim::Overrun>& overruns, const std::string& who) {
    if (overruns.empty()) {
        return;
    }
    // One failure a controller: the first frame names the packet, the count the extent.
    ADD_FAILURE() << who << " received " << overruns.size()
                  << " frame(s) longer than its receive buffer, the first: "
                  << sim::describe(overruns.front());
}

}  // namespace lumo::test
