#include "dialogs/label_config_dialog.h"

#include "dialogs/dialog_style.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// Range and decimals go before the value, so the value is held within them.
QDoubleSpinBox *mm_spin(QWidget *parent, double minimum, double maximum, double value)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setDecimals(2);
    spin->setSuffix(QStringLiteral(" mm"));
    spin->setValue(value);
    return spin;
}

// A typed value outside the field's range (5 in a field that starts at 10)
// is raised or lowered to the nearest allowed value instead of being dropped.
void correct_to_nearest(const QList<QAbstractSpinBox *> &spins)
{
    for (QAbstractSpinBox *spin : spins)
        spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

} // namespace

LabelConfigDialog::LabelConfigDialog(QWidget *parent, double width_mm, double height_mm, int columns, double margin_left_mm,
                                     double margin_right_mm, double column_spacing_mm)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Configurar etiqueta"));
    setModal(true);
    auto *form = new QFormLayout(this);

    width_spin = mm_spin(this, 10, 1000, width_mm);
    height_spin = mm_spin(this, 10, 1000, height_mm);
    columns_spin = new QSpinBox(this);
    columns_spin->setRange(1, 20);
    columns_spin->setValue(columns);
    margin_left_spin = mm_spin(this, -1000, 1000, margin_left_mm);
    margin_right_spin = mm_spin(this, -1000, 1000, margin_right_mm);
    column_spacing_spin = mm_spin(this, 0, 1000, column_spacing_mm);
    const QList<QAbstractSpinBox *> spins{width_spin,       height_spin,       columns_spin,
                                          margin_left_spin, margin_right_spin, column_spacing_spin};
    correct_to_nearest(spins);

    form->addRow(QStringLiteral("Largura:"), width_spin);
    form->addRow(QStringLiteral("Altura:"), height_spin);
    form->addRow(QStringLiteral("Colunas:"), columns_spin);
    form->addRow(QStringLiteral("Margem esquerda:"), margin_left_spin);
    form->addRow(QStringLiteral("Margem direita:"), margin_right_spin);
    form->addRow(QStringLiteral("Espaçamento entre colunas:"), column_spacing_spin);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    dialog_style::_style_ok_cancel_buttons(ok, cancel);
    // Whatever confirms the dialog (Enter, a click, a shortcut), each field first
    // takes what was typed into it, corrected, and shows it.
    connect(buttons, &QDialogButtonBox::accepted, this, [this, spins] {
        for (QAbstractSpinBox *spin : spins)
            spin->interpretText();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);

    QTimer::singleShot(0, this, &LabelConfigDialog::_focus_width_field);
}

Record LabelConfigDialog::values() const
{
    Record values = Record::object();
    values["width_mm"] = width_spin->value();
    values["height_mm"] = height_spin->value();
    values["columns"] = columns_spin->value();
    values["margin_left_mm"] = margin_left_spin->value();
    values["margin_right_mm"] = margin_right_spin->value();
    values["column_spacing_mm"] = column_spacing_spin->value();
    return values;
}

void LabelConfigDialog::_focus_width_field()
{
    width_spin->setFocus(Qt::OtherFocusReason);
    if (QLineEdit *editor = width_spin->findChild<QLineEdit *>())
        editor->selectAll();
}
