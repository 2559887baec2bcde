#pragma once

#include "dialogs/preset_text_choice_dialog.h"

// The manufacturer's CNPJ line: no ready texts, only those the operator saved.
class CNPJManufacturerDialog : public PresetTextChoiceDialog {
    Q_OBJECT
public:
    explicit CNPJManufacturerDialog(QWidget *parent = nullptr, const QString &initial_text = QString());

    static PresetTextConfig cnpj_config();
};
