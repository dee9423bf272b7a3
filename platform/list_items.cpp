/*
 * Inserts, updates and finds list items by index, with one case folding behind both sorting and
 * searching. An index from add holds only until a later add lands at or before it.
 */
#include "platform/list_items.h"

#include <algorithm>
#include <cctype>

namespace lumo {
namespace {

// The cast keeps bytes above 0x7F from reaching tolower as negative values, which is undefined.
char folded(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

bool ListItems::lessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return folded(x) < folded(y); });
}

bool ListItems::equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return folded(x) == folded(y);
           });
}

int ListItems::add(std::string_view text) {
    auto at = m_items.end();
    if (m_sorted) {
        // An equal text lands after those already there: "com3" added to COM1, COM3, COM4 answers
        // 2.
        at = std::upper_bound(
            m_items.begin(), m_items.end(), text,
            [](std::string_view t, const Item& item) { return lessIgnoringCase(t, item.text); });
    }
    at = m_items.insert(at, Item{std::string(text), 0, {}});
    return static_cast<int>(at - m_items.begin());
}

void ListItems::setData(int index, std::intptr_t data) {
    // An index out of range is ignored.
    if (valid(index)) {
        m_items[static_cast<std::size_t>(index)].data = data;
    }
}

void ListItems::setField(int index, std::string_view field) {
    if (valid(index)) {
        m_items[static_cast<std::size_t>(index)].field = std::string(field);
    }
}

int ListItems::findExact(int start, std::string_view text) const {
    const int n = count();
    if (n == 0) {
        return -1;
    }
    // With three items, start 2 gives 3, which the modulo wraps to 0, so item 2 is tried last;
    // start -1 begins at 0.
    const int first = valid(start) ? start + 1 : 0;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        if (equalIgnoringCase(m_items[static_cast<std::size_t>(i)].text, text)) {
            return i;
        }
    }
    return -1;
}

}  // namespace lumo
