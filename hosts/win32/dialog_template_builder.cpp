/*
 * Writes a dialog template as a run of 16-bit words in the order Windows reads them: the dialog's
 * header, its font, then one entry for each control. The template's own style flags are first
 * translated to window styles by win32DialogStyle() and win32ControlStyle(). Nothing in the result
 * names its fields, so each word is known by its position alone, and a word added, dropped or
 * moved shifts the meaning of all that follow.
 */
#include "hosts/win32/dialog_template_builder.h"

#include <windows.h>

#include <commctrl.h>

#include "os/win32/wide_text.h"

namespace lumo {

namespace {

// Predefined window classes, by their atoms.
constexpr std::uint16_t kButtonClass = 0x0080;
constexpr std::uint16_t kEditClass = 0x0081;
constexpr std::uint16_t kStaticClass = 0x0082;
constexpr std::uint16_t kComboBoxClass = 0x0085;

class Writer {
public:
    void word(std::uint16_t w) { m_words.push_back(w); }
    // The low half goes first, as a little-endian DWORD lies in memory: 0x00010002 becomes the
    // words 0x0002, 0x0001.
    void dword(std::uint32_t d) {
        word(static_cast<std::uint16_t>(d & 0xFFFF));
        word(static_cast<std::uint16_t>(d >> 16));
    }
    // Ends with a zero word, so an empty text is that single word.
    void text(std::string_view utf8) {
        for (wchar_t c : toWide(utf8)) {
            word(static_cast<std::uint16_t>(c));
        }
        word(0);
    }
    // The leading 0xFFFF tells the reader that a number follows in place of a text: a class atom
    // or a resource id.
    void ordinal(std::uint16_t value) {
        word(0xFFFF);
        word(value);
    }
    // Counts words from the start of the buffer: after 13 words one zero is added, after 14 none.
    void alignToDword() {
        if (m_words.size() % 2 != 0) {
            word(0);
        }
    }
    // Moves the words out, so this is the last call on a writer.
    std::vector<std::uint16_t> take() { return std::move(m_words); }

private:
    std::vector<std::uint16_t> m_words;
};

void windowClass(Writer& out, ControlKind kind) {
    switch (kind) {
        case ControlKind::GroupBox:
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
        case ControlKind::AutoRadio:
            out.ordinal(kButtonClass);
            return;
        case ControlKind::StaticText:
        case ControlKind::Picture:
            out.ordinal(kStaticClass);
            return;
        case ControlKind::Edit:
            out.ordinal(kEditClass);
            return;
        case ControlKind::DropDownList:
            out.ordinal(kComboBoxClass);
            return;
        case ControlKind::UpDown:
            out.text("msctls_updown32");
            return;
        case ControlKind::ProgressBar:
            out.text("msctls_progress32");
            return;
    }
}

std::uint32_t kindStyle(const ControlTemplate& c) {
    switch (c.kind) {
        case ControlKind::GroupBox:
            return BS_GROUPBOX;
        case ControlKind::PushButton:
            return BS_PUSHBUTTON | (c.has(style::kFlat) ? BS_FLAT : 0);
        case ControlKind::DefaultPushButton:
            return BS_DEFPUSHBUTTON;
        case ControlKind::AutoRadio:
            return BS_AUTORADIOBUTTON;
        case ControlKind::StaticText:
            return staticStyleOf(c) | (c.has(style::kNoPrefix) ? SS_NOPREFIX : 0);
        case ControlKind::Picture:
            return SS_BITMAP;
        case ControlKind::Edit:
            return (c.has(style::kDigitsOnly) ? ES_NUMBER : 0) |
                   (c.has(style::kAutoHScroll) ? ES_AUTOHSCROLL : 0);
        case ControlKind::UpDown:
            return (c.has(style::kAutoBuddy) ? UDS_AUTOBUDDY : 0) |
                   (c.has(style::kAtBuddyRight) ? UDS_ALIGNRIGHT : 0) |
                   (c.has(style::kArrowKeys) ? UDS_ARROWKEYS : 0) |
                   (c.has(style::kSetBuddyInt) ? UDS_SETBUDDYINT : 0);
        case ControlKind::DropDownList:
            // Drawn by the dialog, so that the closed field can show a field
            // text (see drop_down_list.h).
            return CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS |
                   (c.has(style::kSorted) ? CBS_SORT : 0);
        case ControlKind::ProgressBar:
            return 0;
    }
    return 0;
}

}  // namespace

std::uint32_t win32ControlStyle(const ControlTemplate& c) {
    std::uint32_t s = WS_CHILD | kindStyle(c);
    // Visible is the default here: the template marks the hidden controls, Windows the visible
    // ones.
    s |= c.has(style::kHidden) ? 0 : WS_VISIBLE;
    s |= c.has(style::kDisabled) ? WS_DISABLED : 0;
    s |= c.has(style::kGroup) ? WS_GROUP : 0;
    s |= c.has(style::kTabStop) ? WS_TABSTOP : 0;
    s |= c.has(style::kBorder) ? WS_BORDER : 0;
    s |= c.has(style::kVScroll) ? WS_VSCROLL : 0;
    return s;
}

std::uint32_t win32DialogStyle(const DialogTemplate& d) {
    std::uint32_t s = WS_POPUP | DS_SETFONT | DS_FIXEDSYS | WS_VISIBLE;
    s |= d.has(dialog_style::kCaption) ? WS_CAPTION : 0;
    s |= d.has(dialog_style::kSystemMenu) ? WS_SYSMENU : 0;
    s |= d.has(dialog_style::kMinimizeBox) ? WS_MINIMIZEBOX : 0;
    s |= d.has(dialog_style::kModalFrame) ? DS_MODALFRAME : 0;
    s |= d.has(dialog_style::kCentered) ? DS_CENTER : 0;
    return s;
}

std::vector<std::uint16_t> buildDialogTemplate(const DialogTemplate& d) {
    Writer out;
    out.dword(win32DialogStyle(d));
    out.dword(d.has(dialog_style::kAppWindow) ? WS_EX_APPWINDOW : 0);
    // Must equal the number of entries written by the loop below, since Windows reads that many.
    out.word(static_cast<std::uint16_t>(d.controls.size()));
    out.word(0);  // x, y: centred by DS_CENTER
    out.word(0);
    out.word(static_cast<std::uint16_t>(d.width));
    out.word(static_cast<std::uint16_t>(d.height));
    out.word(0);  // no menu
    out.word(0);  // the dialog class
    out.text(d.caption);
    // The point size and the face are read only because the style carries DS_SETFONT. Without that
    // flag Windows would take these words for the first control.
    out.word(static_cast<std::uint16_t>(d.point_size));
    out.text(d.font);
    for (const ControlTemplate& c : d.controls) {
        // Each entry must begin on a DWORD boundary, and the texts before it may have left an odd
        // number of words.
        out.alignToDword();
        out.dword(win32ControlStyle(c));
        out.dword(0);
        out.word(static_cast<std::uint16_t>(c.rect.x));
        out.word(static_cast<std::uint16_t>(c.rect.y));
        out.word(static_cast<std::uint16_t>(c.rect.width));
        out.word(static_cast<std::uint16_t>(c.rect.height));
        out.word(static_cast<std::uint16_t>(c.id));  // -1 is IDC_STATIC, 0xFFFF
        windowClass(out, c.kind);
        // A picture's title is the id of its bitmap, written as an ordinal, where the other kinds
        // have their caption.
        if (c.kind == ControlKind::Picture) {
            out.ordinal(static_cast<std::uint16_t>(c.resource));
        } else {
            out.text(c.caption);
        }
        out.word(0);  // no creation data
    }
    return out.take();
}

}  // namespace lumo
