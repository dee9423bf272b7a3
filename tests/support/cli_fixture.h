// lumo-cli run as a program against the simulated controller on a
// pseudo-terminal; "PORT" in the arguments stands for the controller's port.
// Each test keeps the history of the uploads it starts in a state folder of
// its own, never in the user's. A test that fails shows what each simulated
// controller it started received and answered, and when. A frame longer
// than a controller's receive buffer fails the test, named.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "sim/pty_server.h"
#include "support/child_process.h"
#include "support/controller_log.h"
#include "support/controller_overruns.h"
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
        if (sim) {
            expectNoOverruns(*sim, sim_number);
        }
        sim = startController(options, serve);
        sim_number = started;
    }

    // One more controller beside `sim`, for a test on several ports at once.
    sim::SimulatedController& another(const sim::ControllerOptions& options = {}) {
        others.push_back(startController(options, {}));
        other_numbers.push_back(started);
        return *others.back();
    }

    void TearDown() override {
        if (sim) {
            expectNoOverruns(*sim, sim_number);
        }
        for (std::size_t i = 0; i < others.size(); ++i) {
            expectNoOverruns(*others[i], other_numbers[i]);
        }
        if (!HasFailure()) {
            return;
        }
        sim.reset();  // its log complete
        others.clear();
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
    std::vector<std::unique_ptr<sim::SimulatedController>> others;
    std::vector<int> other_numbers;  // as they were started
    int sim_number = 0;
    int started = 0;

private:
    std::unique_ptr<sim::SimulatedController> startController(const sim::ControllerOptions& options,
                                                              sim::ServeOptions serve) {
        serve.log_path =
            (state.path() / ("controller-" + std::to_string(++started) + ".log")).string();
        auto controller = std::make_unique<sim::SimulatedController>(options, serve);
        EXPECT_TRUE(controller->ok()) << controller->error();
        return controller;
    }

    static void expectNoOverruns(sim::SimulatedController& controller, int number) {
        test::expectNoOverruns(controller.withModel([](auto& m) { return m.overruns(); }),
                               "Simulated controller " + std::to_string(number));
    }
};

}  // namespace lumo::test
