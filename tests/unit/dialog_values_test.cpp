// Small value rules the window relies on: port ids from list texts, dialog
// numbers, sorted list items, and the dialog templates.
#include <gtest/gtest.h>

#include "app/control_ids.h"
#include "app/dialog_int.h"
#include "app/dialog_templates.h"
#include "platform/list_items.h"
#include "platform/port_id.h"

namespace lumo {
namespace {

// Checks the plain value rules under the window, without a window: turning list texts into port
// ids, reading and writing dialog numbers, ordering and searching list items, and converting
// dialog units to pixels. Most tests are tables of input and expected result, with the odd inputs
// next to the usual ones. The templates are checked as data, since their order of controls carries
// meaning.
TEST(PortIdFromListText, ComNumbersComeFromTheTextAfterThreeCharacters) {
    struct Case {
        const char* text;
        const char* path;
        const char* shown;
    };
    // The first three characters are skipped whatever they are, and the rest is read as a number
    // up to the first character that does not fit. So None leaves "e" and gives 0, COM12abc gives
    // 12, and a blank before the 7 is passed over. A number too large for an int stops at
    // 2147483647.
    const Case cases[] = {
        {"COM3", "\\\\.\\COM3", "COM3"},
        {"COM10", "\\\\.\\COM10", "COM10"},
        {"None", "\\\\.\\COM0", "COM0"},
        {"COM", "\\\\.\\COM0", "COM0"},
        {"", "\\\\.\\COM0", "COM0"},
        {"COM 7", "\\\\.\\COM7", "COM7"},
        {"COM-2", "\\\\.\\COM-2", "COM-2"},
        {"COM12abc", "\\\\.\\COM12", "COM12"},
        {"COMx1", "\\\\.\\COM0", "COM0"},
        {"com4", "\\\\.\\COM4", "COM4"},
        {"COM99999999999", "\\\\.\\COM2147483647", "COM2147483647"},
    };
    for (const auto& c : cases) {
        const PortId id = PortNaming::comNumbers().portFor(c.text);
        EXPECT_EQ(id.devicePath(), c.path) << c.text;
        EXPECT_EQ(id.displayName(), c.shown) << c.text;
    }
}

TEST(PortIdFromListText, DeviceNamesLiveUnderDevAndNamedPortsComeFirst) {
    PortNaming naming = PortNaming::deviceNames();
    naming.addNamedPort("Demo controller", "/dev/pts/9");
    struct Case {
        const char* text;
        const char* path;
        const char* shown;
    };
    // An absolute path is taken as it stands; other texts go under /dev unless they match a named
    // port.
    const Case cases[] = {
        {"pts/3", "/dev/pts/3", "pts/3"},
        {"/tmp/ttyV0", "/tmp/ttyV0", "/tmp/ttyV0"},
        {"Demo controller", "/dev/pts/9", "Demo controller"},
    };
    for (const auto& c : cases) {
        const PortId id = naming.portFor(c.text);
        EXPECT_EQ(id.devicePath(), c.path) << c.text;
        EXPECT_EQ(id.displayName(), c.shown) << c.text;
    }
    // On the command line a leading /dev/ is removed, so both spellings give the same id. A path
    // starting with ./ or ../ is kept unchanged as path and name, not placed under /dev.
    EXPECT_EQ(naming.portForCommandLine("/dev/ttyUSB0"), PortId::deviceName("ttyUSB0"));
    EXPECT_EQ(naming.portForCommandLine("pts/3"), PortId::deviceName("pts/3"));
    for (const char* relative : {"./sim1", "../lab/sim1"}) {
        EXPECT_EQ(naming.portForCommandLine(relative), PortId::named(relative, relative));
    }
    EXPECT_EQ(PortNaming::comNumbers().portForCommandLine("COM4"), PortId::comNumber(4));
}

TEST(DialogInt, ReadsAsGetDlgItemIntDoes) {
    // Leading blanks and a minus are accepted, a plus is not, and reading stops at the first other
    // character. A value outside the int range gives 0, unlike the port number above, which stops
    // at the maximum: 2147483647 is read, 2147483648 gives 0.
    const std::pair<const char*, int> cases[] = {
        {"25", 25},
        {"", 0},
        {"x", 0},
        {"-1", -1},
        {"  7", 7},
        {"12ab", 12},
        {"-", 0},
        {"+5", 0},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483648", -2147483647 - 1},
        {"99999999999", 0},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(readDialogInt(text), value) << text;
    }
    EXPECT_EQ(dialogIntText(-1), "-1");
    EXPECT_EQ(dialogIntText(2147483648LL), "2147483648");
}

// add returns the index where the item landed, and an insertion moves later items along with their
// data: A.hex goes in at 0, so b.hex moves to 1 and still has data 0. Only whole texts match in a
// search, so COM finds neither COM10 nor COM3.
TEST(ListItems, SortedListsIgnoreCaseAndKeepItemData) {
    ListItems items(true);
    EXPECT_EQ(items.add("b.hex"), 0);
    items.setData(0, 0);
    EXPECT_EQ(items.add("A.hex"), 0);
    items.setData(0, 1);
    EXPECT_EQ(items.add("c.HEX"), 2);
    EXPECT_EQ(items.add("COM10"), 3);
    EXPECT_EQ(items.add("COM3"), 4);
    EXPECT_EQ(items.at(1).text, "b.hex");
    EXPECT_EQ(items.at(1).data, 0);
    EXPECT_EQ(items.at(0).data, 1);
    EXPECT_EQ(items.findExact(0, "com3"), 4);
    EXPECT_EQ(items.findExact(0, "a.HEX"), 0) << "item 0 is searched last";
    EXPECT_EQ(items.findExact(0, "COM"), -1);

    ListItems unsorted(false);
    unsorted.add("z");
    EXPECT_EQ(unsorted.add("a"), 1);
}

// The search begins at the item after the start and comes to the start last. From 0, x therefore
// finds X at 1; from 1 it passes y and wraps round to 0; a start of -1 begins at item 0.
TEST(ListItems, FindExactWrapsRoundFromAfterTheStart) {
    ListItems items(false);
    items.add("x");
    items.add("X");
    items.add("y");
    EXPECT_EQ(items.findExact(0, "x"), 1);
    EXPECT_EQ(items.findExact(1, "x"), 0);
    EXPECT_EQ(items.findExact(-1, "x"), 0);
}

TEST(DialogTemplates, MainWindowHasEveryControlInTabOrder) {
    const DialogTemplate& main = mainDialogTemplate();
    EXPECT_EQ(main.caption, "Lumo Config Ver 1.2");
    EXPECT_EQ(main.width, 451);
    EXPECT_EQ(main.height, 291);
    std::vector<int> ids;
    for (const auto& c : main.controls) {
        if (c.id != kNoControlId) {
            ids.push_back(c.id);
        }
    }
    // The order of the controls is the tab order, so this compares the sequence and not just the
    // set of ids. It matters for the spin control too: an automatic buddy is the control right
    // before it, here 1002 before 1003.
    EXPECT_EQ(ids, (std::vector<int>{1000, 1001, 1002, 1003, 1005, 1006, 1007, 1008, 1009,
                                     1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018,
                                     1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026}));
    const ControlTemplate* spin = main.control(1003);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->kind, ControlKind::UpDown);
    EXPECT_TRUE(spin->has(style::kAutoBuddy | style::kAtBuddyRight | style::kArrowKeys));
    EXPECT_FALSE(spin->has(style::kSetBuddyInt)) << "the logic writes the number itself";
    EXPECT_TRUE(main.has(dialog_style::kCentered | dialog_style::kModalFrame |
                         dialog_style::kSystemMenu | dialog_style::kMinimizeBox));
    EXPECT_FALSE(aboutDialogTemplate().has(dialog_style::kMinimizeBox));
    EXPECT_TRUE(main.control(1026)->has(style::kSorted));
    EXPECT_TRUE(main.control(1017)->has(style::kHidden));
    EXPECT_EQ(aboutDialogTemplate().caption, "About Lumo_config");
}

TEST(DialogUnits, ConvertAsWindowsDoes) {
    // Tahoma 8 pt at 96 dpi: the 52 letters are 300 pixels wide, 13 high.
    const DialogBaseUnits base{averageCharWidth(300), 13};
    EXPECT_EQ(base.x, 6);
    EXPECT_EQ(dialogUnitsToPixelsX(451, base), 677);  // 676.5 rounds up
    EXPECT_EQ(dialogUnitsToPixelsY(291, base), 473);  // 472.875
    EXPECT_EQ(dialogUnitsToPixelsY(4, base), 7);      // 6.5
    EXPECT_EQ(dialogUnitsToPixelsX(-3, base), -5);    // -4.5 rounds away from zero
    EXPECT_EQ(averageCharWidth(311), 6);              // 311 / 26 = 11, then 6
}

}  // namespace
}  // namespace lumo
