/*
 * Converts between dialog text and signed numbers, where 0 stands for both a real zero and
 * unreadable text.
 */
#include "app/dialog_int.h"

#include <climits>

namespace lumo {

int readDialogInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) {
        ++i;
    }
    long long value = 0;
    bool any_digit = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        any_digit = true;
        // Stops before value can overflow. One above INT_MAX must still pass, since "-2147483648"
        // is valid; without the sign the last check turns it into 0.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            return 0;
        }
    }
    if (!any_digit) {
        return 0;
    }
    value = negative ? -value : value;
    return value < INT_MIN || value > INT_MAX ? 0 : static_cast<int>(value);
}

std::string dialogIntText(long long value) {
    return std::to_string(value);
}

}  // namespace lumo
