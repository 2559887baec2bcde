#include "rules/content_text.h"

#include "base/app_settings.h"
#include "rules/text_rules.h"

#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace content_text {

namespace {

QString without_trailing_space(const QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    return line.left(end);
}

bool is_blank(const QString &line) { return line.trimmed().isEmpty(); }

} // namespace

QString normalize_text(const QString &value)
{
    QString text = text_rules::tabs_as_spaces(value);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = without_trailing_space(line);
    qsizetype first = 0;
    qsizetype last = lines.size();
    while (first < last && is_blank(lines.at(first)))
        ++first;
    while (last > first && is_blank(lines.at(last - 1)))
        --last;
    QStringList kept = lines.mid(first, last - first);
    for (QString &line : kept)
        line = line.toUpper();
    return kept.join(QLatin1Char('\n'));
}

int line_count(const QString &text) { return static_cast<int>(text.count(QLatin1Char('\n'))) + 1; }

int option_height_for_text(const QString &text) { return 58 + 22 * (std::max(1, line_count(text)) - 1); }

QStringList saved_texts_from_value(const QVariant &stored, const QStringList &ready_texts)
{
    QStringList entries;
    if (!stored.isValid() || stored.isNull())
        return {};
    const int type = stored.typeId();
    if (type == QMetaType::QString) {
        entries << stored.toString();
    } else if (type == QMetaType::QStringList) {
        entries = stored.toStringList();
    } else if (type == QMetaType::QVariantList) {
        for (const QVariant &element : stored.toList())
            if (element.typeId() == QMetaType::QString)
                entries << element.toString();
    } else {
        return {};
    }

    QSet<QString> ready;
    for (const QString &text : ready_texts)
        ready.insert(normalize_text(text));
    QSet<QString> seen;
    QStringList texts;
    for (const QString &entry : entries) {
        const QString text = normalize_text(entry);
        if (text.isEmpty() || ready.contains(text) || seen.contains(text))
            continue;
        seen.insert(text);
        texts << text;
    }
    return texts;
}

QStringList read_saved_texts(const QSettings &settings, const QString &key, const QStringList &ready_texts)
{
    return saved_texts_from_value(settings.value(key), ready_texts);
}

bool write_saved_texts(QSettings &settings, const QString &key, const QStringList &texts)
{
    app_settings::set_text_list(settings, key, texts);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

int edited_font_size(double size, int fallback)
{
    const double whole = std::isfinite(size) ? std::trunc(size) : 0.0;
    const int base = whole > 0 ? static_cast<int>(std::min(whole, 1e6)) : fallback;
    return std::max(8, base);
}

double edited_line_spacing(double spacing)
{
    const double value = std::isfinite(spacing) && spacing != 0 ? spacing : 0.8;
    return std::clamp(value, 0.7, 1.0);
}

} // namespace content_text
