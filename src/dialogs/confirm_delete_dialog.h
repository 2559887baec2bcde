#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Small modal question before a saved option is deleted: "Sim" accepts,
// "Não", Escape and the close button reject.
class ConfirmDeleteDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConfirmDeleteDialog(QWidget *parent = nullptr, const QString &title = QStringLiteral("Confirmar exclusão"),
                                 const QString &message = QStringLiteral("Deseja excluir este item?"));

    QLabel *message_label = nullptr;
    QPushButton *yes_button = nullptr;
    QPushButton *no_button = nullptr;
};
