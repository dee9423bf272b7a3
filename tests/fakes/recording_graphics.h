// Graphics and a URL opener that record what the logic asks of them, with
// the failures a real system can give: no stock font, no link cursor, a shell
// that cannot open the URL, a registry without a browser.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/url_opener.h"

namespace lumo::test {

// Fonts, brushes and cursors draw their handles from one counter, so two live objects never share
// a number. What has been made and not yet deleted stays in the maps or in `cursors`, which lets a
// test find a leak after the logic has gone.
class RecordingGraphics final : public Graphics {
public:
    std::optional<FontDescription> stockFont(StockFont font) override {
        auto it = stock_fonts.find(font);
        return it == stock_fonts.end() ? std::nullopt : std::optional(it->second);
    }
    FontHandle createFont(const FontDescription& font) override {
        // Incremented before use: the first handle is 1, and 0 is not handed out.
        const auto handle = static_cast<FontHandle>(++m_next);
        fonts[handle] = font;
        return handle;
    }
    void deleteFont(FontHandle font) override { fonts.erase(font); }
    BrushHandle createSolidBrush(Colour colour) override {
        const auto handle = static_cast<BrushHandle>(++m_next);
        brushes[handle] = colour;
        // Keeps the colour after deleteBrush has taken the brush out of `brushes`, so a test can
        // check brushes that are already gone.
        brushes_made.push_back(colour);
        return handle;
    }
    void deleteBrush(BrushHandle brush) override { brushes.erase(brush); }
    CursorHandle loadLinkCursor() override {
        if (!link_cursor_available) {
            // Nothing is counted here, so the caller must not destroy this handle.
            return CursorHandle::None;
        }
        ++cursors;
        return static_cast<CursorHandle>(++m_next);
    }
    // The handle is not looked at: a cursor destroyed twice takes the count below zero.
    void destroyCursor(CursorHandle) override { --cursors; }
    Colour systemColour(SystemColour) override { return kButtonFace; }
    void warningBeep() override { ++beeps; }

    static constexpr Colour kButtonFace = rgb(240, 240, 240);

    // A test removes an entry to play a system without that font; stockFont then answers nullopt.
    std::map<StockFont, FontDescription> stock_fonts{
        {StockFont::DefaultGui, {"Segoe UI", -12, 400, false, false}},
        {StockFont::AnsiVariable, {"MS Sans Serif", -11, 400, false, false}}};
    bool link_cursor_available = true;
    std::map<FontHandle, FontDescription> fonts;  // alive
    std::map<BrushHandle, Colour> brushes;        // alive
    std::vector<Colour> brushes_made;
    int cursors = 0;  // alive
    int beeps = 0;

private:
    std::uintptr_t m_next = 0;
};

class RecordingOpener final : public UrlOpener {
public:
    std::intptr_t shellOpen(std::string_view url) override {
        // Recorded whatever the result, so a test also sees the attempts that failed.
        shell_urls.emplace_back(url);
        return shell_result;
    }
    std::optional<std::string> classesRootValue(std::string_view key) override {
        auto it = registry.find(std::string(key));
        return it == registry.end() ? std::nullopt : std::optional(it->second);
    }
    std::intptr_t runCommandLine(std::string_view command_line) override {
        command_lines.emplace_back(command_line);
        return run_result;
    }

    std::intptr_t shell_result = kOpenSucceeded;
    std::intptr_t run_result = kOpenSucceeded;
    // Empty until the test fills it, so by default every key is missing and classesRootValue
    // answers nullopt.
    std::map<std::string, std::string> registry;
    std::vector<std::string> shell_urls;
    std::vector<std::string> command_lines;
};

}  // namespace lumo::test
