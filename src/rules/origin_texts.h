#pragma once

#include "rules/content_languages.h"

#include <QList>
#include <QString>
#include <optional>

// The origin texts of a label in the languages of the content: "FEITO NO
// BRASIL" / "HECHO EN BRASIL" / "MADE IN BRAZIL", "INDÚSTRIA BRASILEIRA",
// and "FABRICADO NA CHINA" and its kin for the usual countries of origin.
namespace origin_texts {

using content_languages::Choice;
using content_languages::Language;

// One origin text in each language, upper case, on one line.
struct OriginText {
    QString portuguese;
    QString spanish;
    QString english;

    QString text(Language language) const;
};

// Every origin text known in the three languages.
const QList<OriginText> &origin_texts();

// The origin text that `text` is in one of its languages (line breaks read
// as spaces; case, accents and spacing do not count); nothing for any other text.
const OriginText *find(const QString &text);
// The languages in which `text` is written, when it is a known origin text.
QList<Language> languages_of(const QString &text);

// The text to put on the label: the Portuguese text as chosen (its line
// breaks kept), then its translations: after " / " on the same line when
// the Portuguese text is one line and the languages share lines, otherwise
// each on a line of its own. A known text chosen in another language is
// written in Portuguese first. A text that is no known origin text, or
// Portuguese alone, is written as it is.
QString translated(const QString &text, const Choice &choice);

// A text written by translated() read back: its Portuguese text and the
// languages and layout of the translations. Any other text is its own
// Portuguese text, with no choice.
struct ReadOrigin {
    QString portuguese;
    std::optional<Choice> choice;
};
ReadOrigin read_origin(const QString &text);

} // namespace origin_texts
