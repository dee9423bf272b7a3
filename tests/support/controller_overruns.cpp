#include "support/controller_overruns.h"

#include <gtest/gtest.h>

namespace lumo::test {

void expectNoOverruns(const std::vector<sim::Overrun>& overruns, const std::string& who) {
    for (const sim::Overrun& overrun : overruns) {
        ADD_FAILURE() << who << " received a frame longer than its receive buffer: "
                      << sim::describe(overrun);
    }
}

}  // namespace lumo::test
