/*
 * Moves bytes between a pseudo-terminal's master side and the controller model, on one thread that
 * the constructor starts once the log and the terminal are open. That thread waits for input,
 * hands each batch to the model and, for each exchange that comes back, waits out its delay, sends
 * the reply and logs it, in that order. The model is shared with callers of withModel and guarded
 * by a mutex; the atomic stop flag ends the loop. The descriptors are closed after the thread has
 * been joined.
 */
#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace lumo::sim {
namespace {

std::string hex(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    char pair[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// A controller answers whatever the computer beside it is doing. Where the
// system allows it (root, or the right to raise priorities), the thread
// that answers runs before ordinary work, so that a busy machine delays no
// reply as no controller would; elsewhere it runs as any thread. It spends
// its time waiting on the line, so it takes nothing from the others.
void answerBeforeOrdinaryWork() {
    sched_param priority{};
    priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
}

}  // namespace

SimulatedController::SimulatedController(const ControllerOptions& controller,
                                         const ServeOptions& serve_options)
    : m_serve(serve_options), m_model(controller) {
    if (!m_serve.log_path.empty()) {
        m_log.open(m_serve.log_path, std::ios::out | std::ios::trunc);
        if (!m_log) {
            m_error = "cannot write the log " + m_serve.log_path;
            return;
        }
    }
    if (!openTerminal()) {
        return;
    }
    // Started last: the thread uses the log and the master side, and an early return above leaves
    // it unstarted, which is what ok() reports.
    m_thread = std::thread([this] { serve(); });
}

SimulatedController::~SimulatedController() {
    // The thread polls and writes the master descriptor, so it has to be gone before that is
    // closed; a closed number could be given to another file.
    stop();
    if (m_slave >= 0) {
        ::close(m_slave);
    }
    if (m_master >= 0) {
        ::close(m_master);
    }
}

bool SimulatedController::openTerminal() {
    // Non-blocking, so that a full buffer makes send() retry and look at the stop flag instead of
    // hanging in write.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    const char* name = nullptr;
    if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0) {
        name = ::ptsname(m_master);
    }
    if (name != nullptr) {
        m_slave_path = name;
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    termios raw{};
    // A step that failed above leaves m_slave at -1, so this one test reports them all.
    if (m_slave < 0 || ::tcgetattr(m_slave, &raw) != 0) {
        m_error = "no pseudo-terminal available";
        return false;
    }
    // Raw until the tool sets its own line: nothing echoed or edited.
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slave, TCSANOW, &raw);
    return true;
}

std::string SimulatedController::slaveName() const {
    const std::string prefix = "/dev/";
    return m_slave_path.rfind(prefix, 0) == 0 ? m_slave_path.substr(prefix.size()) : m_slave_path;
}

void SimulatedController::stop() {
    // May be called again, as the destructor does after main: a joined thread is no longer
    // joinable.
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::uint64_t SimulatedController::elapsedMs() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - m_start)
                                          .count());
}

void SimulatedController::serve() {
    answerBeforeOrdinaryWork();
    std::uint8_t buffer[512];
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        // The 20 ms limit bounds how long an idle thread takes to notice the stop flag.
        if (::poll(&p, 1, 20) <= 0 || (p.revents & POLLIN) == 0) {
            continue;
        }
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            answer(buffer, static_cast<std::size_t>(n));
        }
    }
}

void SimulatedController::answer(const std::uint8_t* bytes, std::size_t count) {
    if (m_serve.pace) {
        // The bytes are all in once the line has carried them.
        const auto now = std::chrono::steady_clock::now();
        // Counts from now or from the end of the batch before, whichever is later; a 10-byte
        // header takes 10 x 520833 ns, about 5.2 ms.
        m_line_free = std::max(now, m_line_free) + kByteTime * static_cast<long>(count);
        std::this_thread::sleep_until(m_line_free);
    }
    std::vector<ControllerModel::Exchange> exchanges;
    {
        // Held for the model's work only, so withModel need not wait through the delays and the
        // writing below.
        std::lock_guard lock(m_model_mutex);
        exchanges = m_model.receive(bytes, count, elapsedMs());
    }
    for (const auto& exchange : exchanges) {
        if (exchange.response.delay_ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(exchange.response.delay_ms));
        }
        send(exchange.response.reply);
        log(exchange);
    }
}

void SimulatedController::send(const std::vector<std::uint8_t>& reply) {
    if (reply.empty()) {
        return;
    }
    if (m_serve.pace) {
        std::this_thread::sleep_for(kByteTime * static_cast<long>(reply.size()));
    }
    if (m_serve.latency_ms > 0) {
        // The adapter hands the reply on once its latency timer runs out.
        std::this_thread::sleep_for(std::chrono::milliseconds(m_serve.latency_ms));
    }
    std::size_t done = 0;
    // A write may take part of the reply, so the rest is offered again; a stop request or an error
    // other than EAGAIN and EINTR drops what is left.
    while (done < reply.size() && !m_stop) {
        const ssize_t n = ::write(m_master, reply.data() + done, reply.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // nobody reads yet
        } else if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

void SimulatedController::log(const ControllerModel::Exchange& exchange) {
    if (!m_log) {
        return;
    }
    const auto& frame = exchange.frame;
    char stamp[32];
    // Taken after the reply went out, so the time includes its delay and pacing; 1250 ms is
    // written as 1.250, padded to ten characters.
    std::snprintf(stamp, sizeof stamp, "%10.3f", static_cast<double>(elapsedMs()) / 1000.0);
    m_log << stamp << " rx " << hex(frame.header.data(), frame.header.size());
    if (!frame.data.empty()) {
        m_log << " +" << frame.data.size() << " " << hex(frame.data.data(), frame.data.size());
    }
    const auto& reply = exchange.response.reply;
    m_log << " tx " << (reply.empty() ? "none" : hex(reply.data(), reply.size()));
    m_log << (exchange.overran ? " overrun\n" : "\n");
    m_log.flush();
}

}  // namespace lumo::sim
