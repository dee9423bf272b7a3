/*
 * Lays out rows in columns: widen() keeps the widest cell seen in each column, and print() pads to
 * those widths. Each row printed must have been passed to widen() first, since print() indexes
 * m_widths by the row's own cells.
 */
#include "cli/text_table.h"

#include <algorithm>

#include "cli/printable_text.h"

namespace lumo::cli {

void TextTable::widen(const TableRow& row) {
    m_widths.resize(std::max(m_widths.size(), row.size()), 0);
    for (std::size_t i = 0; i < row.size(); ++i) {
        m_widths[i] = std::max(m_widths[i], displayColumns(printable(row[i])));
    }
}

void TextTable::print(const TableRow& row, std::ostream& out) const {
    // Found from the back, so empty cells at the end are dropped while those between others still
    // get their blanks.
    const auto last = std::find_if(row.rbegin(), row.rend(),
                                   [](const std::string& cell) { return !cell.empty(); });
    const auto cells = static_cast<std::size_t>(row.rend() - last);
    std::string line;
    for (std::size_t i = 0; i < cells; ++i) {
        const std::string cell = printable(row[i]);
        line += cell;
        if (i + 1 < cells) {
            // Width 8 and a cell of 5 columns give 8 - 5 + 2 = 5 blanks; the unsigned subtraction
            // relies on no cell being wider than its column.
            line += std::string(m_widths[i] - displayColumns(cell) + 2, ' ');
        }
    }
    out << line << '\n';
}

void TextTable::printAll(const TableRow& heads, const std::vector<TableRow>& rows,
                         std::ostream& out) {
    TextTable table(heads);
    for (const TableRow& row : rows) {
        table.widen(row);
    }
    table.print(heads, out);
    for (const TableRow& row : rows) {
        table.print(row, out);
    }
}

}  // namespace lumo::cli
