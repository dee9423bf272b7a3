// The tables lumo-cli prints (the history, the ends of uploads and checks
// on several ports): columns two blanks apart, each as wide as its widest
// cell as a terminal shows it, so that names of any script line up.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace lumo::cli {

using TableRow = std::vector<std::string>;

class TextTable {
public:
    explicit TextTable(const TableRow& heads) { widen(heads); }

    // The columns widened to hold the row; rows may be widened for one at a
    // time, before any is printed, without holding them all.
    void widen(const TableRow& row);

    // One row, every cell shown printable(); its line ends after the last
    // cell with text.
    void print(const TableRow& row, std::ostream& out) const;

    // The heads, then the rows.
    static void printAll(const TableRow& heads, const std::vector<TableRow>& rows,
                         std::ostream& out);

private:
    std::vector<std::size_t> m_widths;
};

}  // namespace lumo::cli
