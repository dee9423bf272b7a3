#include "update/input_file.h"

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

}  // namespace lumo
