#pragma once

#include "model/record_values.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

// Edits the content and the rotation of one QR code item. It is given the
// item's record and changes nothing itself. OK is refused, with a message
// box, for a content too long for the largest QR symbol, so that no item is
// made that could not be drawn; the dialog then stays open. A content with
// fields ("https://exemplo.com.br/{{REF}}") is filled and encoded row by row
// as the label prints: only the text around its fields is checked here.
class QRCodePropertiesDialog : public QDialog {
    Q_OBJECT

public:
    // Throws NvxError when the record's rotation cannot be converted.
    QRCodePropertiesDialog(QWidget *parent, const Record &data);

    // Keys, in order: value (the field's text as it stands), rotation.
    Record values() const;

    QLineEdit *value_edit = nullptr;
    // Shown while the content stands at the most characters a QR code holds.
    QLabel *value_limit_label = nullptr;
    QComboBox *rotation_combo = nullptr;

public slots:
    void accept() override;
};
