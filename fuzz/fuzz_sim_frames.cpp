// Arbitrary bytes received by the simulated controller, in two pieces so a
// frame may be cut anywhere, the second piece a moment later.
#include <cstddef>
#include <cstdint>

#include "sim/controller_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumo::sim::ControllerModel model{lumo::sim::ControllerOptions{}};
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    model.receive(data, cut, 0);
    model.receive(data + cut, size - cut, 200);
    return 0;
}
