// The label check's rules about the languages of the content: the
// Portuguese text first, and generic fibre names instead of trade names.
#include "rules/care_instructions.h"
#include "rules/composition_text.h"
#include "rules/fibre_names.h"
#include "rules/label_check.h"
#include "rules/label_check_records.h"
#include "rules/origin_texts.h"

#include <QRegularExpression>

namespace label_check {

using namespace detail;
using content_languages::Language;

namespace {

QStringList text_lines(const QString &text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString &line : normalised.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

// The materials of a composition's lines: every share's material, each name
// of a "A / B" material on its own; legends and part names left out.
QStringList material_names(const QString &text)
{
    static const QRegularExpression share(QStringLiteral("[0-9]+(?:[.,][0-9]+)?\\s*%\\s*([^%0-9]+)"));
    QStringList names;
    for (const QString &line : text_lines(text)) {
        if (composition_text::legend_languages(line))
            continue;
        QRegularExpressionMatchIterator it = share.globalMatch(line);
        while (it.hasNext()) {
            QString material = it.next().captured(1).trimmed();
            // "70% ALGODÃO, 30% …": the separator before the next share is no part of the name.
            while (!material.isEmpty() && QStringLiteral(",;-+").contains(material.back()))
                material.chop(1);
            if (material.endsWith(QStringLiteral(" /")))
                material.chop(2);
            names << material.trimmed();
        }
    }
    return names;
}

// The languages of a composition's first names: for each fibre of the table
// the languages its first name (before " / ") is written in.
struct FibreNaming {
    bool any_fibre = false;
    bool portuguese_first = true;
    bool portuguese_anywhere = false;
};

FibreNaming fibre_naming(const QString &text)
{
    FibreNaming naming;
    for (const QString &material : material_names(text)) {
        const QStringList parts = material.split(QStringLiteral(" / "));
        const fibre_names::Fibre *fibre = fibre_names::find(parts.first());
        if (!fibre)
            continue;
        naming.any_fibre = true;
        if (!fibre_names::languages_of(*fibre, parts.first()).contains(Language::Portuguese))
            naming.portuguese_first = false;
        for (const QString &part : parts)
            if (fibre_names::find(part) == fibre && fibre_names::languages_of(*fibre, part).contains(Language::Portuguese))
                naming.portuguese_anywhere = true;
    }
    return naming;
}

std::optional<Finding> composition_language_finding(const QString &text, int item)
{
    const std::vector<composition_text::LanguageBlock> blocks = composition_text::language_blocks(text);
    bool portuguese_first = true;
    bool portuguese_anywhere = false;
    if (blocks.size() > 1) {
        for (const composition_text::LanguageBlock &block : blocks)
            portuguese_anywhere = portuguese_anywhere || block.language == Language::Portuguese;
        portuguese_first = blocks.front().language == Language::Portuguese;
    } else {
        const FibreNaming naming = fibre_naming(text);
        if (!naming.any_fibre)
            return std::nullopt;
        portuguese_first = naming.portuguese_first;
        portuguese_anywhere = portuguese_first || naming.portuguese_anywhere;
    }
    if (!portuguese_anywhere)
        return finding(Severity::Erro,
                       QStringLiteral("A composição não tem a parte em português. Escreva os materiais em português "
                                      "primeiro (ex.: 100% ALGODÃO), de preferência pelo assistente de composição."),
                       {item});
    if (!portuguese_first)
        return finding(Severity::Aviso,
                       QStringLiteral("A composição começa por outra língua. O texto em português vem primeiro; "
                                      "insira a composição de novo pelo assistente de composição."),
                       {item});
    return std::nullopt;
}

// The first text of a block: its first line, up to " / ".
QString first_text(const QString &text)
{
    const QStringList lines = text_lines(text);
    return lines.isEmpty() ? QString() : lines.first().section(QStringLiteral(" / "), 0, 0).trimmed();
}

} // namespace

std::vector<Finding> check_content_languages(const Document &document)
{
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const Record &record = document.items[i];
        const QString text = text_of(record, "text");
        if (text.trimmed().isEmpty())
            continue;
        if (is_text_with_role(record, ContentRole::Composition)) {
            if (std::optional<Finding> language = composition_language_finding(text, int(i)))
                found.push_back(*language);
        } else if (is_text_with_role(record, ContentRole::ProductOrigin)) {
            const QString first = first_text(text);
            const QList<Language> languages = origin_texts::languages_of(first);
            if (!languages.isEmpty() && !languages.contains(Language::Portuguese))
                found.push_back(finding(Severity::Aviso,
                                        QStringLiteral("A origem \"%1\" está em outra língua sem o texto em português "
                                                       "antes. Escreva primeiro %2, de preferência pelo assistente "
                                                       "de origem.")
                                            .arg(first, origin_texts::find(first)->portuguese),
                                        {int(i)}));
        } else if (is_text_with_role(record, ContentRole::CareInstructions)) {
            const QString first = first_text(text);
            const QList<Language> languages = care_instructions::languages_of(first);
            if (!languages.isEmpty() && !languages.contains(Language::Portuguese))
                found.push_back(finding(Severity::Aviso,
                                        QStringLiteral("As instruções de cuidado começam por outra língua (\"%1\"). "
                                                       "As instruções em português vêm primeiro; refaça-as pelo "
                                                       "assistente de símbolos.")
                                            .arg(first),
                                        {int(i)}));
        }
    }
    return found;
}

std::vector<Finding> check_trade_names(const Document &document)
{
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const Record &record = document.items[i];
        if (!is_text_with_role(record, ContentRole::Composition))
            continue;
        QStringList named;
        for (const QString &material : material_names(text_of(record, "text"))) {
            const std::optional<fibre_names::TradeName> trade = fibre_names::trade_name_in(material);
            if (!trade || named.contains(trade->name))
                continue;
            named << trade->name;
            found.push_back(finding(Severity::Aviso,
                                    QStringLiteral("A composição traz %1, nome comercial de uma fibra de %2. A etiqueta "
                                                   "deve dar o nome genérico da fibra: escreva %3.")
                                        .arg(trade->name, trade->generic.toLower(), trade->generic),
                                    {int(i)}));
        }
    }
    return found;
}

} // namespace label_check
