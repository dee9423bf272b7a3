// The up-down control ("msctls_updown32") that Qt lacks: two arrow buttons
// beside a buddy edit. Up announces a delta of -1, down +1, as the default
// range of Windows' control does; held down, an arrow repeats. With arrow
// keys on, the buddy's Up and Down keys step it too.
//
// Clicking an arrow moves the keyboard focus to the buddy edit, as Windows'
// control does for an edit buddy: the window's speed rule stores a number
// only while the edit has the focus, so a step made with the mouse is
// stored like one typed.
#pragma once

#include <QToolButton>
#include <QWidget>

#include <functional>

namespace lumo {

class UpDownControl final : public QWidget {
public:
    using Stepped = std::function<void(int delta)>;

    UpDownControl(QWidget* parent, QWidget* buddy, bool arrow_keys, Stepped stepped);


protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void step(int delta);

    QWidget* m_buddy;
    Stepped m_stepped;
    QToolButton* m_up;
    QToolButton* m_down;
};

}  // namespace lumo
