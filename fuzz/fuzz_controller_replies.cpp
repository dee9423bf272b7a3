// Arbitrary replies from the controller to everything the tool asks in one
// visit: the probe, a settings write and its read-back, an upload.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumo::fuzz::FuzzRig rig;
    lumo::fuzz::ReplyTape tape(data, size);
    rig.script->responder = [&tape](const lumo::test::Bytes&) { return tape.next(); };
    lumo::fuzz::visitController(rig);
    return 0;
}
