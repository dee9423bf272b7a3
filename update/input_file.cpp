#include "update/input_file.h"

#include <cerrno>
#include <fstream>
#include <iterator>

namespace lumo {
namespace {

InputProblem problemOf(InputProblem::Kind kind) {
    InputProblem problem;
    problem.kind = kind;
    return problem;
}

// A file the system would not let us look at or open, with its reason
// where it gave one.
InputProblem cannotBeRead(const std::error_code& error) {
    InputProblem problem = problemOf(InputProblem::Kind::CannotBeRead);
    problem.error = error;
    return problem;
}

InputProblem largerThan(std::uintmax_t max_bytes) {
    InputProblem problem = problemOf(InputProblem::Kind::TooLarge);
    problem.limit = max_bytes;
    return problem;
}

}  // namespace

InputProblem inputFileProblem(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) {
        return problemOf(InputProblem::Kind::NotFound);
    }
    if (ec) {
        return cannotBeRead(ec);  // a folder on the way that may not be entered
    }
    if (!fs::is_regular_file(status)) {
        return problemOf(InputProblem::Kind::NotRegular);
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        return cannotBeRead(ec);
    }
    if (size > max_bytes) {
        return largerThan(max_bytes);
    }
    return {};
}

InputProblem readInputFile(const std::filesystem::path& path, std::uintmax_t max_bytes,
                           std::string& bytes) {
    if (const InputProblem problem = inputFileProblem(path, max_bytes)) {
        return problem;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);  // wide names on Windows, as a path holds them
    if (!in) {
        return cannotBeRead(std::error_code(errno, std::generic_category()));
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() > max_bytes) {
        bytes.clear();  // it grew since it was looked at
        return largerThan(max_bytes);
    }
    return {};
}

}  // namespace lumo
