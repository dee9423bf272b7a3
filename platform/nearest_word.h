// The word a person most likely meant, for a word mistyped on the command
// line: "--jsno" meant "--json".
#pragma once

#include <string>
#include <vector>

namespace lumo {

// The one of `words` that `typed` is closest to, where two edits or fewer
// (a letter added, dropped, changed, or two swapped) make one from the
// other; empty when none is that close.
std::string nearestWord(const std::string& typed, const std::vector<std::string>& words);

}  // namespace lumo
