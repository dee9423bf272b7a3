// The items of a drop-down list and the rules a Windows combo box applies to
// them: sorted insertion ignoring letter case, item data and field text that
// stay with their item, and the whole-text search that wraps round. Hosts
// keep their lists' items here so every host sorts and searches alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

class ListItems {
public:
    struct Item {
        std::string text;
        std::intptr_t data = 0;
        std::string field;  // what the closed list shows of it; empty: its text

        const std::string& fieldText() const { return field.empty() ? text : field; }
    };

    explicit ListItems(bool sorted) : m_sorted(sorted) {}

    void clear() { m_items.clear(); }
    // Answers the index where the item landed.
    int add(std::string_view text);
    int count() const { return static_cast<int>(m_items.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }
    const Item& at(int index) const { return m_items[static_cast<std::size_t>(index)]; }
    // An item's data; -1 (CB_ERR) when there is no such item.
    std::intptr_t dataAt(int index) const { return valid(index) ? at(index).data : -1; }
    void setData(int index, std::intptr_t data);
    void setField(int index, std::string_view field);
    // Searches from the item after `start` to the end, then from the top to
    // `start`; -1 when no item's whole text equals `text`, ignoring case.
    int findExact(int start, std::string_view text) const;

    static bool lessIgnoringCase(std::string_view a, std::string_view b);
    static bool equalIgnoringCase(std::string_view a, std::string_view b);

private:
    bool m_sorted;
    std::vector<Item> m_items;
};

}  // namespace lumo
