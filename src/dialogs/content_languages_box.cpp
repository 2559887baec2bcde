#include "dialogs/content_languages_box.h"

#include "base/app_settings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>

#include <memory>

using content_languages::Language;

ContentLanguagesBox::ContentLanguagesBox(const content_languages::Choice &initial, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addStretch();
    auto *caption = new QLabel(QStringLiteral("Idiomas do conteúdo:"), this);
    caption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    row->addWidget(caption);

    auto make_check = [this, row](Language language) {
        auto *check = new QCheckBox(content_languages::display_name(language), this);
        row->addWidget(check);
        return check;
    };
    portuguese_check = make_check(Language::Portuguese);
    portuguese_check->setChecked(true);
    portuguese_check->setEnabled(false);
    portuguese_check->setToolTip(QStringLiteral("O português é sempre escrito, e sempre primeiro."));
    spanish_check = make_check(Language::Spanish);
    spanish_check->setChecked(initial.has(Language::Spanish));
    english_check = make_check(Language::English);
    english_check->setChecked(initial.has(Language::English));
    one_per_line_check = new QCheckBox(QStringLiteral("Um idioma por linha"), this);
    one_per_line_check->setChecked(initial.one_per_line);
    one_per_line_check->setToolTip(QStringLiteral("Cada idioma em linhas próprias, em vez dos nomes separados por \" / \"."));
    row->addSpacing(12);
    row->addWidget(one_per_line_check);
    row->addStretch();

    for (QCheckBox *check : {spanish_check, english_check, one_per_line_check})
        connect(check, &QCheckBox::toggled, this, [this] {
            _remember();
            emit choiceChanged();
        });
}

content_languages::Choice ContentLanguagesBox::choice() const
{
    QList<Language> languages{Language::Portuguese};
    if (spanish_check->isChecked())
        languages << Language::Spanish;
    if (english_check->isChecked())
        languages << Language::English;
    return {languages, one_per_line_check->isChecked()};
}

void ContentLanguagesBox::_remember()
{
    const std::unique_ptr<QSettings> settings(open_app_settings(nullptr));
    content_languages::write_choice(*settings, choice());
}
