#pragma once

#include <QString>

class QDialogButtonBox;
class QPushButton;
class QWidget;

// The look of the insert and cancel buttons of the content assistants: a
// green insert button that turns grey while disabled, an orange cancel button.
extern const QString ASSISTANT_INSERT_STYLE;
extern const QString ASSISTANT_CANCEL_STYLE;

// Gives the buttons that are given their assistant look; texts stay as they are.
void apply_assistant_button_look(QPushButton *insert_button, QPushButton *cancel_button);

// The assistants' row of "Inserir" (the default button) and "Cancelar" in
// their look; the buttons are handed back for the caller to connect.
QDialogButtonBox *assistant_button_row(QWidget *parent, QPushButton **insert_button, QPushButton **cancel_button);
