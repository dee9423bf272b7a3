// A drop-down list ("COMBOBOX" with CBS_DROPDOWNLIST) whose closed field may
// show less than the selected item, as the dialog surface's field texts ask
// (a port's name without its adapter's product), while the opened list shows
// every item whole, at least as wide as its widest item.
//
// Qt's styles draw the closed field from the current text of the style
// option that initStyleOption fills, and the opened list from the model's
// texts: filling that one text with the field text changes the closed field
// alone, in every style, without drawing anything of the list's own.
#pragma once

#include <QComboBox>

#include <functional>

namespace lumo {

class DropDownList final : public QComboBox {
public:
    // `field_text` answers what the closed field shows of the item at an
    // index (-1: none selected).
    DropDownList(QWidget* parent, std::function<QString(int index)> field_text);

    void showPopup() override;

protected:
    // The closed field shows the selected item's field text, ended in an
    // ellipsis where the field cuts it.
    void initStyleOption(QStyleOptionComboBox* option) const override;

private:
    // The tests' way to the text the style draws in the closed field.
    friend class DropDownListPeer;

    QString fieldTextFor(const QStyleOptionComboBox& option) const;

    std::function<QString(int index)> m_field_text;
};

}  // namespace lumo
