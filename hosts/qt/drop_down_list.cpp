#include "hosts/qt/drop_down_list.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace lumo {

DropDownList::DropDownList(QWidget* parent, std::function<QString(int index)> field_text)
    : QComboBox(parent), m_field_text(std::move(field_text)) {
    setEditable(false);
}

void DropDownList::initStyleOption(QStyleOptionComboBox* option) const {
    QComboBox::initStyleOption(option);
    option->currentText = fieldTextFor(*option);
}

QString DropDownList::fieldTextFor(const QStyleOptionComboBox& option) const {
    const QString text = m_field_text(currentIndex());
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The label is drawn one pixel in from either side of the field.
    return option.fontMetrics.elidedText(text, Qt::ElideRight, field.width() - 2);
}

// Some styles open the list as wide as the closed field and cut longer
// items; the list is made as wide as its widest item first, as Windows'
// CB_SETDROPPEDWIDTH makes it.
void DropDownList::showPopup() {
    QAbstractItemView* items = view();
    const int scroll_bar =
        count() > maxVisibleItems() ? items->verticalScrollBar()->sizeHint().width() : 0;
    items->setMinimumWidth(items->sizeHintForColumn(0) + 2 * items->frameWidth() + scroll_bar);
    QComboBox::showPopup();
}

}  // namespace lumo
