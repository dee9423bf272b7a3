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

    // Makes a line ready to be appended from a signal handler, where a
    // program ended at once can open and check nothing: the store checked
    // and opened now, the line kept. A store that cannot does nothing.
    virtual void prepareLine(const std::string& line) { (void)line; }
    // The line made ready is not wanted: the work it tells ended otherwise.
    virtual void dropPreparedLine() {}
};

}  // namespace lumo
