#pragma once

// Reading the item records for the label check's rules: the shared helpers
// of label_check.cpp (content rules) and label_check_print.cpp (printing rules).
#include "model/content_role.h"
#include "model/kind_table.h"
#include "rules/composition_text.h"
#include "rules/label_check.h"

#include <QLocale>
#include <QTransform>

namespace label_check::detail {

inline QString text_of(const Record &record, const char *key)
{
    try {
        return record_values::text_or(record, key, QString());
    } catch (...) {
        return QString();
    }
}

inline double real_of(const Record &record, const char *key, double fallback)
{
    try {
        return record_values::real_or(record, key, fallback);
    } catch (...) {
        return fallback;
    }
}

inline QString kind_of(const Record &record) { return record.is_object() ? text_of(record, "type") : QString(); }

inline QString role_of(const Record &record) { return text_of(record, "custom_role").trimmed(); }

inline bool is_text_with_role(const Record &record, ContentRole role)
{
    return kind_table::is_kind(record, Kind::Text) && has_role(role_of(record), role);
}

inline QStringList symbol_paths_of(const Record &record)
{
    QStringList paths;
    const auto it = record.find("symbol_paths");
    if (it == record.end() || !it->is_array())
        return paths;
    for (const Record &path : *it)
        paths << (path.is_string() ? QString::fromStdString(path.get<std::string>()) : QString());
    return paths;
}

inline QString number(double value, int decimals = 1)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', decimals);
}

// The regulated texts, which have a legal minimum letter height.
inline bool is_regulated_role(const QString &role)
{
    return has_role(role, ContentRole::ProductOrigin) || has_role(role, ContentRole::ManufacturerCnpj)
           || has_role(role, ContentRole::Composition) || has_role(role, ContentRole::Grade);
}

inline QString role_name(const QString &role)
{
    switch (role_from_text(role).value_or(ContentRole::None)) {
    case ContentRole::ProductOrigin:
        return QStringLiteral("a origem do produto");
    case ContentRole::ManufacturerCnpj:
        return QStringLiteral("a linha do fabricante (CNPJ)");
    case ContentRole::Composition:
        return QStringLiteral("a composição");
    case ContentRole::Grade:
        return QStringLiteral("o tamanho");
    case ContentRole::None:
    case ContentRole::SpecialMessage:
    case ContentRole::CareSymbols:
    case ContentRole::CareInstructions:
        break;
    }
    return QStringLiteral("o texto");
}

// `preposition` ("de" or "em") joined to the article that opens `phrase`, as
// Portuguese writes them: de + o tamanho = do tamanho, em + a composição =
// na composição. A phrase without an article follows the preposition as it is.
inline QString with_preposition(const QString &preposition, const QString &phrase)
{
    static const QStringList articles{QStringLiteral("o"), QStringLiteral("a"), QStringLiteral("os"), QStringLiteral("as")};
    const QString article = phrase.section(QLatin1Char(' '), 0, 0);
    if (!articles.contains(article.toLower()))
        return preposition + QLatin1Char(' ') + phrase;
    const bool capital = preposition.at(0).isUpper();
    const QString joined =
        preposition.compare(QLatin1String("em"), Qt::CaseInsensitive) == 0 ? QStringLiteral("n") : QStringLiteral("d");
    return (capital ? joined.toUpper() : joined) + article.toLower() + phrase.mid(article.size());
}

inline QString kind_name(const QString &kind)
{
    const KindRow *row = kind_table::by_record_name(kind.toStdString());
    if (!row)
        return QStringLiteral("O item");
    switch (row->kind) {
    case Kind::Text:
        return QStringLiteral("O texto");
    case Kind::Frame:
        return QStringLiteral("A moldura");
    case Kind::Image:
        return QStringLiteral("A imagem");
    case Kind::Barcode:
        return QStringLiteral("O código de barras");
    case Kind::QRCode:
        return QStringLiteral("O QR code");
    case Kind::LaundrySymbols:
        break;
    }
    return QStringLiteral("O grupo de símbolos de cuidados");
}

// The kind's name, and for a text its first line, so that two findings of
// the same kind can be told apart: O texto "INDÚSTRIA BRASILEIRA".
inline QString item_name(const Record &record)
{
    const QString kind = kind_of(record);
    if (!kind_table::is_kind(record, Kind::Text))
        return kind_name(kind);
    QString first = text_of(record, "text").trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (first.isEmpty())
        return kind_name(kind);
    if (first.size() > 32)
        first = first.left(30).trimmed() + QStringLiteral("…");
    return QStringLiteral("O texto \"%1\"").arg(first);
}

// item_name in the middle of a sentence: o texto "INDÚSTRIA BRASILEIRA".
inline QString item_name_in_sentence(const Record &record)
{
    const QString name = item_name(record);
    return name.left(1).toLower() + name.mid(1);
}

inline QString file_name_of(const QString &path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.section(QLatin1Char('/'), -1);
}

inline QString folded(const QString &text) { return composition_text::folded_for_matching(text); }

inline const ItemMeasurement *measurement_at(const Measurements &measurements, size_t index)
{
    return index < measurements.size() ? &measurements[index] : nullptr;
}

// Where an item lies in scene units: measured, or from the record of the
// kinds that store their size (rotation about the item's origin).
inline std::optional<QRectF> item_scene_rect(const Record &record, const ItemMeasurement *measured)
{
    if (measured && measured->scene_rect)
        return measured->scene_rect;
    if (!record.is_object() || !record.contains("w") || !record.contains("h"))
        return std::nullopt;
    const QRectF local(0, 0, real_of(record, "w", 0), real_of(record, "h", 0));
    QTransform transform;
    transform.translate(real_of(record, "x", 0), real_of(record, "y", 0));
    transform.rotate(real_of(record, "rotation", 0));
    return transform.mapRect(local);
}

inline Finding finding(Severity severity, const QString &message, QList<int> items = {})
{
    return Finding{severity, message, std::move(items)};
}

inline void append(std::vector<Finding> &to, std::vector<Finding> from)
{
    for (Finding &f : from)
        to.push_back(std::move(f));
}

} // namespace label_check::detail
