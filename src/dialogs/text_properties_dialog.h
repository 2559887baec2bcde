#pragma once

#include "model/record_values.h"

#include <QDialog>
#include <QMap>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QFontComboBoxFixed;

// Edits the properties of one text item. It is given the item's record
// (optionally with `min_font_size`, the smallest size offered) and, once
// accepted, hands back in values() what the item's set_properties reads,
// without `custom_role` and `custom_sequence`. It changes nothing itself.
class TextPropertiesDialog : public QDialog {
    Q_OBJECT

public:
    // Throws NvxError when a number in `data` cannot be converted.
    TextPropertiesDialog(QWidget *parent, const Record &data);

    // Keys, in order: text, font_family, font_size, bold, italic, underline,
    // rotation, line_spacing (two decimals), text_alignment.
    Record values() const;

    QPlainTextEdit *text_edit = nullptr;
    // Shown while the text stands at the most characters a text block holds.
    QLabel *text_limit_label = nullptr;
    QFontComboBoxFixed *font_combo = nullptr;
    QSpinBox *size_spin = nullptr;
    QCheckBox *bold_check = nullptr;
    QCheckBox *italic_check = nullptr;
    QCheckBox *underline_check = nullptr;
    QDoubleSpinBox *line_spacing_spin = nullptr;
    // The alignment buttons by key: "left", "center", "right".
    QMap<QString, QPushButton *> align_buttons;
    QButtonGroup *align_group = nullptr;
    QComboBox *rotation_combo = nullptr;
};
