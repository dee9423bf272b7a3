// A dialog window of the Qt host: built from a dialog template, it carries
// out the dialog operations the window's logic asks for (DialogSurface) and
// turns Qt's events into the logic's messages, keeping the rules Windows'
// dialogs keep where Qt's defaults differ: program writes to an edit raise
// its change notification; a list's selection change comes from the user
// only; lists start with no selection; a radio click clears its group first;
// no push button is a default; Enter, Esc and the title bar's close button
// are requests the logic may refuse; timer ids are Qt's own; a control that
// disables itself keeps the focus; the arrow keys go round a radio group.
#pragma once

#include <QDialog>

#include <map>
#include <vector>

#include "app/dialog_templates.h"
#include "platform/dialog_host.h"
#include "platform/list_items.h"

class QPainter;

namespace lumo {

class QtGraphics;

// The dialog units of a font: its average letter width and its height, as
// Windows measures a dialog's font.
DialogBaseUnits baseUnitsOf(const QFont& font);

class QtDialog final : public QDialog, public DialogSurface {
public:
    QtDialog(const DialogTemplate& dialog, DialogWindow& window, QtGraphics& graphics,
             QWidget* owner);

    // Binds the logic, runs its start-up, shows the dialog centred and puts
    // the focus on the first control with a tab stop.
    void open();
    // open(), then the modal loop until endDialog; then the Destroy message.
    // Answers the dialog's result.
    int run();
    // The window goes away: Destroy, then every timer left is stopped.
    void finish();

    // Hands a message to the logic; nothing once the dialog has finished.
    MessageResult send(const Message& message);
    void deliverDeviceChange() { send(Message{MessageKind::DeviceChange}); }
    DialogWindow& window() { return m_window; }
    QWidget* control(int id) const;
    QRect toPixels(const DialogRect& rect) const;

    // DialogSurface
    void setText(int id, std::string_view text) override;
    std::string text(int id) const override;
    void setEnabled(int id, bool enabled) override;
    bool isEnabled(int id) const override;
    void setVisible(int id, bool visible) override;
    bool isVisible(int id) const override;
    void setToolTip(int id, std::string_view text) override;
    int focusedControl() const override;
    void setChecked(int id, bool checked) override;
    bool isChecked(int id) const override;
    void listReset(int id) override;
    int listAdd(int id, std::string_view text) override;
    int listCount(int id) const override;
    void listSetItemData(int id, int index, std::intptr_t data) override;
    std::intptr_t listItemData(int id, int index) const override;
    void listSetFieldText(int id, int index, std::string_view text) override;
    int listFindExact(int id, int start, std::string_view text) const override;
    void listSelect(int id, int index) override;
    int listSelection(int id) const override;
    void setProgressRange(int id, int low, int high) override;
    void setProgressPos(int id, int position) override;
    TimerId setTimer(TimerId id, unsigned period_ms) override;
    void killTimer(TimerId id) override;
    void messageBox(std::string_view text) override;
    bool askYesNo(std::string_view text) override;
    void endDialog(int result) override;
    void setIcon(IconSize size, int icon_id) override;
    bool hasSystemMenu() const override;
    void appendSystemMenuSeparator() override { m_menu.push_back({}); }
    void appendSystemMenuItem(unsigned command, std::string_view text) override;
    void enableSystemMenuItem(unsigned command, bool enabled) override;
    void checkSystemMenuItem(unsigned command, bool checked) override;
    bool isMinimised() const override { return isMinimized(); }
    Size clientSize() const override { return {width(), height()}; }
    Size iconSize() const override { return {32, 32}; }
    void drawIcon(int icon_id, int x, int y) override;
    ControlWindow* controlWindow(int id) override;
    std::optional<FontDescription> dialogFont() const override;
    Colour backgroundColour() const override { return rgb(255, 255, 255); }

    // The entries the logic added to the system menu; the host offers them
    // in the dialog's context menu (right click on its background), as
    // window managers do not let a program add to their window menu.
    QMenu* systemMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Control {
        const ControlTemplate* from = nullptr;
        QWidget* widget = nullptr;
        int group = 0;  // radio buttons: the template group they belong to
        ListItems items{false};
    };

    void build();
    QWidget* makeControl(const ControlTemplate& c, QWidget* previous);
    void describe(QWidget* widget, const ControlTemplate& c);
    void radioClicked(int id);
    bool arrowInRadioGroup(int id, int key);
    void command(int id, int code);
    Control& at(int id);
    const Control& at(int id) const;
    QString applicationName() const;

    const DialogTemplate& m_template;
    DialogWindow& m_window;
    QtGraphics& m_graphics;
    DialogBaseUnits m_base;
    std::map<int, Control> m_controls;
    std::map<TimerId, int> m_timers;  // the id asked for to Qt's id
    struct MenuEntry {
        unsigned command = 0;  // 0: a separator
        QString text;
        bool enabled = true;
        bool checkable = false;  // once the logic checked or unchecked it
        bool checked = false;
    };
    MenuEntry* menuEntry(unsigned command);
    std::vector<MenuEntry> m_menu;
    QPainter* m_painter = nullptr;  // while painting
    bool m_finished = false;
    // A control that disabled itself while it had the focus: the dialog
    // holds the focus for it until it is enabled again.
    int m_parked_focus = 0;
};

}  // namespace lumo
