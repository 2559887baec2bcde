#include "rules/origin_texts.h"

#include "rules/composition_text.h"

namespace origin_texts {

QString OriginText::text(Language language) const
{
    return content_languages::in_language(language, portuguese, spanish, english);
}

namespace {

// A country with the preposition and article that Portuguese puts before it
// ("NA CHINA", "NO BRASIL", "EM PORTUGAL"), and its Spanish and English names.
struct Country {
    QString portuguese;
    QString spanish;
    QString english;
};

const QList<Country> COUNTRIES{
    {QStringLiteral("NO BRASIL"), QStringLiteral("BRASIL"), QStringLiteral("BRAZIL")},
    {QStringLiteral("NA ARGENTINA"), QStringLiteral("ARGENTINA"), QStringLiteral("ARGENTINA")},
    {QStringLiteral("NO PARAGUAI"), QStringLiteral("PARAGUAY"), QStringLiteral("PARAGUAY")},
    {QStringLiteral("NO URUGUAI"), QStringLiteral("URUGUAY"), QStringLiteral("URUGUAY")},
    {QStringLiteral("NA BOLÍVIA"), QStringLiteral("BOLIVIA"), QStringLiteral("BOLIVIA")},
    {QStringLiteral("NO CHILE"), QStringLiteral("CHILE"), QStringLiteral("CHILE")},
    {QStringLiteral("NO PERU"), QStringLiteral("PERÚ"), QStringLiteral("PERU")},
    {QStringLiteral("NA COLÔMBIA"), QStringLiteral("COLOMBIA"), QStringLiteral("COLOMBIA")},
    {QStringLiteral("NO MÉXICO"), QStringLiteral("MÉXICO"), QStringLiteral("MEXICO")},
    {QStringLiteral("EM PORTUGAL"), QStringLiteral("PORTUGAL"), QStringLiteral("PORTUGAL")},
    {QStringLiteral("NA CHINA"), QStringLiteral("CHINA"), QStringLiteral("CHINA")},
    {QStringLiteral("NA ÍNDIA"), QStringLiteral("LA INDIA"), QStringLiteral("INDIA")},
    {QStringLiteral("EM BANGLADESH"), QStringLiteral("BANGLADÉS"), QStringLiteral("BANGLADESH")},
    {QStringLiteral("NO VIETNÃ"), QStringLiteral("VIETNAM"), QStringLiteral("VIETNAM")},
    {QStringLiteral("NA INDONÉSIA"), QStringLiteral("INDONESIA"), QStringLiteral("INDONESIA")},
    {QStringLiteral("NO PAQUISTÃO"), QStringLiteral("PAKISTÁN"), QStringLiteral("PAKISTAN")},
    {QStringLiteral("NO CAMBOJA"), QStringLiteral("CAMBOYA"), QStringLiteral("CAMBODIA")},
    {QStringLiteral("NA TURQUIA"), QStringLiteral("TURQUÍA"), QStringLiteral("TURKEY")},
    {QStringLiteral("NA ITÁLIA"), QStringLiteral("ITALIA"), QStringLiteral("ITALY")},
};

// "FEITO NO …" / "HECHO EN …" / "MADE IN …" and its kin.
struct Verb {
    QString portuguese;
    QString spanish;
    QString english;
};

const QList<Verb> VERBS{
    {QStringLiteral("FEITO"), QStringLiteral("HECHO"), QStringLiteral("MADE")},
    {QStringLiteral("FABRICADO"), QStringLiteral("FABRICADO"), QStringLiteral("MADE")},
    {QStringLiteral("PRODUZIDO"), QStringLiteral("PRODUCIDO"), QStringLiteral("PRODUCED")},
};

QString key_of(const QString &text)
{
    return composition_text::folded_for_matching(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified());
}

} // namespace

const QList<OriginText> &origin_texts()
{
    static const QList<OriginText> table = [] {
        QList<OriginText> texts;
        for (const Country &country : COUNTRIES)
            for (const Verb &verb : VERBS)
                texts.append({verb.portuguese + QLatin1Char(' ') + country.portuguese,
                              verb.spanish + QStringLiteral(" EN ") + country.spanish,
                              verb.english + QStringLiteral(" IN ") + country.english});
        texts.append({QStringLiteral("INDÚSTRIA BRASILEIRA"), QStringLiteral("INDUSTRIA BRASILEÑA"),
                      QStringLiteral("BRAZILIAN INDUSTRY")});
        return texts;
    }();
    return table;
}

const OriginText *find(const QString &text)
{
    const QString key = key_of(text);
    if (key.isEmpty())
        return nullptr;
    // The Portuguese texts first: "MADE IN BRAZIL" is the English of both
    // "FEITO" and "FABRICADO NO BRASIL", and reads back as the first.
    for (Language language : content_languages::ALL_LANGUAGES)
        for (const OriginText &origin : origin_texts())
            if (key_of(origin.text(language)) == key)
                return &origin;
    return nullptr;
}

namespace {

// The languages in which `text` is `origin`.
QList<Language> languages_in(const OriginText &origin, const QString &text)
{
    QList<Language> languages;
    const QString key = key_of(text);
    for (Language language : content_languages::ALL_LANGUAGES)
        if (key_of(origin.text(language)) == key)
            languages << language;
    return languages;
}

} // namespace

QList<Language> languages_of(const QString &text)
{
    const OriginText *origin = find(text);
    return origin ? languages_in(*origin, text) : QList<Language>();
}

QString translated(const QString &text, const Choice &choice)
{
    const QList<Language> languages = content_languages::ordered(choice.languages);
    const OriginText *origin = find(text);
    if (languages.size() == 1 || !origin)
        return text;
    // The Portuguese text as the operator broke it into lines, or the table's when chosen in another language.
    const QString portuguese = languages_of(text).contains(Language::Portuguese) ? text : origin->portuguese;
    QStringList translations;
    for (Language language : languages.mid(1))
        translations << origin->text(language);
    if (!choice.one_per_line && !portuguese.contains(QLatin1Char('\n')))
        return content_languages::joined(QStringList{portuguese} + translations);
    QStringList lines{portuguese};
    for (const QString &translation : translations)
        if (!lines.contains(translation))
            lines << translation;
    return lines.join(QLatin1Char('\n'));
}

ReadOrigin read_origin(const QString &text)
{
    const ReadOrigin as_is{text, std::nullopt};
    const QString one_line = text.trimmed();
    // "FEITO NO BRASIL / HECHO EN BRASIL / MADE IN BRAZIL"
    if (!one_line.contains(QLatin1Char('\n')) && one_line.contains(QStringLiteral(" / "))) {
        const QStringList parts = one_line.split(QStringLiteral(" / "));
        const OriginText *origin = find(parts.first());
        if (!origin || !languages_of(parts.first()).contains(Language::Portuguese))
            return as_is;
        QList<Language> languages{Language::Portuguese};
        for (const QString &part : parts.mid(1)) {
            const QList<Language> found = languages_in(*origin, part);
            if (found.isEmpty())
                return as_is;
            languages << found;
        }
        return {parts.first().trimmed(), Choice{content_languages::ordered(languages), false}};
    }
    // The Portuguese text on its lines, then one line per translation.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype first_translation = lines.size() - 1; first_translation >= 1; --first_translation) {
        const QString portuguese = lines.mid(0, first_translation).join(QLatin1Char('\n'));
        const OriginText *origin = find(portuguese);
        if (!origin || !languages_of(portuguese).contains(Language::Portuguese))
            continue;
        QList<Language> languages{Language::Portuguese};
        bool all = true;
        for (const QString &line : lines.mid(first_translation)) {
            const QList<Language> found = languages_in(*origin, line);
            all = all && !found.isEmpty();
            languages << found;
        }
        if (all)
            return {portuguese, Choice{content_languages::ordered(languages), true}};
    }
    return as_is;
}

} // namespace origin_texts
