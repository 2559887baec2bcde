#pragma once

#include "model/record_values.h"

class QComboBox;
class QWidget;

// The rotation row shared by the item property dialogs: a combo box holding
// "0", "90", "180" and "270".
namespace rotation_choice {

// A combo box with the record's `rotation` (integer, default 0) selected by
// its text; any other value leaves "0" selected. Throws NvxError when the
// value cannot be read as an integer.
QComboBox *make_rotation_combo(const Record &data, QWidget *parent);

// The selected entry as an integer.
int selected_rotation(const QComboBox *combo);

} // namespace rotation_choice
