// The names a screen reader says for the controls of a dialog template,
// decided here once for every host, in the words a person sees beside each
// control.
#pragma once

#include <string>

#include "app/dialog_templates.h"

namespace lumo {

// The label of the control `id`: the fixed static text right before it in
// the template. Windows' screen readers name an edit box or a list by the
// static text that precedes it in the tab order, so the template keeps each
// one's label right before it. Null when the control before it is no such
// text.
const ControlTemplate* labelOf(const DialogTemplate& dialog, int id);

// The innermost group box that holds the control's top left corner (a
// list's template height holds its opened list); null when none does.
const ControlTemplate* groupBoxOf(const DialogTemplate& dialog, int id);

// The name of the control `id` where its own text does not say it:
// - an edit box or a list: its label without the colon that ends it
//   ("Speed limit"), or else the caption of its group box;
// - a progress bar: the caption of its group box;
// - an up-down control: the name of its buddy, the control before it;
// - a radio button: its group box's caption and its own
//   ("Key Fob #1: One Touch - Normal"), as the same captions stand in
//   several groups.
// Empty for the others (buttons, static texts, group boxes): their own text
// is their name, read as it changes.
std::string accessibleName(const DialogTemplate& dialog, int id);

}  // namespace lumo
