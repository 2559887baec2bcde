#include "ui/dialogs/qr_code_properties_dialog.h"

#include "core/nvx_error.h"
#include "ui/dialogs/dialog_style.h"
#include "ui/items/qr_code_item.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

using namespace record_values;

QRCodePropertiesDialog::QRCodePropertiesDialog(QWidget *parent, const Record &data) : QDialog(parent)
{
    const QString value = text_or(data, "value", QRCodeItem::DEFAULT_VALUE);
    const int rotation = int_or(data, "rotation", 0);

    setWindowTitle(QStringLiteral("Propriedades do QR Code"));
    setModal(true);
    setFixedWidth(420);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout();
    layout->addLayout(form);

    value_edit = new QLineEdit(this);
    value_edit->setText(value);
    form->addRow(QStringLiteral("Conteúdo:"), value_edit);

    rotation_combo = new QComboBox(this);
    rotation_combo->addItems({QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")});
    const int rotation_index = rotation_combo->findText(QString::number(rotation));
    if (rotation_index >= 0)
        rotation_combo->setCurrentIndex(rotation_index);
    form->addRow(QStringLiteral("Rotação:"), rotation_combo);

    layout->addWidget(ok_cancel_row(this));
}

Record QRCodePropertiesDialog::values() const
{
    Record values = Record::object();
    values["value"] = value_edit->text().toStdString();
    values["rotation"] = rotation_combo->currentText().toInt();
    return values;
}

void QRCodePropertiesDialog::accept()
{
    try {
        QRCodeItem::_render_qr(value_edit->text());
    } catch (const NvxError &error) {
        QMessageBox::warning(this, QStringLiteral("QR Code"),
                             QStringLiteral("O conteúdo é longo demais para um QR code.\n\n") + error.message());
        return;
    }
    QDialog::accept();
}
