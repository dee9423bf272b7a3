/*
 * Edits single settings bytes in memory, leaving one option set in the chosen remote group.
 */
#include "settings/selection.h"

namespace lumo {
namespace {

constexpr std::uint8_t kOpenGroup = 0x07;
constexpr std::uint8_t kCloseGroup = 0x38;

}  // namespace

std::uint8_t selectRemote(std::uint8_t remote, RemoteOption option) {
    const auto bit = static_cast<std::uint8_t>(option);
    const std::uint8_t group = (bit & kOpenGroup) != 0 ? kOpenGroup : kCloseGroup;
    // OpenTwoClicks (0x02) gives group 0x07 and others 0x05, so a remote byte of 0x21 becomes
    // 0x22.
    const auto others = static_cast<std::uint8_t>(group & ~bit);
    return static_cast<std::uint8_t>((remote & ~others) | bit);
}

void selectFobMode(SettingsBlock& block, Fob fob, FobMode mode) {
    (fob == Fob::First ? block.fob1 : block.fob2) = static_cast<std::uint8_t>(mode);
}

}  // namespace lumo
