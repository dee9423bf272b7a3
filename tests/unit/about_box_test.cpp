// The About box and its link, driven through a headless dialog as a user
// would: the start-up steps, sizing to the text, hovering, clicking and the
// colours, and the browser fallback's command line.
#include <gtest/gtest.h>

#include "app/about_dialog.h"
#include "app/control_ids.h"
#include "app/open_url.h"
#include "app/resources.h"
#include "fakes/headless_dialog.h"
#include "fakes/recording_graphics.h"

namespace lumo::test {
namespace {

using namespace about_ids;

// The box is built but not opened, so a test can change the graphics or the opener before calling
// open(). The order of the members matters: the box is constructed from the graphics and the
// opener, and the dialog from the box and the clock.
class AboutBox : public ::testing::Test {
protected:
    void open() { dialog.open(); }
    HeadlessControlWindow& link() { return dialog.window(kLink); }
    // A point inside the link, in the dialog's client coordinates.
    Point overLink() {
        const Rect r = link().windowRect();
        return {r.left + 2, r.top + 2};
    }
    ControlColours colours() { return dialog.colours(kLink).value(); }
    // Sends the hover timer's message directly, without moving the clock, so a test decides
    // exactly when the link checks where the pointer is.
    MessageResult hoverTick() {
        Message tick;
        tick.kind = MessageKind::Timer;
        tick.control = kLink;
        tick.timer = 100;
        return dialog.send(tick);
    }
    void click() { dialog.send({MessageKind::Command, kLink, notification::kClicked}); }

    FakeClock clock;
    RecordingGraphics graphics;
    RecordingOpener opener;
    CAboutDlg about{graphics, opener};
    HeadlessDialog dialog{aboutDialogTemplate(), about, clock};
};

TEST_F(AboutBox, StartUpGivesTheTitleItsFontAndTheLinkItsUrl) {
    open();
    HeadlessControlWindow& title = dialog.window(kTitle);
    ASSERT_EQ(title.fonts_set.size(), 1u);
    EXPECT_EQ(graphics.fonts.at(title.fonts_set[0]), (FontDescription{"MS Shell Dlg", 22}));
    EXPECT_EQ(about.m_link.m_url, kMakerUrl);
    EXPECT_EQ(link().text(), kMakerUrl);
    EXPECT_EQ(link().style() & static_style::kNotify, static_style::kNotify);
    EXPECT_FALSE(link().themed);
    EXPECT_EQ(about.m_link.m_background_colour, rgb(255, 255, 255));
    EXPECT_EQ(link().tools.at(1).first, kMakerUrl);
    EXPECT_EQ(dialog.focusedControl(), kOk);
    // The window keeps its font; the underlined one is only for hovering.
    EXPECT_TRUE(link().fonts_set.empty());
    EXPECT_TRUE(graphics.fonts.at(about.m_link.m_underlined_font).underline);
    EXPECT_FALSE(graphics.fonts.at(about.m_link.m_normal_font).underline);
    // The last font the link was measured with is the underlined one, although it is not the one
    // shown at start-up.
    EXPECT_EQ(link().fonts_measured.back(), about.m_link.m_underlined_font);
}

// Each case takes away the source the case before it used: first the control's own font, then the
// default GUI font, which leaves the ANSI variable font.
TEST_F(AboutBox, TheLinkTakesTheFirstFontThereIs) {
    struct Case {
        const char* what;
        std::optional<FontDescription> own;
        bool gui;
        std::string face;
    };
    const Case cases[] = {
        {"its own", FontDescription{"Tahoma", -11}, true, "Tahoma"},
        {"the default GUI font", std::nullopt, true, "Segoe UI"},
        {"the ANSI variable font", std::nullopt, false, "MS Sans Serif"},
    };
    for (const auto& c : cases) {
        RecordingGraphics g;
        if (!c.gui) {
            g.stock_fonts.erase(StockFont::DefaultGui);
        }
        CAboutDlg box(g, opener);
        HeadlessDialog d(aboutDialogTemplate(), box, clock);
        // Must be set before the dialog opens, since the link picks its font during start-up.
        d.window(kLink).own_font = c.own;
        d.open();
        EXPECT_EQ(g.fonts.at(box.m_link.m_normal_font).face, c.face) << c.what;
    }
}

TEST_F(AboutBox, ClosingReleasesEveryFontBrushAndCursor) {
    {
        // The graphics live in the outer scope so that their counts can still be read after the
        // box and the dialog are gone.
        RecordingGraphics g;
        {
            CAboutDlg box(g, opener);
            HeadlessDialog d(aboutDialogTemplate(), box, clock);
            d.open();
            // Asking for the colours and hovering put the brush and the cursor to use, so the
            // checks after the close cover more than fonts.
            d.colours(kLink);
            d.pointerOver(kLink, {d.window(kLink).windowRect().left + 1,
                                  d.window(kLink).windowRect().top + 1});
            // The title's font and the link's normal and underlined ones.
            EXPECT_EQ(g.fonts.size(), 3u);
            EXPECT_EQ(g.cursors, 1);
            d.destroy();
            EXPECT_FALSE(d.timerRunning(100, kLink)) << "the hover timer stops with the window";
        }
        EXPECT_TRUE(g.fonts.empty());
        EXPECT_TRUE(g.brushes.empty());
        EXPECT_EQ(g.cursors, 0);
    }
}

TEST_F(AboutBox, HoverUnderlinesAndColoursUntilATickFindsThePointerOutside) {
    open();
    EXPECT_EQ(colours().text, about.m_link.m_link_colour);
    EXPECT_TRUE(colours().transparent);

    dialog.pointerOver(kLink, overLink());
    EXPECT_EQ(link().cursor_set, about.m_link.m_link_cursor);
    EXPECT_TRUE(about.m_link.m_hovering);
    EXPECT_EQ(link().fonts_set.back(), about.m_link.m_underlined_font);
    EXPECT_EQ(colours().text, about.m_link.m_hover_colour);
    EXPECT_TRUE(dialog.timerRunning(100, kLink));

    dialog.runFor(100);  // still over it
    EXPECT_TRUE(about.m_link.m_hovering);
    // Moves the pointer without sending the link a message, so only the next timer tick can find
    // out that it has left.
    link().pointerAt({0, 0});
    dialog.runFor(100);
    EXPECT_FALSE(about.m_link.m_hovering);
    EXPECT_EQ(link().fonts_set.back(), about.m_link.m_normal_font);
    EXPECT_FALSE(dialog.timerRunning(100, kLink));
    EXPECT_TRUE(link().invalidations.back()) << "redrawn with its background erased";
}

TEST_F(AboutBox, ThePointerTestReadsSigned16BitCoordinates) {
    // The low half is x and the high half y, each signed: 0xFFFF is -1 and 0xFFFE is -2. In the
    // second value 0x0010 is 16 and 0x0020 is 32.
    EXPECT_EQ(unpackMessagePos(0xFFFEFFFFu), (Point{-1, -2}));
    EXPECT_EQ(unpackMessagePos(0x00200010u), (Point{16, 32}));
    open();
    dialog.pointerOver(kLink, overLink());
    // Makes screen coordinates negative. Read as unsigned, -300 would become 65236, far outside
    // the link, and the tick would wrongly end the hover.
    link().screen_origin = {-300, -300};  // the dialog partly off the screen's left and top
    link().pointerAt(overLink());
    hoverTick();
    EXPECT_TRUE(about.m_link.m_hovering);
}

// A click ends the hovering state but not its timer. The underline therefore stays until a tick
// finds the pointer outside, while the colour changes to the visited one at once.
TEST_F(AboutBox, AClickWhileHoveringShowsTheVisitedColourAndKeepsTheUnderline) {
    open();
    dialog.pointerOver(kLink, overLink());
    click();
    EXPECT_EQ(opener.shell_urls, std::vector<std::string>{kMakerUrl});
    EXPECT_TRUE(about.m_link.m_visited);
    EXPECT_FALSE(about.m_link.m_hovering);
    EXPECT_EQ(colours().text, about.m_link.m_visited_colour);
    EXPECT_EQ(link().fonts_set.back(), about.m_link.m_underlined_font);
    EXPECT_TRUE(dialog.timerRunning(100, kLink));

    // The hover colour wins over the visited one while the pointer is on the link; the visited
    // colour returns after the tick that ends the hover.
    dialog.pointerOver(kLink, overLink());  // the next move hovers again
    EXPECT_EQ(colours().text, about.m_link.m_hover_colour);
    link().pointerAt({0, 0});
    hoverTick();
    EXPECT_EQ(link().fonts_set.back(), about.m_link.m_normal_font);
    EXPECT_EQ(colours().text, about.m_link.m_visited_colour);
}

// The first click succeeds and marks the link visited, so the second one shows that a failure
// clears the mark and does not merely leave it unset.
TEST_F(AboutBox, AFailedOpenBeepsAndTurnsTheLinkBackToUnvisited) {
    open();
    click();
    ASSERT_TRUE(about.m_link.m_visited);
    // The recorded registry is empty too, so the fallback finds no browser and the whole attempt
    // fails.
    opener.shell_result = kOpenFileNotFound;  // and no browser registered
    click();
    EXPECT_FALSE(about.m_link.m_visited);
    EXPECT_EQ(graphics.beeps, 1);
    EXPECT_EQ(colours().text, about.m_link.m_link_colour);
}

TEST_F(AboutBox, TheBackgroundBrushIsMadeAnewOnlyWhenItsColourChanges) {
    open();
    const BrushHandle first = colours().background;
    // Asking again with the colour unchanged must return the same handle; a new brush for each
    // request would show up in brushes_made.
    EXPECT_EQ(colours().background, first);
    EXPECT_EQ(graphics.brushes_made, std::vector<Colour>{rgb(255, 255, 255)});
    about.m_link.setBackgroundColour(rgb(1, 2, 3));
    EXPECT_NE(colours().background, first);
    EXPECT_EQ(graphics.brushes_made, (std::vector<Colour>{rgb(255, 255, 255), rgb(1, 2, 3)}));
    EXPECT_EQ(graphics.brushes.size(), 1u) << "the old brush was released";
}

// The erase fills the whole client area with the button face, not with the white that start-up
// sets as the link's background colour.
TEST_F(AboutBox, EraseFillsWithTheButtonFaceAndTheCursorNeedsALinkCursor) {
    // Set before open(), so the box starts without a link cursor. SetCursor must then be reported
    // as unhandled, with no cursor set on the window.
    graphics.link_cursor_available = false;
    open();
    EXPECT_TRUE(dialog.send({MessageKind::EraseBackground, kLink}).handled);
    ASSERT_EQ(link().fills.size(), 1u);
    EXPECT_EQ(link().fills[0].first, link().clientRect());
    EXPECT_EQ(link().fills[0].second, RecordingGraphics::kButtonFace);
    EXPECT_FALSE(dialog.send({MessageKind::SetCursor, kLink}).handled);
    EXPECT_EQ(link().cursor_set, CursorHandle::None);
}

// The visited mark belongs to one link object: a second box on the same graphics and opener does
// not take it over.
TEST_F(AboutBox, ASecondAboutBoxStartsUnvisited) {
    open();
    click();
    ASSERT_TRUE(about.m_link.m_visited);
    CAboutDlg again(graphics, opener);
    HeadlessDialog second(aboutDialogTemplate(), again, clock);
    second.open();
    EXPECT_FALSE(again.m_link.m_visited);
    EXPECT_EQ(second.colours(kLink)->text, again.m_link.m_link_colour);
}

// A link control on its own, to see the text and URL rules and the sizing.
class LinkControl : public ::testing::Test {
protected:
    // The window works on m_text, which is how a test sees text that the link has changed. Each
    // call replaces the previous window, so a link attached to that one must be finished with
    // before the next call. m_text is declared ahead of m_window and so outlives it.
    HeadlessControlWindow& make(std::string text, std::uint32_t style, Rect at) {
        m_text = std::move(text);
        m_window =
            std::make_unique<HeadlessControlWindow>(m_text, at, [](unsigned, unsigned, bool) {});
        m_window->setStyle(style);
        return *m_window;
    }

    RecordingGraphics graphics;
    RecordingOpener opener;
    std::string m_text;
    std::unique_ptr<HeadlessControlWindow> m_window;
};

TEST_F(LinkControl, TextAndUrlStandInForEachOther) {
    {
        CHyperLink link(graphics, opener);
        link.SubclassWindow(make("", 0, {0, 0, 100, 20}));
        // With neither text nor URL the URL stays empty; setting one later still reaches the
        // tooltip of the attached window.
        EXPECT_EQ(link.m_url, "");
        link.setUrl("https://x.example/");
        EXPECT_EQ(m_window->tools.at(1).first, "https://x.example/");
    }
    {
        CHyperLink link(graphics, opener);
        // Here the URL comes before the window, so attaching has to carry it into the empty text.
        link.setUrl("https://y.example/");
        link.SubclassWindow(make("", 0, {0, 0, 100, 20}));
        EXPECT_EQ(m_text, "https://y.example/") << "empty text shows the URL";
    }
    {
        CHyperLink link(graphics, opener);
        link.SubclassWindow(make("Our site", 0, {0, 0, 100, 20}));
        EXPECT_EQ(link.m_url, "Our site") << "no URL: the text is the URL";
    }
}

TEST_F(LinkControl, SizeToTextFollowsTheAlignment) {
    // The text "abcd" measures 24 x 13; the border adds 2 each way: 26 x 15.
    struct Case {
        const char* what;
        std::uint32_t style;
        Rect after;
    };
    // The control starts 91 wide and 30 high. Left keeps the left edge, 10 + 26 = 36, and right
    // keeps the right one, 101 - 26 = 75. Centring moves both edges by the same whole number, so
    // the odd difference of 65 leaves a width of 27, not 26: 10 + 32 = 42 and 101 - 32 = 69. The
    // height behaves alike: 27 to 43 is 16, not 15.
    const Case cases[] = {
        {"left", 0, {10, 20, 36, 35}},
        {"right", static_style::kRight, {75, 20, 101, 35}},
        {"centre", static_style::kCenter, {42, 20, 69, 35}},             // (91 - 26) / 2 = 32
        {"centre image", static_style::kCenterImage, {10, 27, 36, 43}},  // (30 - 15) / 2 = 7
        {"shrinking by an odd amount",
         static_style::kCenter | static_style::kCenterImage,
         {42, 27, 69, 43}},
    };
    for (const auto& c : cases) {
        CHyperLink link(graphics, opener);
        link.SubclassWindow(make("abcd", c.style, {10, 20, 101, 50}));
        EXPECT_EQ(m_window->windowRect(), c.after) << c.what;
    }
    // Growing: the centre moves both edges out by the same amount.
    CHyperLink wide(graphics, opener);
    // Ten letters measure 60, with the border 62, against a width of 21. Moving each edge out by
    // 20 gives -10 and 51, a width of 61, one short of the text's 62.
    wide.SubclassWindow(make("abcdefghij", static_style::kCenter, {10, 20, 31, 35}));
    // (21 - 62) / 2 is -20, rounded toward zero.
    EXPECT_EQ(m_window->windowRect(), (Rect{-10, 20, 51, 35}));
}

TEST(BrowserFallback, TheCommandLineIsCutAtThePlaceholder) {
    const std::string url = "https://lumo-controller.example/";
    // The command is cut where the placeholder starts, then a space and the URL are added, hence
    // two spaces where one already stood before it. A quoted placeholder is preferred over a bare
    // one, even an earlier one, which then stays in the command. Without a placeholder the URL
    // goes at the end.
    const std::pair<const char*, std::string> cases[] = {
        {"\"C:\\Program Files\\Browser\\browser.exe\" -osint -url \"%1\"",
         "\"C:\\Program Files\\Browser\\browser.exe\" -osint -url  " + url},
        {"C:\\browser.exe %1", "C:\\browser.exe  " + url},
        {"C:\\browser.exe -new %1 \"%1\"", "C:\\browser.exe -new %1  " + url},
        {"\"C:\\browser.exe\"", "\"C:\\browser.exe\" " + url},
        {"", " " + url},
        {"%1", " " + url},
    };
    for (const auto& [registered, expected] : cases) {
        EXPECT_EQ(browserCommandLine(registered, url), expected) << registered;
    }
    // A long command must come through whole, with no fixed buffer length cutting it.
    const std::string long_command(5000, 'x');
    EXPECT_EQ(browserCommandLine(long_command + "%1", "u"), long_command + " u");
}

TEST(BrowserFallback, OpensThroughTheShellFirstThenTheRegisteredBrowser) {
    struct Case {
        const char* what;
        std::intptr_t shell;
        std::map<std::string, std::string> registry;
        std::intptr_t result;
        std::vector<std::string> run;
    };
    const std::map<std::string, std::string> browser{
        {".htm", "htmlfile"}, {"htmlfile\\shell\\open\\command", "browser.exe \"%1\""}};
    // A shell result of 42 counts as success and is returned as it is; 31 and 2 lead to the
    // registry, where .htm gives a type and the type gives a command. If either lookup finds
    // nothing, the shell's own code comes back and no command is run. When the browser does start,
    // kOpenSucceeded replaces the shell's failure.
    const Case cases[] = {
        {"the shell opens it", 42, browser, 42, {}},
        {"the registered browser", 31, browser, kOpenSucceeded, {"browser.exe  u"}},
        {"no .htm type", 31, {}, 31, {}},
        {"no command for the type", 2, {{".htm", "htmlfile"}}, 2, {}},
    };
    for (const auto& c : cases) {
        RecordingOpener opener;
        opener.shell_result = c.shell;
        opener.registry = c.registry;
        EXPECT_EQ(openUrl(opener, "u"), c.result) << c.what;
        EXPECT_EQ(opener.command_lines, c.run) << c.what;
    }
}

}  // namespace
}  // namespace lumo::test
