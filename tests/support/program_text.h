// Update files made up for a test: a program of whole data records.
#pragma once

#include <string>

namespace lumo::test {

// `records` data records of 16 bytes each from 0x1000 on, the bytes of
// record r all r; a line each, with no settings block and no end record.
std::string programText(int records);

}  // namespace lumo::test
