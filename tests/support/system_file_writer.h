// The file writer of the system the tests run on, as the desktop program
// wires it: the window's tests save their backups through it.
#pragma once

#include "platform/file_writer.h"

namespace lumo::test {

FileWriter& systemFileWriter();

}  // namespace lumo::test
