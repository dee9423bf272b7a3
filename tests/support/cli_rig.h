// lumo-cli's commands run in the test's process on a scripted line with the
// simulated controller's model behind it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "fakes/recording_history.h"
#include "support/controller_overruns.h"
#include "support/window_fixture.h"

namespace lumo::test {

struct CliRig {
    CliRig() { device.script->responder = answerFromModel(model, *device.script, device.clock); }
    // A frame that ran past the controller's receive buffer fails the test.
    ~CliRig() { expectNoOverruns(model.overruns(), "The simulated controller"); }
    CliRig(const CliRig&) = delete;
    CliRig& operator=(const CliRig&) = delete;

    // Every write fails from the first after the command with this code.
    void failWritesAfter(std::uint8_t code) {
        LineScript& line = *device.script;
        line.responder = afterCommand(
            code, [&line] { line.fail_write = true; }, line.responder);
    }

    int run(const std::vector<std::string>& args) { return cli::runCli(args, context); }

    DeviceRig device;
    sim::ControllerModel model{{}};
    FixedPortList ports;
    std::ostringstream out;
    std::ostringstream err;
    RecordingHistory history;  // kept where a test sets context.history to it
    cli::CliContext context{device.context, ports, PortNaming::deviceNames(), out, err, false,
                            nullptr,        {}};
};

}  // namespace lumo::test
