#pragma once

#include "rules/content_languages.h"

#include <QList>
#include <QString>
#include <QStringList>

// The care instructions in words that go with the care symbols: one short
// instruction per symbol file, in each language of the content.
namespace care_instructions {

using content_languages::Choice;
using content_languages::Language;

// One symbol's instruction in each language, upper case.
struct Instruction {
    QString portuguese;
    QString spanish;
    QString english;

    QString text(Language language) const;
};

// The instruction of a symbol file, found by its category folder and its
// file name without the extension ("4 Passadoria" and "04 - Não passar a
// ferro"), wherever the file lies; nullptr for a file of no known symbol.
const Instruction *for_symbol(const QString &path);

// The keys of the table ("1 Lavagem/07 - Lavagem a 40 °C"), in table order.
QStringList symbol_keys();

// The text of the block "Instruções de cuidado" for the symbols: their
// instructions in process order (washing, bleaching, drying, ironing,
// professional cleaning; the files' own order within a process), one line
// per symbol with the languages joined by " / ", or with one language per
// line the Portuguese lines first, then those of each further language.
// Symbols without an instruction are left out; empty when none has one.
QString instructions_text(const QStringList &symbol_paths, const Choice &choice);

// The languages in which `line` is the instruction of some symbol.
QList<Language> languages_of(const QString &line);

} // namespace care_instructions
