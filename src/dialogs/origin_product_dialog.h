#pragma once

#include "dialogs/preset_text_choice_dialog.h"

// The product origin assistant: four ready texts and the operator's saved origins.
class OriginProductDialog : public PresetTextChoiceDialog {
    Q_OBJECT
public:
    explicit OriginProductDialog(QWidget *parent = nullptr, const QString &initial_text = QString());

    static PresetTextConfig origin_config();
};
