#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QVBoxLayout;

// The grade assistant: the operator picks one size from the standard sizes or
// from the sizes saved earlier, or adds a new one, which is saved at once.
// Saved sizes can be deleted after a confirmation; additions and deletions
// stay even when the dialog is then cancelled. The caller reads
// selected_grade() after an accepted end.
class GradeDialog : public QDialog {
    Q_OBJECT
public:
    static const QStringList &PRESET_GRADES;
    static const QString &SETTINGS_KEY;

    explicit GradeDialog(QWidget *parent = nullptr, const QString &initial_grade = QString());

    QString selected_grade() const { return _selected_grade; }

    void _select_grade(const QString &grade);
    void _add_custom_grade();
    void _delete_custom_grade(const QString &grade);
    void _accept_dialog();

    QSettings *settings = nullptr;
    QString _selected_grade;
    QStringList _custom_options;
    QMap<QString, QPushButton *> _buttons;
    QMap<QString, QPushButton *> _delete_buttons;
    QLineEdit *custom_edit = nullptr;
    QLabel *preview_label = nullptr;
    // Says when the new-size field reaches what a label's text can hold; hidden otherwise.
    QLabel *limit_label = nullptr;
    QPushButton *insert_btn = nullptr;
    QPushButton *cancel_btn = nullptr;
    QPushButton *add_btn = nullptr;

protected:
    // Enter in the new-size field adds the size; it never reaches the dialog's insert button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _rebuild_cards();
    QFrame *_make_card(const QString &grade, bool saved);
    void _refresh_state();
    enum class StoreChange { Added, Deleted };
    // Writes the saved sizes; when the store cannot be written, says so and
    // what that means for the size just added or deleted.
    void _write_custom_options(StoreChange change);
    void _refresh_limit_note();

    QVBoxLayout *_cards_layout = nullptr;
};
