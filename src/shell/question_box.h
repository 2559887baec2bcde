#pragma once

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The window's coloured questions: "Sim" green, "Não" red, "Cancelar" orange.
// Either a dialog built from a warning sign, its texts and a centred row of
// answers, or, for a plain question, the system's message box with the same
// two coloured answers.
class QuestionBox : public QDialog {
    Q_OBJECT
public:
    // The dialog's result for each answer; Escape and closing the dialog give Cancel.
    enum Answer { Cancel = 0, Yes = 1, No = 2 };

    QuestionBox(QWidget *parent, const QString &title, int spacing = 14);

    // The sign "⚠", `size_px` high, in `color`.
    void add_sign(int size_px, const QString &color);
    // A word-wrapped text, centred or flush left.
    QLabel *add_text(const QString &text, const QString &style, bool centred = true);
    // The answer's button at the end of the row; the `focused` one takes Enter and the focus.
    QPushButton *add_answer(Answer answer, bool focused = false);
    // Shows the question modally and returns the answer.
    Answer ask();

    // "Sim" and "Não" in the system's question box; true for "Sim". Escape answers "Não".
    static bool ask_yes_no(QWidget *parent, const QString &title, const QString &text, Answer default_answer);

private:
    QVBoxLayout *_layout = nullptr;
    QHBoxLayout *_row = nullptr;
    QPushButton *_focused = nullptr;
};
