#include "dialogs/text_properties_dialog.h"

#include "dialogs/rotation_choice.h"

#include "dialogs/dialog_style.h"
#include "dialogs/q_font_combo_box_fixed.h"
#include "dialogs/text_length_limit.h"
#include "rules/text_rules.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace record_values;

namespace {

constexpr int MAX_FONT_SIZE = 500;

// The record's values as the form shows them, read before any widget exists.
struct Initial {
    QString text;
    QString family;
    int min_size;
    int size;
    bool bold;
    bool italic;
    bool underline;
    double line_spacing;
    QString alignment;
    int rotation;
};

Initial read_initial(const Record &data)
{
    Initial initial;
    initial.text = dialog_style::_clean_nbsp_lines(text_or(data, "text", QStringLiteral("Texto")));
    initial.family = text_or(data, "font_family", QString());
    if (initial.family.isEmpty())
        initial.family = QApplication::font().family();
    initial.min_size = std::max(1, int_or(data, "min_font_size", 1));
    initial.size = int_or(data, "font_size", 12);
    initial.bold = bool_or(data, "bold", false);
    initial.italic = bool_or(data, "italic", false);
    initial.underline = bool_or(data, "underline", false);
    initial.line_spacing = real_or(data, "line_spacing", 0.8);
    initial.alignment = text_or(data, "text_alignment", QStringLiteral("center")).toLower();
    initial.rotation = int_or(data, "rotation", 0);
    return initial;
}

// Rounds to two decimals, ties to even.
double round_two_decimals(double value) { return std::nearbyint(value * 100.0) / 100.0; }

} // namespace

TextPropertiesDialog::TextPropertiesDialog(QWidget *parent, const Record &data) : QDialog(parent)
{
    const Initial initial = read_initial(data);

    setWindowTitle(QStringLiteral("Propriedades do texto"));
    setModal(true);
    setFixedWidth(420);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout();
    layout->addLayout(form);

    // The editor with the note that shows once the text stands at the most a block holds.
    auto *text_column = new QWidget(this);
    auto *text_layout = new QVBoxLayout(text_column);
    text_layout->setContentsMargins(0, 0, 0, 0);
    text_edit = new QPlainTextEdit(text_column);
    text_edit->setMinimumHeight(84);
    text_edit->setPlainText(initial.text);
    text_layout->addWidget(text_edit);
    text_limit_label = TextLengthLimit::make_note(text_column);
    new TextLengthLimit(text_edit, text_rules::max_block_chars(), text_limit_label);
    text_layout->addWidget(text_limit_label);
    form->addRow(QStringLiteral("Texto:"), text_column);

    font_combo = new QFontComboBoxFixed(this);
    font_combo->setCurrentFontByFamily(initial.family);
    form->addRow(QStringLiteral("Fonte:"), font_combo);

    size_spin = new QSpinBox(this);
    size_spin->setRange(initial.min_size, MAX_FONT_SIZE);
    size_spin->setValue(initial.size);
    form->addRow(QStringLiteral("Tamanho:"), size_spin);

    auto *style_row = new QWidget(this);
    auto *style_layout = new QHBoxLayout(style_row);
    style_layout->setContentsMargins(0, 0, 0, 0);
    bold_check = new QCheckBox(QStringLiteral("Negrito"), style_row);
    italic_check = new QCheckBox(QStringLiteral("Itálico"), style_row);
    underline_check = new QCheckBox(QStringLiteral("Sublinhado"), style_row);
    bold_check->setChecked(initial.bold);
    italic_check->setChecked(initial.italic);
    underline_check->setChecked(initial.underline);
    style_layout->addWidget(bold_check);
    style_layout->addWidget(italic_check);
    style_layout->addWidget(underline_check);
    style_layout->addStretch();
    form->addRow(QStringLiteral("Estilo:"), style_row);

    line_spacing_spin = new QDoubleSpinBox(this);
    line_spacing_spin->setDecimals(2);
    line_spacing_spin->setSingleStep(0.01);
    line_spacing_spin->setRange(0.7, 1.0);
    line_spacing_spin->setValue(initial.line_spacing);
    form->addRow(QStringLiteral("Espaçamento entre linhas:"), line_spacing_spin);

    auto *align_row = new QWidget(this);
    auto *align_layout = new QHBoxLayout(align_row);
    align_layout->setContentsMargins(0, 0, 0, 0);
    align_layout->setSpacing(6);
    align_group = new QButtonGroup(this);
    align_group->setExclusive(true);
    const QList<QPair<QString, QString>> alignments{{QStringLiteral("left"), QStringLiteral("Esquerda")},
                                                    {QStringLiteral("center"), QStringLiteral("Centro")},
                                                    {QStringLiteral("right"), QStringLiteral("Direita")}};
    for (const auto &[key, label] : alignments) {
        auto *button = new QPushButton(label, align_row);
        button->setCheckable(true);
        button->setMinimumHeight(30);
        align_group->addButton(button);
        align_layout->addWidget(button);
        align_buttons.insert(key, button);
    }
    align_layout->addStretch();
    align_buttons.value(QStringLiteral("center"))->setChecked(true);
    if (initial.alignment == QStringLiteral("left") || initial.alignment == QStringLiteral("right"))
        align_buttons.value(initial.alignment)->setChecked(true);
    form->addRow(QStringLiteral("Alinhamento do texto:"), align_row);

    rotation_combo = rotation_choice::make_rotation_combo(data, this);
    form->addRow(QStringLiteral("Rotação:"), rotation_combo);

    layout->addWidget(ok_cancel_row(this));
}

Record TextPropertiesDialog::values() const
{
    QString alignment = QStringLiteral("center");
    for (auto it = align_buttons.cbegin(); it != align_buttons.cend(); ++it) {
        if (it.value()->isChecked())
            alignment = it.key();
    }

    Record values = Record::object();
    values["text"] = text_edit->toPlainText().toStdString();
    values["font_family"] = font_combo->currentFont().family().toStdString();
    values["font_size"] = size_spin->value();
    values["bold"] = bold_check->isChecked();
    values["italic"] = italic_check->isChecked();
    values["underline"] = underline_check->isChecked();
    values["rotation"] = rotation_choice::selected_rotation(rotation_combo);
    values["line_spacing"] = round_two_decimals(line_spacing_spin->value());
    values["text_alignment"] = alignment.toStdString();
    return values;
}
