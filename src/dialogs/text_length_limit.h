#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Keeps an editor's text within a number of characters (UTF-16 units) and
// says so: what is typed or pasted beyond the limit is dropped, the text
// already there stays, and the note label shows while the text stands at
// the limit. The note belongs to the caller's layout; it starts hidden.
class TextLengthLimit : public QObject {
    Q_OBJECT
public:
    TextLengthLimit(QPlainTextEdit *edit, int max_chars, QLabel *note);
    TextLengthLimit(QLineEdit *edit, int max_chars, QLabel *note);

    int max_chars() const { return _max_chars; }
    // The note's text for a limit of `max_chars`.
    static QString note_for(int max_chars);

    // A small red note for under an editor, hidden.
    static QLabel *make_note(QWidget *parent);

private:
    void _on_plain_change(int position, int added);
    void _show_note(bool at_limit);

    QPlainTextEdit *_plain = nullptr;
    int _max_chars;
    QLabel *_note;
    bool _trimming = false;
    int _change_position = 0;
    int _change_added = 0;
};
