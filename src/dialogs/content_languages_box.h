#pragma once

#include "rules/content_languages.h"

#include <QWidget>

class QCheckBox;

// "Idiomas do conteúdo": Portuguese (always, and always first), Spanish and
// English, and whether each language takes lines of its own. Each change
// the operator makes is remembered in the settings store at once, as the
// choice that the next assistant starts from.
class ContentLanguagesBox : public QWidget {
    Q_OBJECT
public:
    explicit ContentLanguagesBox(const content_languages::Choice &initial, QWidget *parent = nullptr);

    content_languages::Choice choice() const;

    QCheckBox *portuguese_check = nullptr;
    QCheckBox *spanish_check = nullptr;
    QCheckBox *english_check = nullptr;
    QCheckBox *one_per_line_check = nullptr;

signals:
    void choiceChanged();

private:
    void _remember();
};
