// Where the tool keeps its history of firmware uploads: one line a record,
// appended whole, so that two programs appending at once never mix their
// lines.
#pragma once

#include <string>

namespace lumo {

class HistoryStore {
public:
    virtual ~HistoryStore() = default;

    // Appends the line, its line end included, in one piece; false with the
    // reason (the place and the system's word) in `error`.
    virtual bool append(const std::string& line, std::string& error) = 0;

    // Where the history is, as a person finds it: the file's whole path;
    // empty where it has no place.
    virtual std::string place() const = 0;
};

}  // namespace lumo
