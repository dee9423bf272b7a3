// What a simulated controller received and answered, and when, shown on the
// error stream for a test that failed.
#pragma once

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace lumo::test {

inline void printControllerLog(const std::filesystem::path& log_path, const std::string& title) {
    std::ifstream log(log_path);
    std::cerr << title << " (seconds since it started):\n";
    if (log.peek() != std::ifstream::traits_type::eof()) {
        std::cerr << log.rdbuf();  // an empty one would stop the error stream
    } else {
        std::cerr << "    received nothing\n";
    }
}

}  // namespace lumo::test
