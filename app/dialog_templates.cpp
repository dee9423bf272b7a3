/*
 * Holds the two dialogs as constant tables and the arithmetic and lookups that turn them into
 * windows. Positions and sizes stay in dialog units until dialogUnitsToPixelsX() and
 * dialogUnitsToPixelsY() scale them by the font's base units. The order of the controls carries
 * meaning: it is the tab order, it decides where the groups that nextGroupItem() walks begin and
 * end, and it ties labels and up-down controls to their neighbours.
 */
#include "app/dialog_templates.h"

#include "app/control_ids.h"
#include "app/resources.h"
#include "app/window_texts.h"
#include "platform/control_window.h"
#include "settings/settings_text.h"

namespace lumo {

using namespace style;
using K = ControlKind;

// The first match wins, so asking for kNoControlId, which many controls share, gives just the
// first of them. The pointer is valid as long as the template's control list is unchanged.
const ControlTemplate* DialogTemplate::control(int control_id) const {
    for (const auto& c : controls) {
        if (c.id == control_id) {
            return &c;
        }
    }
    return nullptr;
}

// Dividing by 26 gives twice the average width, and adding 1 before halving rounds it: 327 pixels
// give 12, then 13 / 2 = 6, while 338 give 13, then 14 / 2 = 7.
int averageCharWidth(int width_of_52_letters) {
    return (width_of_52_letters / 26 + 1) / 2;
}

namespace {

// Both dialogs are set in the system's dialog face at 8 points.
constexpr const char* kDialogFont = "MS Shell Dlg";
constexpr int kDialogPointSize = 8;

// Group box captions that also label the lists standing in them.
constexpr const char* kConnectionGroup = "Device Connection";
constexpr const char* kUpdateGroup = "Update.hex";

// MulDiv: the product over the divisor, rounded half away from zero.
int mulDiv(int number, int numerator, int denominator) {
    // The product is formed in 64 bits, as two large int factors could overflow. Division cuts
    // toward zero, so half the divisor is first added on the side of the sign: 7 * 6 / 4 is 10.5,
    // and (42 + 2) / 4 gives 11; -42 gives -11. The divisor must be positive.
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

}  // namespace

// With a base width of 6, 22 units are (132 + 2) / 4 = 33 pixels.
int dialogUnitsToPixelsX(int units, const DialogBaseUnits& base) {
    return mulDiv(units, base.x, 4);
}

// With a base height of 13, 14 units are (182 + 4) / 8 = 23 pixels.
int dialogUnitsToPixelsY(int units, const DialogBaseUnits& base) {
    return mulDiv(units, base.y, 8);
}

// Centring wins when a template sets both alignments; with neither, no alignment bit is set and
// the text stands at the left. The ellipsis bit is added in each case.
std::uint32_t staticStyleOf(const ControlTemplate& control) {
    const std::uint32_t ellipsis = control.has(kEndEllipsis) ? static_style::kEndEllipsis : 0;
    if (control.has(kAlignCenter)) {
        return static_style::kCenter | ellipsis;
    }
    return (control.has(kAlignRight) ? static_style::kRight : 0) | ellipsis;
}

// Finds the bounds of the group around `from`, then tries its other members in turn, as offsets
// from the group's first control.
int nextGroupItem(const DialogTemplate& dialog, int from, bool previous,
                  const std::function<bool(const ControlTemplate&)>& usable) {
    const auto& controls = dialog.controls;
    const auto n = static_cast<int>(controls.size());
    int at = -1;
    for (int i = 0; i < n; ++i) {
        if (controls[static_cast<std::size_t>(i)].id == from) {
            at = i;
        }
    }
    // An id the template does not have is handed back unchanged.
    if (at < 0) {
        return from;
    }
    // The first control starts a group even without kGroup, so the walk back below cannot run past
    // index 0.
    auto starts = [&](int i) {
        return i == 0 || controls[static_cast<std::size_t>(i)].has(kGroup);
    };
    int first = at;
    while (!starts(first)) {
        --first;
    }
    int end = at + 1;  // one past the group's last control
    while (end < n && !starts(end)) {
        ++end;
    }
    const int size = end - first;
    // Steps run from 1 to size - 1, so each other member is tried once and `from` itself never; a
    // group of one goes straight to the end.
    for (int step = 1; step < size; ++step) {
        // Going back is written as going forward by size - step, which keeps the remainder from
        // turning negative. In the group 1005 to 1008, next from 1008 is (3 + 1) % 4 = 0, thus
        // 1005, and previous from 1005 is (0 + 3) % 4 = 3, thus 1008.
        const int offset = previous ? size - step : step;
        const auto& c = controls[static_cast<std::size_t>(first + (at - first + offset) % size)];
        if (usable(c)) {
            return c.id;
        }
    }
    return from;
}

// The ids stand here as plain numbers and must agree with main_ids, through which the window's
// code reaches the controls. The outer boxes keep a margin of 7 units: 7 + 437 + 7 = 451 across
// and 250 + 34 + 7 = 291 down.
const DialogTemplate& mainDialogTemplate() {
    constexpr int S = kNoControlId;
    constexpr std::uint32_t radio = kDisabled;
    // kGroup on the first button of a set keeps the arrow keys from leaving it backwards.
    constexpr std::uint32_t first_radio = kDisabled | kGroup;
    // A sorted list puts strings in its own order, so a position in it says nothing about when an
    // entry was added. scanUpdateFiles() stores each file's index as item data for that reason.
    constexpr std::uint32_t list = kSorted | kVScroll | kTabStop;
    // Built on the first call and shared by all later ones, so references and pointers into it
    // stay valid while the program runs.
    static const DialogTemplate dialog{
        IDD_MAIN,
        "Lumo Config Ver 1.2",
        451,
        291,
        kDialogFont,
        kDialogPointSize,
        dialog_style::kCaption | dialog_style::kSystemMenu | dialog_style::kMinimizeBox |
            dialog_style::kModalFrame | dialog_style::kCentered | dialog_style::kAppWindow,
        {
            {S, K::GroupBox, 0, kConnectionGroup, {7, 7, 437, 42}},
            {1000, K::PushButton, kTabStop, window_text::kConnectCaption, {22, 22, 50, 15}},
            // The connection status and the status line hold one line each: a
            // text too wide for it shows where it is cut.
            {1001,
             K::StaticText,
             kEndEllipsis,
             window_text::kNotConnectedAtStart,
             {138, 26, 241, 8}},
            {S, K::GroupBox, 0, "Settings", {7, 55, 437, 189}},
            {S, K::StaticText, kAlignRight, "Speed limit:", {22, 223, 45, 8}},
            {1002,
             K::Edit,
             kDigitsOnly | kAutoHScroll | kBorder | kTabStop | kDisabled,
             "",
             {74, 220, 40, 14}},
            {1003,
             K::UpDown,
             kAutoBuddy | kAtBuddyRight | kArrowKeys | kDisabled,
             "",
             {111, 220, 11, 14}},
            {S, K::GroupBox, 0, kFob1Group, {22, 72, 143, 69}},
            {1005, K::AutoRadio, first_radio, kFobModeCaptions[0], {32, 86, 79, 10}},
            {1006, K::AutoRadio, radio, kFobModeCaptions[1], {32, 99, 115, 10}},
            {1007, K::AutoRadio, radio, kFobModeCaptions[2], {32, 112, 84, 10}},
            {1008, K::AutoRadio, radio, kFobModeCaptions[3], {32, 125, 128, 10}},
            // The control after each radio group starts a group of its own, so
            // the arrow keys go round the radio buttons alone.
            {S, K::GroupBox, kGroup, kFob2Group, {184, 72, 143, 69}},
            {1009, K::AutoRadio, first_radio, kFobModeCaptions[0], {194, 86, 79, 10}},
            {1010, K::AutoRadio, radio, kFobModeCaptions[1], {194, 99, 115, 10}},
            {1011, K::AutoRadio, radio, kFobModeCaptions[2], {194, 112, 84, 10}},
            {1012, K::AutoRadio, radio, kFobModeCaptions[3], {194, 125, 128, 10}},
            {1013, K::PushButton, kTabStop | kGroup, "Close", {389, 258, 48, 20}},
            {1014, K::PushButton, kTabStop, "About", {387, 23, 50, 15}},
            {1015, K::PushButton, kFlat | kTabStop, window_text::kMph, {116, 220, 31, 14}},
            {S, K::GroupBox, 0, kUpdateGroup, {7, 250, 373, 34}},
            {1016, K::PushButton, kTabStop | kDisabled, "Load", {97, 263, 30, 14}},
            {1017,
             K::StaticText,
             kHidden | kEndEllipsis,
             window_text::kStatusAtStart,
             {132, 266, 243, 8}},
            {1018, K::ProgressBar, kBorder, "", {132, 263, 241, 14}},
            {S, K::GroupBox, 0, kRemoteOpenGroup, {22, 152, 143, 57}},
            {1019, K::AutoRadio, first_radio, kRemoteOptionCaptions[0], {32, 166, 39, 10}},
            {1020, K::AutoRadio, radio, kRemoteOptionCaptions[1], {32, 179, 39, 10}},
            {1021, K::AutoRadio, radio, kRemoteOptionCaptions[2], {32, 192, 39, 10}},
            {S, K::GroupBox, kGroup, kRemoteCloseGroup, {184, 152, 143, 57}},
            {1022, K::AutoRadio, first_radio, kRemoteOptionCaptions[0], {194, 166, 39, 10}},
            {1023, K::AutoRadio, radio, kRemoteOptionCaptions[1], {194, 179, 39, 10}},
            {1024, K::AutoRadio, radio, kRemoteOptionCaptions[2], {194, 192, 39, 10}},
            // The lists have no label of their own: each has a hidden one
            // right before it, with the caption of the group box it stands
            // in, from which Windows' screen readers name it (see
            // control_names.h). Hidden and without a tab stop, these change
            // nothing a person sees, nor the Tab order.
            {S, K::StaticText, kHidden | kGroup, kUpdateGroup, {13, 263, 79, 8}},
            {1025, K::DropDownList, list, "", {13, 263, 79, 76}},
            {S, K::StaticText, kHidden, kConnectionGroup, {77, 23, 51, 8}},
            {1026, K::DropDownList, list, "", {77, 23, 51, 135}},
        }};
    return dialog;
}

// OK is the one control with a tab stop, so it takes the focus although two texts come before it.
// The title and the link have ids because CAboutDlg looks them up; the same numbers occur in the
// main template, as an id has to be unique only within its own dialog.
const DialogTemplate& aboutDialogTemplate() {
    constexpr int S = kNoControlId;
    static const DialogTemplate dialog{
        IDD_ABOUTBOX,
        "About Lumo_config",
        305,
        153,
        kDialogFont,
        kDialogPointSize,
        // Opened from the main window, the box stands in its middle.
        dialog_style::kCaption | dialog_style::kSystemMenu | dialog_style::kModalFrame |
            dialog_style::kCenterOnOwner,
        {
            {about_ids::kTitle,
             K::StaticText,
             kAlignCenter | kNoPrefix,
             "Lumo Controller configuration software. Version 1.2",
             {7, 82, 291, 18}},
            {S, K::StaticText, 0, kCopyrightLine, {7, 138, 114, 8}},
            {about_ids::kOk, K::DefaultPushButton, kTabStop | kGroup, "OK", {248, 132, 50, 14}},
            {S, K::StaticText, kAlignCenter, kSupportLine, {7, 117, 291, 8}},
            {S, K::Picture, 0, "", {7, 7, 292, 65}, IDB_LOGO},
            {about_ids::kLink, K::StaticText, 0, kMakerUrl, {115, 106, 90, 8}},
        }};
    return dialog;
}

}  // namespace lumo
