#include "rules/fibre_names.h"

#include "rules/composition_text.h"

#include <QRegularExpression>

namespace fibre_names {

QString Fibre::name(Language language) const { return content_languages::in_language(language, portuguese, spanish, english); }

const QList<Fibre> &fibres()
{
    // The generic names of the Mercosur technical regulation on textile
    // labelling (adopted in Brazil by Inmetro), with the Spanish names of
    // the same regulation and the English names of the ISO 2076 list.
    static const QList<Fibre> table{
        {QStringLiteral("ACETATO"), QStringLiteral("ACETATO"), QStringLiteral("ACETATE")},
        {QStringLiteral("ACRÍLICO"), QStringLiteral("ACRÍLICO"), QStringLiteral("ACRYLIC")},
        {QStringLiteral("ALGODÃO"), QStringLiteral("ALGODÓN"), QStringLiteral("COTTON")},
        {QStringLiteral("ALPACA"), QStringLiteral("ALPACA"), QStringLiteral("ALPACA")},
        {QStringLiteral("ANGORÁ"), QStringLiteral("ANGORA"), QStringLiteral("ANGORA")},
        {QStringLiteral("ARAMIDA"), QStringLiteral("ARAMIDA"), QStringLiteral("ARAMID")},
        {QStringLiteral("CAMELO"), QStringLiteral("CAMELLO"), QStringLiteral("CAMEL")},
        {QStringLiteral("CÂNHAMO"), QStringLiteral("CÁÑAMO"), QStringLiteral("HEMP")},
        {QStringLiteral("CARBONO"), QStringLiteral("CARBONO"), QStringLiteral("CARBON")},
        {QStringLiteral("CASHMERE"), QStringLiteral("CACHEMIRA"), QStringLiteral("CASHMERE")},
        {QStringLiteral("CLOROFIBRA"), QStringLiteral("CLOROFIBRA"), QStringLiteral("CHLOROFIBRE")},
        {QStringLiteral("CUPRO"), QStringLiteral("CUPRO"), QStringLiteral("CUPRO")},
        {QStringLiteral("ELASTANO"), QStringLiteral("ELASTANO"), QStringLiteral("ELASTANE")},
        {QStringLiteral("ELASTODIENO"), QStringLiteral("ELASTODIENO"), QStringLiteral("ELASTODIENE")},
        {QStringLiteral("ELASTOMULTIÉSTER"), QStringLiteral("ELASTOMULTIÉSTER"), QStringLiteral("ELASTOMULTIESTER")},
        {QStringLiteral("FLUOROFIBRA"), QStringLiteral("FLUOROFIBRA"), QStringLiteral("FLUOROFIBRE")},
        {QStringLiteral("JUTA"), QStringLiteral("YUTE"), QStringLiteral("JUTE")},
        {QStringLiteral("LÃ"), QStringLiteral("LANA"), QStringLiteral("WOOL")},
        {QStringLiteral("LHAMA"), QStringLiteral("LLAMA"), QStringLiteral("LLAMA")},
        {QStringLiteral("LINHO"), QStringLiteral("LINO"), QStringLiteral("LINEN")},
        {QStringLiteral("LIOCEL"), QStringLiteral("LYOCELL"), QStringLiteral("LYOCELL")},
        {QStringLiteral("METÁLICA"), QStringLiteral("METÁLICA"), QStringLiteral("METAL")},
        {QStringLiteral("MODACRÍLICO"), QStringLiteral("MODACRÍLICO"), QStringLiteral("MODACRYLIC")},
        {QStringLiteral("MODAL"), QStringLiteral("MODAL"), QStringLiteral("MODAL")},
        {QStringLiteral("MOHAIR"), QStringLiteral("MOHAIR"), QStringLiteral("MOHAIR")},
        {QStringLiteral("POLIAMIDA"), QStringLiteral("POLIAMIDA"), QStringLiteral("POLYAMIDE")},
        {QStringLiteral("POLIÉSTER"), QStringLiteral("POLIÉSTER"), QStringLiteral("POLYESTER")},
        {QStringLiteral("POLIETILENO"), QStringLiteral("POLIETILENO"), QStringLiteral("POLYETHYLENE")},
        {QStringLiteral("POLILACTIDA"), QStringLiteral("POLILACTIDA"), QStringLiteral("POLYLACTIDE")},
        {QStringLiteral("POLIPROPILENO"), QStringLiteral("POLIPROPILENO"), QStringLiteral("POLYPROPYLENE")},
        {QStringLiteral("RAMI"), QStringLiteral("RAMIO"), QStringLiteral("RAMIE")},
        {QStringLiteral("SEDA"), QStringLiteral("SEDA"), QStringLiteral("SILK")},
        {QStringLiteral("SISAL"), QStringLiteral("SISAL"), QStringLiteral("SISAL")},
        {QStringLiteral("TRIACETATO"), QStringLiteral("TRIACETATO"), QStringLiteral("TRIACETATE")},
        {QStringLiteral("VICUNHA"), QStringLiteral("VICUÑA"), QStringLiteral("VICUNA")},
        {QStringLiteral("VIDRO"), QStringLiteral("VIDRIO"), QStringLiteral("GLASS")},
        {QStringLiteral("VINILAL"), QStringLiteral("VINILAL"), QStringLiteral("VINYLAL")},
        {QStringLiteral("VISCOSE"), QStringLiteral("VISCOSA"), QStringLiteral("VISCOSE")},
    };
    return table;
}

QStringList portuguese_names()
{
    QStringList names;
    for (const Fibre &fibre : fibres())
        names << fibre.portuguese;
    return names;
}

namespace {

QString key_of(const QString &name) { return composition_text::folded_for_matching(name.simplified()); }

} // namespace

const Fibre *find(const QString &name)
{
    const QString key = key_of(name);
    if (key.isEmpty())
        return nullptr;
    for (const Fibre &fibre : fibres())
        for (Language language : content_languages::ALL_LANGUAGES)
            if (key_of(fibre.name(language)) == key)
                return &fibre;
    return nullptr;
}

QList<Language> languages_of(const Fibre &fibre, const QString &name)
{
    // Spelt exactly as a name first: VICUNA is English, not the Spanish VICUÑA without its tilde.
    QList<Language> languages;
    const QString written = name.simplified().toUpper();
    for (Language language : content_languages::ALL_LANGUAGES)
        if (fibre.name(language) == written)
            languages << language;
    if (!languages.isEmpty())
        return languages;
    const QString key = key_of(name);
    for (Language language : content_languages::ALL_LANGUAGES)
        if (key_of(fibre.name(language)) == key)
            languages << language;
    return languages;
}

const QList<TradeName> &trade_names()
{
    // Registered trade names of fibre makers, each with the generic fibre it
    // is made of; listed so that a label names the fibre, not the brand.
    static const QList<TradeName> table{
        {QStringLiteral("LYCRA"), QStringLiteral("ELASTANO")},    {QStringLiteral("DORLASTAN"), QStringLiteral("ELASTANO")},
        {QStringLiteral("ROICA"), QStringLiteral("ELASTANO")},    {QStringLiteral("CREORA"), QStringLiteral("ELASTANO")},
        {QStringLiteral("TENCEL"), QStringLiteral("LIOCEL")},     {QStringLiteral("REFIBRA"), QStringLiteral("LIOCEL")},
        {QStringLiteral("SUPPLEX"), QStringLiteral("POLIAMIDA")}, {QStringLiteral("TACTEL"), QStringLiteral("POLIAMIDA")},
        {QStringLiteral("CORDURA"), QStringLiteral("POLIAMIDA")}, {QStringLiteral("AMNI"), QStringLiteral("POLIAMIDA")},
        {QStringLiteral("EMANA"), QStringLiteral("POLIAMIDA")},   {QStringLiteral("DACRON"), QStringLiteral("POLIÉSTER")},
        {QStringLiteral("TERGAL"), QStringLiteral("POLIÉSTER")},  {QStringLiteral("TREVIRA"), QStringLiteral("POLIÉSTER")},
        {QStringLiteral("COOLMAX"), QStringLiteral("POLIÉSTER")}, {QStringLiteral("THERMOLITE"), QStringLiteral("POLIÉSTER")},
    };
    return table;
}

std::optional<TradeName> trade_name_in(const QString &material)
{
    static const QRegularExpression word_break(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QStringList words;
    for (const QString &word : material.split(word_break, Qt::SkipEmptyParts))
        words << key_of(word);
    const QString whole = QLatin1Char(' ') + words.join(QLatin1Char(' ')) + QLatin1Char(' ');
    for (const TradeName &trade : trade_names()) {
        if (!words.contains(key_of(trade.name)))
            continue;
        const Fibre *generic = find(trade.generic);
        bool named = false;
        for (Language language : content_languages::ALL_LANGUAGES)
            named = named || whole.contains(QLatin1Char(' ') + key_of(generic->name(language)) + QLatin1Char(' '));
        if (!named)
            return trade;
    }
    return std::nullopt;
}

} // namespace fibre_names
