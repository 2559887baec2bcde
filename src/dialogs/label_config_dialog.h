#pragma once

#include "model/record_values.h"

#include <QDialog>

class QDoubleSpinBox;
class QSpinBox;

// Edits the label's size and the row layout on the printer's media.
class LabelConfigDialog : public QDialog {
    Q_OBJECT
public:
    LabelConfigDialog(QWidget *parent = nullptr, double width_mm = 100.0, double height_mm = 60.0, int columns = 1,
                      double margin_left_mm = 0.0, double margin_right_mm = 0.0, double column_spacing_mm = 0.0);

    // width_mm, height_mm, columns, margin_left_mm, margin_right_mm, column_spacing_mm
    Record values() const;
    void _focus_width_field();

    QDoubleSpinBox *width_spin = nullptr;
    QDoubleSpinBox *height_spin = nullptr;
    QSpinBox *columns_spin = nullptr;
    QDoubleSpinBox *margin_left_spin = nullptr;
    QDoubleSpinBox *margin_right_spin = nullptr;
    QDoubleSpinBox *column_spacing_spin = nullptr;
};
