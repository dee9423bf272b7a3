// Serves the simulated controller on a pseudo-terminal: the tool opens the
// slave side as its serial port, the server answers on the master side from
// a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "sim/controller_model.h"

namespace lumo::sim {

struct ServeOptions {
    bool pace = false;     // bytes move no faster than a 19200 baud 8N1 line
    std::string log_path;  // one line per frame received and the reply sent
    // A USB adapter's latency timer: the adapter holds each reply this long
    // before the tool sees it.
    std::uint32_t latency_ms = 0;
};

class SimulatedController {
public:
    // Time one byte takes on the line: 10 bits at 19200 baud.
    static constexpr std::chrono::nanoseconds kByteTime{520833};

    SimulatedController(const ControllerOptions& controller,
                        const ServeOptions& serve_options = {});
    ~SimulatedController();
    SimulatedController(const SimulatedController&) = delete;
    SimulatedController& operator=(const SimulatedController&) = delete;

    // False when no pseudo-terminal could be had (or the log not opened).
    bool ok() const { return m_thread.joinable(); }
    const std::string& error() const { return m_error; }
    // "/dev/pts/N", and the same without "/dev/" (the port's name in a list,
    // as the tests and the benchmark give it).
    const std::string& slavePath() const { return m_slave_path; }
    std::string slaveName() const;

    // Runs `use` on the model while the server does not touch it.
    template <typename Use>
    auto withModel(Use use) {
        std::lock_guard lock(m_model_mutex);
        return use(m_model);
    }

    void stop();

private:
    bool openTerminal();
    void serve();
    void answer(const std::uint8_t* bytes, std::size_t count);
    void send(const std::vector<std::uint8_t>& reply);
    void log(const ControllerModel::Exchange& exchange);
    std::uint64_t elapsedMs() const;

    ServeOptions m_serve;
    ControllerModel m_model;
    std::mutex m_model_mutex;
    int m_master = -1;
    int m_slave = -1;  // kept open so the master never sees a hang-up
    std::string m_slave_path;
    std::string m_error;
    std::ofstream m_log;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_line_free = m_start;  // paced input done by then
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace lumo::sim
