/*
 * Finds the known word nearest to a typed one by filling an edit-distance table for each candidate
 * and keeping the lowest count within a fixed limit.
 */
#include "platform/nearest_word.h"

#include <algorithm>

namespace lumo {
namespace {

constexpr std::size_t kMostEdits = 2;

// Edits from one word to the other, a swap of two neighbours counted as one.
std::size_t editsBetween(const std::string& a, const std::string& b) {
    // d[i][j] is the fewest edits between the first i bytes of a and the first j of b; row and
    // column 0 stand for the empty prefix.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Swapped neighbours cost 1 on top of the prefixes before both, so "no" to "on" is 1
            // instead of 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

std::string nearestWord(const std::string& typed, const std::vector<std::string>& words) {
    std::string nearest;
    std::size_t fewest = kMostEdits + 1;
    for (const std::string& word : words) {
        // Strictly fewer: among equally near words the first listed wins, and 3 edits never
        // qualify.
        if (const std::size_t edits = editsBetween(typed, word); edits < fewest) {
            fewest = edits;
            nearest = word;
        }
    }
    return nearest;
}

}  // namespace lumo
