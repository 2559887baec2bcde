#pragma once

#include <QString>
#include <QStringList>

// Rules for the texts of the label's content, shared by the text item, the
// dialogs and the content assistants. Pure functions, no widgets.
namespace text_rules {

// CR LF and CR become LF; lines holding only "&nbsp;" or "&#160;" become empty.
QString clean_text(const QString &text);

// Every tab becomes one space: a text block has no tab stops, and a tab typed
// or pasted into an assistant would otherwise reach the label and the saved texts.
QString tabs_as_spaces(const QString &text);

// The text of an upper-case block: every letter upper-cased (full case
// mapping: "straße" becomes "STRASSE"), except in the name of a field
// ("{{lote}}") whose upper-case form would no longer be the same field
// ("{{straße}}" stays as written; "{{lote}}" becomes "{{LOTE}}").
QString upper_case_text(const QString &text);

// Most characters (UTF-16 units) one text block holds.
int max_block_chars();
// What to tell the operator when `text` is longer than a text block holds;
// empty when it fits.
QString too_long_refusal(const QString &text);

// A horizontal alignment as stored: "left" or "right" in any letter case,
// anything else (the empty text included) "center".
QString normalised_alignment(const QString &value);

} // namespace text_rules
