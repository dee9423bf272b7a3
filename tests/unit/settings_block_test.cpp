/*
 * Compares the speed conversions with fixed tables, so a changed factor or rounding shows up as a
 * wrong entry, and then checks that a selection in the settings block alters nothing but the bits
 * or the field it is meant for. The tables are indexed by the speed being converted and must reach
 * as far as the range constants. The selection half works on plain values, with no device or
 * window.
 */
#include <gtest/gtest.h>

#include <array>

#include "settings/selection.h"
#include "settings/speed_units.h"

namespace lumo {
namespace {

// trunc(x * factor + 0.5) in IEEE double precision, worked out independently.
constexpr std::array<int, 31> kKmhForMph = {0,  2,  3,  5,  6,  8,  10, 11, 13, 14, 16,
                                            18, 19, 21, 23, 24, 26, 27, 29, 31, 32, 34,
                                            35, 37, 39, 40, 42, 43, 45, 47, 48};
// Rounding folds neighbours together, 1 and 2 km/h both giving 1 mph, so km/h is not kept by a
// round trip: 4 km/h becomes 2 mph, which is 3 km/h.
constexpr std::array<int, 49> kMphForKmh = {0,  1,  1,  2,  2,  3,  4,  4,  5,  6,  6,  7,  7,
                                            8,  9,  9,  10, 11, 11, 12, 12, 13, 14, 14, 15, 16,
                                            16, 17, 17, 18, 19, 19, 20, 21, 21, 22, 22, 23, 24,
                                            24, 25, 25, 26, 27, 27, 28, 29, 29, 30};

TEST(SpeedUnits, MphToKmhOverTheWholeRange) {
    for (int mph = 0; mph <= kMaxSpeedMph; ++mph) {
        EXPECT_EQ(mphToKmh(static_cast<std::uint8_t>(mph)),
                  kKmhForMph[static_cast<std::size_t>(mph)])
            << mph << " mph";
    }
    EXPECT_EQ(mphToKmh(40), 64);  // a limit above the range read from a controller
    // 410 does not fit in a byte, so the result needs a wider type than the argument.
    EXPECT_EQ(mphToKmh(255), 410);
}

TEST(SpeedUnits, KmhToMphOverTheWholeRange) {
    for (int kmh = 0; kmh <= kMaxSpeedKmh; ++kmh) {
        EXPECT_EQ(kmhToMph(kmh), kMphForKmh[static_cast<std::size_t>(kmh)]) << kmh << " km/h";
    }
}

TEST(SpeedUnits, EveryMphValueSurvivesAJourneyThroughKmh) {
    for (int mph = 0; mph <= kMaxSpeedMph; ++mph) {
        EXPECT_EQ(kmhToMph(mphToKmh(static_cast<std::uint8_t>(mph))), mph);
    }
}

TEST(Selection, RemoteOptionClearsOnlyItsOwnGroup) {
    struct Case {
        std::uint8_t before;
        RemoteOption option;
        std::uint8_t after;
    };
    // Bits 0 to 2 are the open group and bits 3 to 5 the close group, one bit per choice; bits 6
    // and 7 must survive. 0xCA with CloseThreeClicks drops bit 3, sets bit 5 and gives 0xE2.
    const Case cases[] = {
        {0xC9, RemoteOption::OpenTwoClicks, 0xCA},   {0xCA, RemoteOption::CloseThreeClicks, 0xE2},
        {0x03, RemoteOption::OpenThreeClicks, 0x04}, {0x09, RemoteOption::OpenThreeClicks, 0x0C},
        {0xFF, RemoteOption::OpenDisable, 0xF9},     {0xFF, RemoteOption::OpenTwoClicks, 0xFA},
        {0xFF, RemoteOption::OpenThreeClicks, 0xFC}, {0xFF, RemoteOption::CloseDisable, 0xCF},
        {0xFF, RemoteOption::CloseTwoClicks, 0xD7},  {0xFF, RemoteOption::CloseThreeClicks, 0xE7},
        {0x00, RemoteOption::OpenDisable, 0x01},     {0x00, RemoteOption::CloseDisable, 0x08},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(selectRemote(c.before, c.option), c.after)
            << std::hex << int{c.before} << " option " << int(c.option);
    }
}

TEST(Selection, FobModeChangesOnlyItsFob) {
    SettingsBlock block{7, 5, 0, 0x21, 25, {1, 2, 3, 4, 5, 6, 7}};
    selectFobMode(block, Fob::Second, FobMode::ValetMode);
    EXPECT_EQ(block.fob2, 4);
    EXPECT_EQ(block.fob1, 5);  // a mode the panel does not know stays as read
    selectFobMode(block, Fob::First, FobMode::OneTouchNormal);
    EXPECT_EQ(block.fob1, 1);
    EXPECT_EQ(block.version, 7);
    EXPECT_EQ(block.remote, 0x21);
    EXPECT_EQ(block.speed_limit, 25);
    EXPECT_EQ(block.reserved, (std::array<std::uint8_t, 7>{1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
}  // namespace lumo
