// A real pseudo-terminal: the tool opens its slave side as a serial port, the
// test plays the controller on the master side.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace lumo::test {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return m_master >= 0; }
    // The slave's name under /dev, e.g. "pts/3".
    const std::string& slaveName() const { return m_slave_name; }

    bool write(const std::vector<std::uint8_t>& bytes);
    // Reads until `count` bytes came or the time is up; returns what came.
    std::vector<std::uint8_t> read(std::size_t count, std::chrono::milliseconds within);
    void closeMaster();

private:
    int m_master = -1;
    std::string m_slave_name;
};

}  // namespace lumo::test
