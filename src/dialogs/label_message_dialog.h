#pragma once

#include "dialogs/preset_text_choice_dialog.h"

#include <QMap>

// The special message: the operator's saved messages and a choice of text
// alignment ("left", "center" or "right") shown in the preview.
class SpecialMessageDialog : public PresetTextChoiceDialog {
    Q_OBJECT
public:
    explicit SpecialMessageDialog(QWidget *parent = nullptr, const QString &initial_text = QString(),
                                  const QString &initial_alignment = QStringLiteral("center"));

    static PresetTextConfig special_message_config();

    QString selected_alignment() const { return _alignment; }
    // Makes the value the chosen alignment; anything but the three values is ignored.
    void _set_alignment(const QString &alignment);

    // The alignment buttons by value.
    QMap<QString, QPushButton *> alignment_buttons;

protected:
    void _build_extra_controls(QVBoxLayout *root) override;
    void _refresh_preview() override;

private:
    void _refresh_alignment_buttons();

    QString _alignment = QStringLiteral("center");
};
