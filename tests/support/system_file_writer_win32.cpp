/*
 * One Win32FileWriter, made at the first call, serves every caller.
 */
#include "os/win32/win32_file_writer.h"
#include "support/system_file_writer.h"

namespace lumo::test {

FileWriter& systemFileWriter() {
    static Win32FileWriter writer;
    return writer;
}

}  // namespace lumo::test
