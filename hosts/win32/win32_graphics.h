// Fonts, brushes and cursors as GDI and USER objects.
#pragma once

#include "platform/graphics.h"

namespace lumo {

class Win32Graphics final : public Graphics {
public:
    std::optional<FontDescription> stockFont(StockFont font) override;
    FontHandle createFont(const FontDescription& font) override;
    void deleteFont(FontHandle font) override;
    BrushHandle createSolidBrush(Colour colour) override;
    void deleteBrush(BrushHandle brush) override;
    // Cursor 106 of winhlp32.exe in the Windows folder, the hand web links
    // have always shown; the system's hand cursor where that file is gone.
    CursorHandle loadLinkCursor() override;
    void destroyCursor(CursorHandle cursor) override;
    Colour systemColour(SystemColour colour) override;
    void warningBeep() override;
};

}  // namespace lumo
