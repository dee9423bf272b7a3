// What the closed field of the Qt host's drop-down list shows, as its style
// draws it: the text the style option carries.
#pragma once

#include <QStyleOptionComboBox>

#include "hosts/qt/drop_down_list.h"

// In the list's own namespace: the list names it a friend.
namespace lumo {

class DropDownListPeer {
public:
    static QString shownFieldText(const DropDownList& list) {
        QStyleOptionComboBox option;
        list.initStyleOption(&option);
        return option.currentText;
    }
};

}  // namespace lumo
