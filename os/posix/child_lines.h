// What child programs write on their pipes (see child_program.h), taken a
// line at a time from all of them at once, so that none of them waits on a
// full pipe while another is read.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "os/posix/child_program.h"

namespace lumo {

enum class ChildStream { Output, Error, Result };

// A line a child wrote, without its end: the child's place in the list,
// the stream, the text.
using ChildLine = std::function<void(std::size_t child, ChildStream stream, const std::string&)>;

// Reads the children's pipes until each has closed them, closing each at its
// end (a last line left unended comes too). `after_reading` runs after each
// wake, with every line read so far given. Where the pipes cannot be polled
// any more, closes them all, so that no child waits on a full one (each
// still ends its work as it would), and returns.
void followChildLines(const std::vector<ChildProgram*>& children, const ChildLine& line,
                      const std::function<void()>& after_reading);

}  // namespace lumo
