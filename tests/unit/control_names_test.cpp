// The names screen readers say for the window's controls, from the template
// data both hosts build from.
#include <gtest/gtest.h>

#include "app/control_ids.h"
#include "app/control_names.h"
#include "app/dialog_templates.h"

namespace lumo {
namespace {

using namespace main_ids;

// Windows' screen readers name an edit box or a list by the static text
// right before it in the template; a hidden one only repeats what a person
// sees: the caption of the group box the control stands in.
TEST(ControlNames, EachEditAndListHasItsLabelRightBeforeIt) {
    for (const DialogTemplate* dialog : {&mainDialogTemplate(), &aboutDialogTemplate()}) {
        for (const ControlTemplate& c : dialog->controls) {
            if (c.kind != ControlKind::Edit && c.kind != ControlKind::DropDownList) {
                continue;
            }
            SCOPED_TRACE(c.id);
            const ControlTemplate* label = labelOf(*dialog, c.id);
            ASSERT_NE(label, nullptr);
            EXPECT_FALSE(label->caption.empty());
            if (label->has(style::kHidden)) {
                const ControlTemplate* box = groupBoxOf(*dialog, c.id);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(label->caption, box->caption);
            }
        }
    }
}

TEST(ControlNames, AreTheWordsBesideEachControl) {
    const std::pair<int, const char*> names[] = {
        {kSpeedEdit, "Speed limit"},
        {kSpeedSpin, "Speed limit"},
        {kUpdateList, "Update.hex"},
        {kPortList, "Device Connection"},
        {kProgress, "Update.hex"},
        {kFob1First, "Key Fob #1: One Touch - Normal"},
        {kFob2First + 3, "Key Fob #2: Valet Mode - disable roof operation"},
        {kRemoteFirst + 1, "Remote Roof Open (Unlock): 2 Clicks"},
        {kRemoteFirst + 5, "Remote Roof Close (Lock): 3 Clicks"},
        // Named by their own text, which the window changes.
        {kConnect, ""},
        {kUnit, ""},
        {kConnectionStatus, ""},
        {kStatusLine, ""},
    };
    for (const auto& [id, name] : names) {
        EXPECT_EQ(accessibleName(mainDialogTemplate(), id), name) << id;
    }
}

// A static text the window writes is no label: a list after it is named by
// its group box.
TEST(ControlNames, AStatusBeforeAListIsNoLabel) {
    const DialogTemplate dialog{
        1,
        "",
        100,
        100,
        "",
        8,
        0,
        {{kNoControlId, ControlKind::GroupBox, 0, "Connection", {0, 0, 100, 50}},
         {7, ControlKind::StaticText, 0, "Not connected", {5, 10, 50, 8}},
         {8, ControlKind::DropDownList, 0, "", {5, 20, 50, 80}}}};
    EXPECT_EQ(labelOf(dialog, 8), nullptr);
    EXPECT_EQ(accessibleName(dialog, 8), "Connection");
}

}  // namespace
}  // namespace lumo
