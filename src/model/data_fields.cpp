#include "model/data_fields.h"

#include "model/kind_table.h"

namespace data_fields {

namespace {

bool is_name_char(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

void add_once(QStringList &names, const QString &name)
{
    for (const QString &seen : names)
        if (same_field(seen, name))
            return;
    names.append(name);
}

} // namespace

QList<FieldSpan> field_spans(const QString &text)
{
    QList<FieldSpan> spans;
    qsizetype at = 0;
    while (true) {
        const qsizetype open = text.indexOf(QStringLiteral("{{"), at);
        if (open < 0)
            break;
        qsizetype end = open + 2;
        while (end < text.size() && is_name_char(text[end]))
            ++end;
        if (end > open + 2 && end + 1 < text.size() && text[end] == QLatin1Char('}') && text[end + 1] == QLatin1Char('}')) {
            spans.append({open, end + 2 - open, text.mid(open + 2, end - open - 2)});
            at = end + 2;
        } else {
            // "{{{NAME}}": the field may begin at the next brace.
            at = open + 1;
        }
    }
    return spans;
}

QStringList field_names(const QString &text)
{
    QStringList names;
    for (const FieldSpan &span : field_spans(text))
        add_once(names, span.name);
    return names;
}

bool has_fields(const QString &text) { return text.contains(QStringLiteral("{{")) && !field_spans(text).isEmpty(); }

QString fill_fields(const QString &text, const std::function<QString(const QString &)> &value)
{
    const QList<FieldSpan> spans = field_spans(text);
    if (spans.isEmpty())
        return text;
    QString filled;
    qsizetype at = 0;
    for (const FieldSpan &span : spans) {
        filled += QStringView(text).mid(at, span.start - at);
        filled += value(span.name);
        at = span.start + span.length;
    }
    filled += QStringView(text).mid(at);
    return filled;
}

const char *field_key(const Record &record)
{
    if (kind_table::is_kind(record, Kind::Text))
        return "text";
    if (kind_table::is_kind(record, Kind::Barcode) || kind_table::is_kind(record, Kind::QRCode))
        return "value";
    return nullptr;
}

QString field_text(const Record &record)
{
    const char *key = field_key(record);
    if (!key)
        return {};
    const auto value = record.find(key);
    if (value == record.end() || !value->is_string())
        return {};
    return QString::fromStdString(value->get<std::string>());
}

QStringList document_fields(const Document &document)
{
    QStringList names;
    for (const Record &record : document.items)
        for (const QString &name : field_names(field_text(record)))
            add_once(names, name);
    return names;
}

bool same_field(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace data_fields
