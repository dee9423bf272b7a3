// Where the customer's choices (fobs, remote clicks, speed limit) wait while
// an update runs: kept before the erase, dropped once they are back in the
// controller, so that a run that ended half-way (a signal, a lost line, the
// controller gone) leaves them for the same upload run again to find.
#pragma once

#include <optional>
#include <string>

namespace lumo {

class KeptChoicesStore {
public:
    virtual ~KeptChoicesStore() = default;

    // The text kept under `key`, if any.
    virtual std::optional<std::string> find(const std::string& key) = 0;
    // Keeps `text` under `key`, whole and on the disk, in place of what was
    // kept there; false with the reason (the place and the system's word) in
    // `error`.
    virtual bool keep(const std::string& key, const std::string& text, std::string& error) = 0;
    // What is kept under `key` is no longer wanted.
    virtual void drop(const std::string& key) = 0;
    // Where a person finds what is kept under `key`: a file's whole path.
    virtual std::string place(const std::string& key) const = 0;
};

}  // namespace lumo
