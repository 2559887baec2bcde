#pragma once

#include "rules/content_languages.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The generic names of textile fibres in the languages of the content, and
// the well-known trade names that a label must not use in their place.
namespace fibre_names {

using content_languages::Language;

// One fibre: its generic name in each language, upper case.
struct Fibre {
    QString portuguese;
    QString spanish;
    QString english;

    QString name(Language language) const;
};

// Every fibre of the Brazilian labelling rules, in the alphabetical order of
// their Portuguese names.
const QList<Fibre> &fibres();
// The Portuguese names, in the same order.
QStringList portuguese_names();

// The fibre one of whose names `name` is, compared without regard to case,
// accents or surrounding spaces; nothing for any other text.
const Fibre *find(const QString &name);
// The languages in which `name` is the fibre's name (several when the names
// are spelt alike: POLIÉSTER is Portuguese and Spanish).
QList<Language> languages_of(const Fibre &fibre, const QString &name);

// A trade name and the generic fibre name (Portuguese) that it stands for.
struct TradeName {
    QString name;
    QString generic;
};

// Trade names of elastane, lyocell, polyamide and polyester fibres that are
// often written on labels instead of the generic name.
const QList<TradeName> &trade_names();

// The trade name that `material` uses instead of its generic name: one of
// the trade names as a whole word, with no generic name of that fibre (in
// any language) beside it. Nothing when the material names its fibre.
std::optional<TradeName> trade_name_in(const QString &material);

} // namespace fibre_names
