#include "rules/content_languages.h"

#include "base/app_settings.h"

#include <QSettings>

namespace content_languages {

const QList<Language> ALL_LANGUAGES{Language::Portuguese, Language::Spanish, Language::English};

QString code(Language language)
{
    switch (language) {
    case Language::Spanish:
        return QStringLiteral("es");
    case Language::English:
        return QStringLiteral("en");
    case Language::Portuguese:
        break;
    }
    return QStringLiteral("pt");
}

QString display_name(Language language)
{
    switch (language) {
    case Language::Spanish:
        return QStringLiteral("Espanhol");
    case Language::English:
        return QStringLiteral("Inglês");
    case Language::Portuguese:
        break;
    }
    return QStringLiteral("Português");
}

QList<Language> ordered(const QList<Language> &languages)
{
    QList<Language> result{Language::Portuguese};
    for (Language language : ALL_LANGUAGES)
        if (language != Language::Portuguese && languages.contains(language))
            result << language;
    return result;
}

QList<Language> from_codes(const QStringList &codes)
{
    QList<Language> languages;
    for (const QString &stored : codes)
        for (Language language : ALL_LANGUAGES)
            if (stored.trimmed().compare(code(language), Qt::CaseInsensitive) == 0)
                languages << language;
    return ordered(languages);
}

QStringList codes_of(const QList<Language> &languages)
{
    QStringList codes;
    for (Language language : languages)
        codes << code(language);
    return codes;
}

Choice read_choice(const QSettings &settings)
{
    Choice choice;
    choice.languages = from_codes(app_settings::content_language_codes(settings));
    choice.one_per_line = app_settings::one_language_per_line(settings);
    return choice;
}

void write_choice(QSettings &settings, const Choice &choice)
{
    app_settings::set_content_language_codes(settings, codes_of(ordered(choice.languages)));
    app_settings::set_one_language_per_line(settings, choice.one_per_line);
    settings.sync();
}

QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        bool repeated = false;
        for (const QString &earlier : kept)
            repeated = repeated || earlier.compare(part, Qt::CaseInsensitive) == 0;
        if (!repeated && !part.isEmpty())
            kept << part;
    }
    return kept.join(QStringLiteral(" / "));
}

QString in_language(Language language, const QString &portuguese, const QString &spanish, const QString &english)
{
    switch (language) {
    case Language::Spanish:
        return spanish;
    case Language::English:
        return english;
    case Language::Portuguese:
        break;
    }
    return portuguese;
}

} // namespace content_languages
