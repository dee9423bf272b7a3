/*
 * Makes a folder named after the process id and a counter, so test programs running side by side
 * and several folders in one test stay apart.
 */
#include "support/temp_folder.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

namespace lumo::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    static std::atomic<int> next{0};
    m_path = fs::temp_directory_path() /
             ("lumo-test-" + std::to_string(::getpid()) + "-" + std::to_string(next++));
    // An ended process may have had the same id and left its folder behind.
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code form does not throw on a failed removal, which in a destructor would end the
    // program.
    fs::remove_all(m_path, ignored);
}

fs::path TempFolder::write(const std::string& name, std::string_view bytes) const {
    const fs::path file = m_path / name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

}  // namespace lumo::test
