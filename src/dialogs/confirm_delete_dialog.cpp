#include "dialogs/confirm_delete_dialog.h"

#include "dialogs/dialog_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDeleteDialog::ConfirmDeleteDialog(QWidget *parent, const QString &title, const QString &message) : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(420);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);

    message_label = new QLabel(message, this);
    message_label->setWordWrap(true);
    message_label->setAlignment(Qt::AlignCenter);
    message_label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #222;"));
    layout->addWidget(message_label);

    yes_button = new QPushButton(QStringLiteral("Sim"), this);
    no_button = new QPushButton(QStringLiteral("Não"), this);
    yes_button->setStyleSheet(question_button_style(QStringLiteral("#16a34a"), QStringLiteral("#15803d"), 110));
    no_button->setStyleSheet(question_button_style(QStringLiteral("#dc2626"), QStringLiteral("#b91c1c"), 110));
    connect(yes_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(no_button, &QPushButton::clicked, this, &QDialog::reject);
    // Enter alone never deletes: "Não" is the default and holds the focus.
    yes_button->setAutoDefault(false);
    no_button->setDefault(true);
    no_button->setFocus();

    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(yes_button);
    row->addWidget(no_button);
    row->addStretch();
    layout->addLayout(row);
}
