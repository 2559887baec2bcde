#include "dialogs/frame_properties_dialog.h"

#include "dialogs/dialog_style.h"
#include "dialogs/rotation_choice.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace {

// Widths in scene units, 0.1 to 20.0 with one decimal; values outside the
// range are held to it.
QDoubleSpinBox *width_spin(QWidget *parent, double value)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setRange(0.1, 20.0);
    spin->setDecimals(1);
    spin->setSuffix(QStringLiteral(" px"));
    spin->setValue(value);
    return spin;
}

} // namespace

FramePropertiesDialog::FramePropertiesDialog(QWidget *parent, const Record &data) : QDialog(parent)
{
    using namespace record_values;
    setWindowTitle(QStringLiteral("Propriedades da moldura"));
    setFixedWidth(320);

    auto *form = new QFormLayout(this);
    line_width_h_spin = width_spin(this, real_or(data, "line_width_h", 1.0));
    line_width_v_spin = width_spin(this, real_or(data, "line_width_v", 1.0));
    rotation_combo = rotation_choice::make_rotation_combo(data, this);
    form->addRow(QStringLiteral("Linha horizontal:"), line_width_h_spin);
    form->addRow(QStringLiteral("Linha vertical:"), line_width_v_spin);
    form->addRow(QStringLiteral("Rotação:"), rotation_combo);
    form->addRow(ok_cancel_row(this));
}

Record FramePropertiesDialog::values() const
{
    Record values = Record::object();
    values["line_width_h"] = line_width_h_spin->value();
    values["line_width_v"] = line_width_v_spin->value();
    values["rotation"] = rotation_choice::selected_rotation(rotation_combo);
    return values;
}
