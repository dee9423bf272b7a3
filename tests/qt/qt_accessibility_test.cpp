// What a screen reader learns from the Qt host's windows, asked through Qt's
// accessibility interface of the real widgets: a name for every control the
// keyboard reaches, in the words a person sees beside it; the status texts
// as they change, whole; the progress bar's value.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>

#include "app/control_ids.h"
#include "app/window_texts.h"
#include "hosts/qt/qt_graphics.h"
#include "qt_fixture.h"

namespace lumo::test {
namespace {

using namespace main_ids;

QAccessibleInterface* accessible(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    EXPECT_NE(a, nullptr) << w->objectName().toStdString();
    return a;
}

QString said(QWidget* w, QAccessible::Text what = QAccessible::Name) {
    QAccessibleInterface* a = accessible(w);
    return a != nullptr ? a->text(what) : QString();
}

// The words a person sees in a window besides the buttons' own: its labels,
// without the colon that ends one, and its group boxes' captions.
QStringList wordsBesideControls(const QWidget& window) {
    QStringList words;
    for (const QLabel* label : window.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->isVisible() && !label->text().isEmpty()) {
            words << (label->text().endsWith(':') ? label->text().chopped(1) : label->text());
        }
    }
    for (const QGroupBox* box : window.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        words << box->title();
    }
    return words;
}

// Every control the keyboard reaches is named: a button by its text, in a
// group box by the box's caption and its text; any other by a label or a
// group box caption the window shows.
void expectEachFocusableControlNamed(QtDialog& dialog, const DialogTemplate& from) {
    showActive(dialog);
    const QStringList words = wordsBesideControls(dialog);
    std::ptrdiff_t named = 0;
    for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        SCOPED_TRACE(w->objectName().toStdString());
        const QString name = said(w);
        EXPECT_FALSE(name.isEmpty());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            const QString own = button->text();
            const bool in_group =
                name.endsWith(": " + own) && words.contains(name.chopped(own.size() + 2));
            EXPECT_TRUE(name == own || in_group) << name.toStdString();
        } else {
            EXPECT_TRUE(words.contains(name)) << name.toStdString();
        }
        ++named;
    }
    EXPECT_EQ(named, std::count_if(from.controls.begin(), from.controls.end(),
                                   [](const ControlTemplate& c) {
                                       return c.has(style::kTabStop) ||
                                              c.kind == ControlKind::AutoRadio;
                                   }))
        << "each tab stop and radio button";
}

class QtAccessibility : public ::testing::Test {
protected:
    QtGraphics graphics;
    RecordingWindow logic;
    QtDialog dialog{mainDialogTemplate(), logic, graphics, nullptr};
};

TEST_F(QtAccessibility, EveryControlTheKeyboardReachesIsNamedByTheWordsBesideIt) {
    expectEachFocusableControlNamed(dialog, mainDialogTemplate());
    QtDialog about{aboutDialogTemplate(), logic, graphics, &dialog};
    expectEachFocusableControlNamed(about, aboutDialogTemplate());

    const std::pair<int, const char*> names[] = {
        {kSpeedEdit, "Speed limit"},
        {kPortList, "Device Connection"},
        {kUpdateList, "Update.hex"},
        {kFob1First, "Key Fob #1: One Touch - Normal"},
        {kFob2First + 2, "Key Fob #2: One Touch - Reverse"},
        {kRemoteFirst, "Remote Roof Open (Unlock): Disable"},
        {kRemoteFirst + 4, "Remote Roof Close (Lock): 2 Clicks"},
        {kConnect, "Connect"},
        {kUnit, "Mph"},
        {kLoad, "Load"},
    };
    for (const auto& [id, name] : names) {
        EXPECT_EQ(said(dialog.control(id)).toStdString(), name) << id;
    }
    dialog.setText(kConnect, window_text::kDisconnectCaption);
    EXPECT_EQ(said(dialog.control(kConnect)).toStdString(), window_text::kDisconnectCaption)
        << "a button's name follows its text";
}

// A status text is read as a text, as it changes; where it shows a short
// form, the whole text is its description, as it is its tooltip.
TEST_F(QtAccessibility, TheStatusTextsAreReadAsTheyChangeAndWhole) {
    const ShownText cut = settingsUnreadText();
    ASSERT_FALSE(cut.whole.empty()) << "a text with a short form";
    for (int id : {kConnectionStatus, kStatusLine}) {
        SCOPED_TRACE(id);
        QWidget* status = dialog.control(id);
        ASSERT_NE(accessible(status), nullptr);
        EXPECT_EQ(accessible(status)->role(), QAccessible::StaticText);
        dialog.setText(id, cut.shown);
        dialog.setToolTip(id, cut.full());
        EXPECT_EQ(said(status).toStdString(), cut.shown);
        EXPECT_EQ(said(status, QAccessible::Description).toStdString(), cut.whole);
    }
}

TEST_F(QtAccessibility, TheProgressBarReportsItsValue) {
    QAccessibleInterface* bar = accessible(dialog.control(kProgress));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    EXPECT_EQ(bar->text(QAccessible::Name), "Update.hex");
    dialog.setProgressRange(kProgress, 0, 40);
    dialog.setProgressPos(kProgress, 10);
    QAccessibleValueInterface* value = bar->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 40);
    EXPECT_EQ(value->currentValue().toInt(), 10);
}

}  // namespace
}  // namespace lumo::test
