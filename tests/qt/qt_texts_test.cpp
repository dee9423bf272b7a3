// Every text the window's logic can show in the connection status, the
// status line and the two lists, measured with the dialog's real font
// against the control it goes into. The test runs at scale 1 and, on a
// screen of 192 dots per inch, at 200 %.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "app/control_ids.h"
#include "app/window_texts.h"
#include "hosts/qt/drop_down_list.h"
#include "hosts/qt/qt_graphics.h"
#include "qt_fixture.h"
#include "support/drop_down_list_peer.h"
#include "support/every_window_text.h"

namespace lumo::test {
namespace {

UploadFailure failureOf(UploadSeverity severity) {
    UploadFailure failure;
    failure.severity = severity;
    return failure;
}

using namespace main_ids;

// The width a control gives its text, in the widget's own pixels.
int textWidth(QWidget* w) {
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = false;
        option.frame = true;
        return list->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
            .width();
    }
    return w->contentsRect().width();
}

QString scaleName(const QWidget& w) {
    return w.devicePixelRatioF() > 1.5 ? QStringLiteral("200") : QStringLiteral("100");
}

class QtTexts : public ::testing::Test {
protected:
    QtGraphics graphics;
    RecordingWindow logic;
    QtDialog dialog{mainDialogTemplate(), logic, graphics, nullptr};
};

TEST_F(QtTexts, EveryTextTheWindowCanShowFitsItsControl) {
    showActive(dialog);
    const std::vector<WindowText> texts = everyWindowText();
    ASSERT_FALSE(texts.empty());
    for (const WindowText& t : texts) {
        QWidget* w = dialog.control(t.control);
        ASSERT_NE(w, nullptr) << t.control;
        const int width = QFontMetrics(w->font()).horizontalAdvance(QString::fromStdString(t.text));
        EXPECT_LE(width, textWidth(w))
            << "control " << t.control << " at " << scaleName(dialog).toStdString() << " %: \""
            << t.text << "\"";
    }
}

// Each item the lists can hold, added as the window adds it: chosen, the
// closed list shows its field text whole (a port's name); opened, the list
// is wide enough for every item whole.
TEST_F(QtTexts, EveryListItemShowsItsFieldTextClosedAndItsWholeTextOpened) {
    showActive(dialog);
    for (const WindowText& t : everyWindowText()) {
        if (t.control != kPortList && t.control != kUpdateList) {
            continue;
        }
        const int index = dialog.listAdd(t.control, t.full());
        dialog.listSetFieldText(t.control, index, t.text);
        dialog.listSelect(t.control, index);
        EXPECT_EQ(DropDownListPeer::shownFieldText(
                      *dynamic_cast<DropDownList*>(dialog.control(t.control)))
                      .toStdString(),
                  t.text)
            << "at " << scaleName(dialog).toStdString() << " %";
    }
    for (int id : {kPortList, kUpdateList}) {
        auto* list = dynamic_cast<DropDownList*>(dialog.control(id));
        ASSERT_NE(list, nullptr);
        list->showPopup();
        QAbstractItemView* opened = list->view();
        const int room = opened->viewport()->width();
        EXPECT_LE(opened->sizeHintForColumn(0), room)
            << "list " << id << " at " << scaleName(dialog).toStdString() << " %";
        for (int row = 0; row < list->count(); ++row) {
            EXPECT_LE(list->fontMetrics().horizontalAdvance(list->itemText(row)), room)
                << list->itemText(row).toStdString();
        }
        if (id == kPortList) {
            QDir().mkpath(LUMO_SCREENSHOTS);
            opened->window()->grab().save(QString(LUMO_SCREENSHOTS) + "/port-list-opened-" +
                                          scaleName(dialog) + ".png");
        }
        list->hidePopup();
    }
}

// A text too wide for its line, in any language, ends in an ellipsis where
// it is cut; the whole of it is the tooltip.
TEST_F(QtTexts, ATextWiderThanItsLineIsCutVisiblyAndKeptWholeInItsTooltip) {
    showActive(dialog);
    const std::string wide =
        "Die Einstellungen der Steuerung konnten nicht gelesen werden: \u00dcber "
        "\u201eTrennen\u201c "
        "und \u201eVerbinden\u201c erneut versuchen";
    dialog.setText(kStatusLine, wide);
    dialog.setToolTip(kStatusLine, wide);
    auto* line = widget<QLabel>(dialog, kStatusLine);
    EXPECT_EQ(line->text().toStdString(), wide) << "the control holds the whole text";
    EXPECT_EQ(line->toolTip().toStdString(), wide);
    EXPECT_GT(QFontMetrics(line->font()).horizontalAdvance(line->text()), line->width());
    EXPECT_FALSE(line->wordWrap()) << "one line: no second line cut off below";
    QDir().mkpath(LUMO_SCREENSHOTS);
    line->grab().save(QString(LUMO_SCREENSHOTS) + "/status-cut-" + scaleName(dialog) + ".png");
}

// The main window with each text that ends an upload, for a person to look at.
TEST_F(QtTexts, ScreenshotsOfTheEndsOfAnUpload) {
    showActive(dialog);
    const std::pair<const char*, ShownText> ends[] = {
        {"finished", uploadStatusText(UploadStatus::Finished)},
        {"not-reconnected", uploadStatusText(UploadStatus::NotReconnected)},
        {"stopped", uploadStoppedText(failureOf(UploadSeverity::Silent))},
        {"damaged", uploadDamagedText(failureOf(UploadSeverity::NotMatching), false)},
        {"left-in-bootloader", uploadDamagedText(failureOf(UploadSeverity::Incomplete), true)},
        {"erase-unconfirmed", uploadStatusText(UploadStatus::EraseUnconfirmed)},
    };
    QDir().mkpath(LUMO_SCREENSHOTS);
    for (const auto& [name, text] : ends) {
        dialog.setText(kStatusLine, text.shown);
        dialog.setVisible(kStatusLine, true);
        dialog.setVisible(kProgress, false);
        const QString file =
            QString(LUMO_SCREENSHOTS) + "/main-end-" + name + "-" + scaleName(dialog) + ".png";
        EXPECT_TRUE(dialog.grab().save(file)) << name;
    }
}

}  // namespace
}  // namespace lumo::test
