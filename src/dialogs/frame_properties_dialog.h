#pragma once

#include "model/record_values.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

// Edits a frame's two line widths and its rotation. Given the frame's record;
// on acceptance values() holds line_width_h, line_width_v and rotation.
class FramePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    FramePropertiesDialog(QWidget *parent, const Record &data);

    Record values() const;

    QDoubleSpinBox *line_width_h_spin = nullptr;
    QDoubleSpinBox *line_width_v_spin = nullptr;
    QComboBox *rotation_combo = nullptr;
};
