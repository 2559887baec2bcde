#pragma once

#include "model/record_values.h"

#include <QDialog>

#include <array>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QFontComboBoxFixed;

// Edits one barcode item: symbology, content and the human-readable text's
// font and style. For the kinds with a check digit the content field takes
// only the base digits and a label beside it shows the check digit once the
// base is complete; the item appends it itself. A content that holds a field
// ("{{EAN}}", "789{{REF}}") is taken as written for every kind: it is filled
// and checked row by row as the label prints. It is given the item's record
// (optionally with `min_font_size`) and changes nothing itself.
class BarcodePropertiesDialog : public QDialog {
    Q_OBJECT

public:
    // The kinds offered, in order: the kind stored in records and its label.
    static const std::array<std::pair<const char *, const char *>, 10> SYMBOLOGIES;

    // Throws NvxError when a number in `data` cannot be converted.
    BarcodePropertiesDialog(QWidget *parent, const Record &data);

    // Keys, in order: barcode_kind, value (the field's text as it stands),
    // show_text, rotation, text_font_family, text_font_size, text_bold,
    // text_italic, text_underline.
    Record values() const;

    // The kind of the selected entry.
    QString current_kind() const;

    QComboBox *kind_combo = nullptr;
    QLineEdit *value_edit = nullptr;
    QLabel *checkdigit_label = nullptr;
    // Shown while a free content stands at the most characters the field takes.
    QLabel *value_limit_label = nullptr;
    QCheckBox *show_text_check = nullptr;
    QFontComboBoxFixed *font_combo = nullptr;
    QSpinBox *size_spin = nullptr;
    QCheckBox *bold_check = nullptr;
    QCheckBox *italic_check = nullptr;
    QCheckBox *underline_check = nullptr;
    QComboBox *rotation_combo = nullptr;

    // Set while the dialog rewrites the content field itself.
    bool _updating_value = false;

    // Placeholder, maximum length and content for the selected kind.
    void _apply_kind_rules();
    // The base length for a kind with a check digit, unless the content or
    // the text on the clipboard, about to be pasted, holds a brace; otherwise
    // the most characters of a free content.
    int _value_max_length() const;
    void _apply_max_length();
    // Keeps only the base digits in the field and shows the check digit;
    // a content with a field ("{") stays as it is written.
    void _handle_value_text(const QString &text);
};
