#include "dialogs/qr_code_properties_dialog.h"

#include "dialogs/rotation_choice.h"

#include "base/nvx_error.h"
#include "dialogs/dialog_style.h"
#include "dialogs/text_length_limit.h"
#include "editor/qr_code_item.h"
#include "model/data_fields.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

using namespace record_values;

namespace {

// No QR code holds more characters than this (digits, in the largest symbol
// at the lowest error correction); whether a content fits is checked on OK.
constexpr int QR_MOST_CHARS = 7089;

} // namespace

QRCodePropertiesDialog::QRCodePropertiesDialog(QWidget *parent, const Record &data) : QDialog(parent)
{
    const QString value = text_or(data, "value", QRCodeItem::DEFAULT_VALUE);

    setWindowTitle(QStringLiteral("Propriedades do QR Code"));
    setModal(true);
    setFixedWidth(420);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout();
    layout->addLayout(form);

    value_edit = new QLineEdit(this);
    value_edit->setText(value);
    form->addRow(QStringLiteral("Conteúdo:"), value_edit);
    value_limit_label = TextLengthLimit::make_note(this);
    new TextLengthLimit(value_edit, QR_MOST_CHARS, value_limit_label);
    form->addRow(QString(), value_limit_label);

    rotation_combo = rotation_choice::make_rotation_combo(data, this);
    form->addRow(QStringLiteral("Rotação:"), rotation_combo);

    layout->addWidget(ok_cancel_row(this));
}

Record QRCodePropertiesDialog::values() const
{
    Record values = Record::object();
    values["value"] = value_edit->text().toStdString();
    values["rotation"] = rotation_choice::selected_rotation(rotation_combo);
    return values;
}

void QRCodePropertiesDialog::accept()
{
    try {
        // A content with fields is encoded row by row; what is written around
        // the fields must fit on its own.
        QRCodeItem::_render_qr(data_fields::fill_fields(value_edit->text(), [](const QString &) { return QString(); }));
    } catch (const NvxError &error) {
        QMessageBox::warning(this, QStringLiteral("QR Code"),
                             QStringLiteral("O conteúdo é longo demais para um QR code.\n\n") + error.message());
        return;
    }
    QDialog::accept();
}
