#include "update/input_file.h"

#include <fstream>
#include <iterator>

namespace lumo {

std::string inputFileProblem(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        return "not found";
    }
    if (!fs::is_regular_file(status)) {
        return "not a regular file";
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        return "cannot be read";
    }
    if (size > max_bytes) {
        return "larger than " + std::to_string(max_bytes >> 20) + " MiB";
    }
    return {};
}

std::string readInputFile(const std::filesystem::path& path, std::uintmax_t max_bytes,
                          std::string& bytes) {
    if (std::string problem = inputFileProblem(path, max_bytes); !problem.empty()) {
        return problem;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "cannot be read";
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() > max_bytes) {
        bytes.clear();  // it grew since it was looked at
        const std::string problem = inputFileProblem(path, max_bytes);
        return problem.empty() ? "cannot be read" : problem;
    }
    return {};
}

}  // namespace lumo
