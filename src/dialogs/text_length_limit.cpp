#include "dialogs/text_length_limit.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Characters of the editor's plain text: the document counts one more, its
// final paragraph end.
int plain_length(const QTextDocument *document) { return document->characterCount() - 1; }

} // namespace

TextLengthLimit::TextLengthLimit(QPlainTextEdit *edit, int max_chars, QLabel *note)
    : QObject(edit), _plain(edit), _max_chars(max_chars), _note(note)
{
    _note->setText(note_for(max_chars));
    _note->hide();
    // The change's place is noted as it happens; the text is trimmed once the
    // document has finished the edit, when changing it again is safe.
    connect(edit->document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (!_trimming) {
            _change_position = position;
            _change_added = added;
        }
    });
    connect(edit->document(), &QTextDocument::contentsChanged, this,
            [this] { _on_plain_change(_change_position, _change_added); });
    // A text set before the limit was attached is held to it as well.
    if (plain_length(edit->document()) > _max_chars)
        _on_plain_change(0, plain_length(edit->document()));
}

TextLengthLimit::TextLengthLimit(QLineEdit *edit, int max_chars, QLabel *note) : QObject(edit), _max_chars(max_chars), _note(note)
{
    _note->setText(note_for(max_chars));
    _note->hide();
    // The line edit drops what goes beyond its maximum by itself.
    edit->setMaxLength(max_chars);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { _show_note(text.size() >= _max_chars); });
    _show_note(edit->text().size() >= _max_chars);
}

QString TextLengthLimit::note_for(int max_chars)
{
    return QStringLiteral("Limite de %1 caracteres atingido: o que passar disso não é inserido.")
        .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(max_chars));
}

QLabel *TextLengthLimit::make_note(QWidget *parent)
{
    auto *note = new QLabel(parent);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #b91c1c; font-size: 12px; font-weight: 600;"));
    note->hide();
    return note;
}

void TextLengthLimit::_on_plain_change(int position, int added)
{
    if (_trimming)
        return;
    QTextDocument *document = _plain->document();
    const int excess = plain_length(document) - _max_chars;
    if (excess > 0) {
        // Drop the end of what has just come in; what was there before stays.
        const int inserted_end = std::min(position + added, plain_length(document));
        int cut_end = inserted_end;
        int cut_start = std::max(0, inserted_end - excess);
        // Never split a character made of two UTF-16 units.
        if (cut_start > 0 && document->characterAt(cut_start).isLowSurrogate())
            --cut_start;
        if (cut_end - cut_start < excess) {
            // The change was smaller than the excess (the text came in before the limit held).
            cut_start = _max_chars;
            cut_end = plain_length(document);
            if (cut_start > 0 && document->characterAt(cut_start).isLowSurrogate())
                --cut_start;
        }
        _trimming = true;
        QTextCursor cursor(document);
        cursor.setPosition(cut_start);
        cursor.setPosition(cut_end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        _trimming = false;
        QTextCursor caret = _plain->textCursor();
        caret.setPosition(std::min(cut_start, plain_length(document)));
        _plain->setTextCursor(caret);
    }
    _show_note(plain_length(document) >= _max_chars);
}

void TextLengthLimit::_show_note(bool at_limit) { _note->setVisible(at_limit); }
