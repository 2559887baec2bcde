#include "rules/text_rules.h"

#include "model/data_fields.h"
#include "model/record_values.h"

#include <QLocale>

namespace text_rules {

QString clean_text(const QString &text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // trimmed() strips all Unicode white space, the no-break space included.
        const QString core = line.trimmed().toLower();
        if (core == QStringLiteral("&nbsp;") || core == QStringLiteral("&#160;"))
            line.clear();
    }
    return lines.join(QLatin1Char('\n'));
}

QString tabs_as_spaces(const QString &text)
{
    QString spaced = text;
    return spaced.replace(QLatin1Char('\t'), QLatin1Char(' '));
}

QString upper_case_text(const QString &text)
{
    QString upper;
    qsizetype at = 0;
    for (const data_fields::FieldSpan &span : data_fields::field_spans(text)) {
        upper += text.mid(at, span.start - at).toUpper();
        const QString name = span.name.toUpper();
        upper += QStringLiteral("{{%1}}").arg(data_fields::same_field(name, span.name) ? name : span.name);
        at = span.start + span.length;
    }
    return upper + text.mid(at).toUpper();
}

int max_block_chars() { return record_values::MAX_TEXT_CHARS; }

QString too_long_refusal(const QString &text)
{
    if (text.size() <= max_block_chars())
        return {};
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("O texto tem %1 caracteres, e um bloco de texto aceita no máximo %2. Encurte o texto.")
        .arg(brazil.toString(qlonglong(text.size())), brazil.toString(max_block_chars()));
}

QString normalised_alignment(const QString &value)
{
    const QString alignment = value.toLower();
    if (alignment == QStringLiteral("left") || alignment == QStringLiteral("right"))
        return alignment;
    return QStringLiteral("center");
}

} // namespace text_rules
