// The Demo: the simulated controller played inside the page, behind a
// serial line of its own. Bytes written reach the controller's model at
// once, or paced at 19200 baud 8N1 as lumo-sim paces them; each reply comes
// back after the time the model says, and waits for the tool to read it.
// The model lives as long as the page, so a restart and a reconnection meet
// the same memory.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/serial_line.h"
#include "sim/controller_model.h"

namespace lumo {

class DemoController {
public:
    DemoController(const sim::ControllerOptions& options, bool paced);

    sim::ControllerModel& model() { return m_model; }
    // A line to the controller; only one may be open at a time.
    std::unique_ptr<SerialLine> makeLine();

    // The line's side.
    bool takeLine();
    void giveBackLine();
    void send(const std::uint8_t* bytes, std::size_t count);
    // When the `count`-th byte not yet read arrives; negative when the
    // controller has not sent that many.
    double arrivalOf(std::size_t count) const;
    std::size_t arrived() const;
    std::size_t take(std::uint8_t* into, std::size_t count);
    void dropArrived();

private:
    struct Byte {
        double at;  // page time in ms when the tool can read it
        std::uint8_t value;
    };
    double lineMs(std::size_t bytes) const;

    sim::ControllerModel m_model;
    bool m_paced;
    bool m_line_taken = false;
    double m_start;
    double m_line_free = 0;   // paced input done by then
    double m_busy_until = 0;  // the controller's last reply out by then
    std::deque<Byte> m_incoming;
};

}  // namespace lumo
