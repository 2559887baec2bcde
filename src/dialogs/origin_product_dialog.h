#pragma once

#include "dialogs/preset_text_choice_dialog.h"
#include "rules/content_languages.h"

#include <optional>

class ContentLanguagesBox;

// The product origin assistant: four ready texts and the operator's saved
// origins, written in the languages of the content.
class OriginProductDialog : public PresetTextChoiceDialog {
    Q_OBJECT
public:
    // `languages`: those of the block being edited; without them, the operator's remembered choice.
    explicit OriginProductDialog(QWidget *parent = nullptr, const QString &initial_text = QString(),
                                 std::optional<content_languages::Choice> languages = std::nullopt);

    static PresetTextConfig origin_config();

    // The chosen text with its translations, as it goes on the label.
    QString text_for_label() const;

    ContentLanguagesBox *languages_box = nullptr;

protected:
    void _build_extra_controls(QVBoxLayout *root) override;
    void _refresh_preview() override;

private:
    content_languages::Choice _initial_languages;
};
