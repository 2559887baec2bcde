#pragma once

#include "editor/button_looks.h"

#include <QString>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace dialog_style {

// Gives the buttons that are given the texts "OK" and "Cancelar" and their looks.
void _style_ok_cancel_buttons(QPushButton *ok_button, QPushButton *cancel_button);

// Plain text as HTML that keeps every line break and run of spaces and lets
// nothing in the text act as markup.
QString _html_preview_lines(const QString &text);

// As _html_preview_lines, but a long line can wrap in a word-wrapped label:
// of each run of spaces between two words the last stays an ordinary space
// (the rest keep their width as no-break spaces), and a word of more than 24
// characters gets an invisible break opportunity every 16.
QString _html_wrapping_preview_lines(const QString &text);

// Plain text in which every word of more than 24 characters gets an invisible
// break opportunity (a zero-width space) every 16, so that a word-wrapped
// label can wrap it instead of cutting it.
QString _breakable_words(const QString &text);

// Empties the lines that hold only an HTML no-break space; CR LF and CR become LF.
QString _clean_nbsp_lines(const QString &text);

} // namespace dialog_style

// The large centred title of the assistants' dialogs (22 px, bold), added to
// `layout`; `pixel_size` for a smaller one.
QLabel *add_dialog_title(QVBoxLayout *layout, QWidget *parent, const QString &text, int pixel_size = 22);
// The grey centred explanation under such a title, wrapped.
QLabel *add_dialog_subtitle(QVBoxLayout *layout, QWidget *parent, const QString &text);

// A button box with a styled "OK" (accepts the dialog) and "Cancelar" (rejects it).
QDialogButtonBox *ok_cancel_row(QDialog *dialog);

// The totals of a print run (grade, order): a bold centred line in a light
// rounded box, added to `layout`.
QLabel *add_run_totals(QVBoxLayout *layout, QWidget *parent);
// The "Imprimir" (accepts; grey while disabled) and "Cancelar" (rejects)
// buttons of a print run, in a box added to `layout`.
QDialogButtonBox *add_run_buttons(QVBoxLayout *layout, QDialog *dialog, QPushButton **print, QPushButton **cancel);

// Style sheet of the rounded question buttons ("Sim", "Não", "Cancelar").
QString question_button_style(const QString &background, const QString &hover, int min_width);
