/*
 * One PosixFileWriter, made at the first call, serves every caller.
 */
#include "os/posix/posix_file_writer.h"
#include "support/system_file_writer.h"

namespace lumo::test {

FileWriter& systemFileWriter() {
    static PosixFileWriter writer;
    return writer;
}

}  // namespace lumo::test
