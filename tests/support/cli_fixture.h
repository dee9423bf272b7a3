// lumo-cli run as a program against the simulated controller on a
// pseudo-terminal; "PORT" in the arguments stands for the controller's port.
// Each test keeps the history of the uploads it starts in a state folder of
// its own, never in the user's. A test that fails shows what each simulated
// controller it started received and answered, and when.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "sim/pty_server.h"
#include "support/child_process.h"
#include "support/controller_log.h"
#include "support/temp_folder.h"

namespace lumo::test {

using Block = std::array<std::uint8_t, 12>;
const Block kInitial{5, 2, 3, 0x21, 25, 0x11, 0x22, 0, 0, 0, 0, 0x33};
// A customer's settings on a controller of version 3, and what they become
// when kept across an update to sample_v5.hex: the customer's fobs, remote
// clicks and speed limit in the new file's block, whose version and
// reserved bytes belong to the new firmware.
const Block kCustomer{3, 4, 1, 0x14, 12, 1, 2, 3, 4, 5, 6, 7};
const Block kCustomerKept{5, 4, 1, 0x14, 12, 0x11, 0x22, 0, 0, 0, 0, 0x33};

class CliTest : public ::testing::Test {
protected:
    void start(const sim::ControllerOptions& options = {}, sim::ServeOptions serve = {}) {
        serve.log_path =
            (state.path() / ("controller-" + std::to_string(++started) + ".log")).string();
        sim = std::make_unique<sim::SimulatedController>(options, serve);
        ASSERT_TRUE(sim->ok()) << sim->error();
    }

    void TearDown() override {
        if (!HasFailure()) {
            return;
        }
        sim.reset();  // its log complete
        for (int i = 1; i <= started; ++i) {
            printControllerLog(state.path() / ("controller-" + std::to_string(i) + ".log"),
                               "Simulated controller " + std::to_string(i));
        }
    }

    RunResult cli(std::vector<std::string> args, const SpawnOptions& options = {}) {
        for (auto& a : args) {
            if (a == "PORT") {
                a = sim->slaveName();
            }
        }
        return runProgram(LUMO_CLI_PATH, args, own(options));
    }

    // The options with this test's state folder as XDG_STATE_HOME, under any
    // environment the options give.
    SpawnOptions own(SpawnOptions options = {}) const {
        options.environment.insert(options.environment.begin(),
                                   "XDG_STATE_HOME=" + state.path().string());
        return options;
    }
    std::filesystem::path historyFile() const {
        return state.path() / "lumo-config" / "history.jsonl";
    }

    Block settings() {
        return sim->withModel([](auto& m) { return m.settings(); });
    }
    unsigned packets() {
        return sim->withModel([](auto& m) { return m.packetsReceived(); });
    }

    TempFolder state;  // made before the controllers, whose logs it holds
    std::unique_ptr<sim::SimulatedController> sim;
    int started = 0;
};

}  // namespace lumo::test
