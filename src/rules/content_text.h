#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;

// Text rules of the content assistants: the normalisation every chosen text
// goes through, the reading of the operator's saved texts, and the measures
// that follow from a text's lines. Pure functions, no widgets.
namespace content_text {

// Tabs become spaces; CR LF and lone CR become LF; trailing white space (any Unicode white space,
// the no-break space included) leaves every line; blank lines before the
// first and after the last text line go; every line is upper-cased with the
// full Unicode mapping ("ß" becomes "SS"). Leading spaces and blank lines
// between text lines stay.
QString normalize_text(const QString &value);

// Number of lines of a text: LF count plus one.
int line_count(const QString &text);

// Minimum height in pixels of an option card showing the text: 58 for one line, 22 more per further line.
int option_height_for_text(const QString &text);

// The saved texts held in a settings value: a list of texts, or one text as a
// list of one (an empty text as none). Entries are normalised; empty ones,
// repeats (the first wins) and those equal to a ready text are dropped. Any
// other shape (a number, a map) holds no saved texts; in a list only the
// texts count.
QStringList saved_texts_from_value(const QVariant &stored, const QStringList &ready_texts);

// The saved texts stored under `key`, read by saved_texts_from_value.
QStringList read_saved_texts(const QSettings &settings, const QString &key, const QStringList &ready_texts);
// Writes the whole list under `key` at once; false when the store could not be written.
bool write_saved_texts(QSettings &settings, const QString &key, const QStringList &texts);

// The font size an assistant gives a block it edits: the integer part of the
// block's size, `fallback` when that is zero or less, and never below 8.
int edited_font_size(double size, int fallback = 8);
// The line spacing an assistant gives a block it edits: 0.8 when zero, then
// kept within 0.7 … 1.0.
double edited_line_spacing(double spacing);

} // namespace content_text
