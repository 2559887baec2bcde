#pragma once

#include <QString>

// Ways to show an operator's text that may be far longer than a dialog is
// wide: made breakable for word-wrapped labels, shortened for one-line
// mentions, cut into lines for tooltips. Only what is shown changes; the text
// itself is kept and used whole.
namespace long_text_display {

// The text with a zero-width space after every space and after every
// character of a run of more than `longest_run` non-space characters, so that
// a word-wrapped label breaks a line at a space, and inside a word only when
// the word alone would be too wide. Short words stay whole.
QString breakable(const QString &text, int longest_run = 16);

// The text itself when it has at most `max_chars` characters; otherwise its
// beginning and its end around an ellipsis, `max_chars` characters in all.
QString shortened(const QString &text, int max_chars = 120);

// The whole text for a tooltip (tooltips do not wrap plain text): cut into
// lines of at most `line_chars` characters, at most `max_chars` characters
// in all, the rest replaced by an ellipsis.
QString tooltip_lines(const QString &text, int line_chars = 50, int max_chars = 2000);

} // namespace long_text_display
