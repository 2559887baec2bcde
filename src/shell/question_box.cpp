#include "shell/question_box.h"

#include "dialogs/dialog_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct AnswerLook {
    const char *text;
    const char *background;
    const char *hover;
};

AnswerLook look_of(QuestionBox::Answer answer)
{
    switch (answer) {
    case QuestionBox::Yes:
        return {"Sim", "#16a34a", "#15803d"};
    case QuestionBox::No:
        return {"Não", "#dc2626", "#b91c1c"};
    case QuestionBox::Cancel:
        break;
    }
    return {"Cancelar", "#ff7a00", "#e86f00"};
}

QString answer_style(QuestionBox::Answer answer)
{
    const AnswerLook look = look_of(answer);
    return question_button_style(QString::fromLatin1(look.background), QString::fromLatin1(look.hover), 90);
}

} // namespace

QuestionBox::QuestionBox(QWidget *parent, const QString &title, int spacing) : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(20, 18, 20, 18);
    _layout->setSpacing(spacing);
}

void QuestionBox::add_sign(int size_px, const QString &color)
{
    auto *sign = new QLabel(QStringLiteral("⚠"), this);
    sign->setAlignment(Qt::AlignCenter);
    sign->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; font-weight: 900;").arg(size_px).arg(color));
    _layout->addWidget(sign);
}

QLabel *QuestionBox::add_text(const QString &text, const QString &style, bool centred)
{
    auto *label = new QLabel(text, this);
    label->setWordWrap(true);
    if (centred)
        label->setAlignment(Qt::AlignCenter);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    _layout->addWidget(label);
    return label;
}

QPushButton *QuestionBox::add_answer(Answer answer, bool focused)
{
    if (!_row) {
        _row = new QHBoxLayout;
        _row->addStretch();
    }
    const QString text = QString::fromUtf8(look_of(answer).text);
    auto *button = new QPushButton(text, this);
    button->setObjectName(text);
    button->setMinimumWidth(110);
    button->setStyleSheet(answer_style(answer));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
    _row->addWidget(button);
    if (focused)
        _focused = button;
    return button;
}

QuestionBox::Answer QuestionBox::ask()
{
    if (_row) {
        _row->addStretch();
        _layout->addLayout(_row);
        _row = nullptr;
    }
    if (_focused) {
        _focused->setDefault(true);
        _focused->setFocus();
    }
    const int result = exec();
    return result == Yes || result == No ? Answer(result) : Cancel;
}

bool QuestionBox::ask_yes_no(QWidget *parent, const QString &title, const QString &text, Answer default_answer)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QString::fromUtf8(look_of(Yes).text), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QString::fromUtf8(look_of(No).text), QMessageBox::NoRole);
    yes->setStyleSheet(answer_style(Yes));
    no->setStyleSheet(answer_style(No));
    box.setDefaultButton(default_answer == Yes ? yes : no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}
