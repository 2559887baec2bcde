#include "dialogs/assistant_button_look.h"

#include <QDialogButtonBox>
#include <QPushButton>

// The focused button shows a dark frame in place of two pixels of its padding,
// so that it keeps its size.
const QString ASSISTANT_INSERT_STYLE =
    QStringLiteral("QPushButton { background-color: #16a34a; color: white; font-weight: 700; border: none;"
                   " border-radius: 8px; padding: 8px 18px; }"
                   " QPushButton:hover { background-color: #15803d; }"
                   " QPushButton:disabled { background-color: #9ca3af; color: #f3f4f6; }"
                   " QPushButton:focus { border: 2px solid #111827; padding: 6px 16px; }");

const QString ASSISTANT_CANCEL_STYLE =
    QStringLiteral("QPushButton { background-color: #f97316; color: white; font-weight: 700; border: none;"
                   " border-radius: 8px; padding: 8px 18px; }"
                   " QPushButton:hover { background-color: #ea580c; }"
                   " QPushButton:focus { border: 2px solid #111827; padding: 6px 16px; }");

void apply_assistant_button_look(QPushButton *insert_button, QPushButton *cancel_button)
{
    if (insert_button)
        insert_button->setStyleSheet(ASSISTANT_INSERT_STYLE);
    if (cancel_button)
        cancel_button->setStyleSheet(ASSISTANT_CANCEL_STYLE);
}

QDialogButtonBox *assistant_button_row(QWidget *parent, QPushButton **insert_button, QPushButton **cancel_button)
{
    auto *buttons = new QDialogButtonBox(parent);
    *insert_button = buttons->addButton(QStringLiteral("Inserir"), QDialogButtonBox::AcceptRole);
    *cancel_button = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    apply_assistant_button_look(*insert_button, *cancel_button);
    (*insert_button)->setDefault(true);
    return buttons;
}
