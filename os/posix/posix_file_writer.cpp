/*
 * Passes each save straight through to a free function, whose answer and `error` text reach the
 * caller unchanged; no state is kept.
 */
#include "os/posix/posix_file_writer.h"

#include "os/posix/new_file.h"

namespace lumo {

bool PosixFileWriter::createNew(const std::string& path, const std::string& text,
                                std::string& error) {
    return createNewFile(path, text, error);
}

bool PosixFileWriter::replace(const std::string& path, const std::string& text,
                              std::string& error) {
    return replaceFile(path, text, error);
}

}  // namespace lumo
