#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QSettings;

// The languages in which the content assistants write a label's regulated
// texts. Portuguese is always written, and always first; Spanish and English
// follow in that order when chosen.
namespace content_languages {

enum class Language { Portuguese, Spanish, English };

// Every language in writing order.
extern const QList<Language> ALL_LANGUAGES;

// "pt", "es", "en": how the settings store a language.
QString code(Language language);
// "Português", "Espanhol", "Inglês".
QString display_name(Language language);

// Of a text written in the three languages, the one in `language`.
QString in_language(Language language, const QString &portuguese, const QString &spanish, const QString &english);

// The languages of a label and how they share its lines.
struct Choice {
    // Portuguese first, then the others in writing order, each once.
    QList<Language> languages{Language::Portuguese};
    // Each language on lines of its own ("um idioma por linha") instead of
    // its names joined with " / " on the same line.
    bool one_per_line = false;

    bool only_portuguese() const { return languages.size() == 1; }
    bool has(Language language) const { return languages.contains(language); }
    bool operator==(const Choice &other) const { return languages == other.languages && one_per_line == other.one_per_line; }
};

// Portuguese, then the given languages in writing order, without repeats.
QList<Language> ordered(const QList<Language> &languages);
// The languages named by stored codes; unknown codes are ignored and
// Portuguese is always there.
QList<Language> from_codes(const QStringList &codes);
QStringList codes_of(const QList<Language> &languages);

// The choice kept in the settings store; Portuguese alone when nothing is stored.
Choice read_choice(const QSettings &settings);
void write_choice(QSettings &settings, const Choice &choice);

// `parts` joined with " / ", a part equal (without regard to case) to the one
// already written for an earlier language left out: "POLIÉSTER / POLYESTER".
QString joined(const QStringList &parts);

} // namespace content_languages
