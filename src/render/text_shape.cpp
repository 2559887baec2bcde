#include "render/text_shape.h"

#include "model/content_role.h"
#include "rules/text_rules.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>

using namespace record_values;

namespace {

constexpr double MIN_LINE_SPACING = 0.7;
constexpr double MAX_LINE_SPACING = 1.0;

} // namespace

TextFields TextFields::with_text(const QString &text)
{
    TextFields fields;
    fields.text = text_rules::clean_text(text);
    fields.font_family = QGuiApplication::font().family();
    return fields;
}

TextFields TextFields::from_record(const Record &record)
{
    TextFields fields = with_text(text_at_most_or(record, "text", QStringLiteral("Texto"), MAX_TEXT_CHARS));
    fields.read(record);
    return fields;
}

void TextFields::read(const Record &values)
{
    const QString role = text_or(values, "custom_role", custom_role);
    const bool uppercase = is_upper_case_role(role);
    const int min_size = uppercase ? 8 : 1;

    QString new_text = text_rules::clean_text(text_at_most_or(values, "text", text, MAX_TEXT_CHARS));
    if (uppercase)
        new_text = text_rules::upper_case_text(new_text);
    const QString new_family = text_or(values, "font_family", font_family);
    const int new_size = std::max(min_size, int_at_most_or(values, "font_size", font_size, MAX_FONT_POINTS));
    const bool new_bold = bool_or(values, "bold", bold);
    const bool new_italic = bool_or(values, "italic", italic);
    const bool new_underline = bool_or(values, "underline", underline);
    const int new_rotation = int_or(values, "rotation", rotation);
    const double new_spacing = std::clamp(real_or(values, "line_spacing", line_spacing), MIN_LINE_SPACING, MAX_LINE_SPACING);
    const QString new_alignment = text_rules::normalised_alignment(text_or(values, "text_alignment", text_alignment));
    const int new_sequence = sequence_or(values, custom_sequence);

    text = new_text;
    font_family = new_family;
    font_size = new_size;
    bold = new_bold;
    italic = new_italic;
    underline = new_underline;
    rotation = new_rotation;
    line_spacing = new_spacing;
    text_alignment = new_alignment;
    custom_role = role;
    custom_sequence = new_sequence;
}

Record TextFields::record(const QPointF &pos) const
{
    Record record = Record::object();
    record["type"] = "text";
    record["x"] = pos.x();
    record["y"] = pos.y();
    record["text"] = text.toStdString();
    record["font_family"] = font_family.toStdString();
    record["font_size"] = font_size;
    record["bold"] = bold;
    record["italic"] = italic;
    record["underline"] = underline;
    record["rotation"] = rotation;
    record["line_spacing"] = line_spacing;
    record["text_alignment"] = text_alignment.toStdString();
    record["custom_role"] = custom_role.toStdString();
    record["custom_sequence"] = custom_sequence;
    return record;
}

TextLook TextFields::look() const
{
    return TextLook{text_rules::clean_text(text), font_family, font_size, bold, italic, underline, line_spacing, text_alignment};
}

TextShape::TextShape(const TextFields &fields) : _fields(fields), _document(text_painter::build_document(fields.look()))
{
    rotation = fields.rotation;
}

TextShape::~TextShape() = default;

QRectF TextShape::content_rect() const { return QRectF(0.0, 0.0, _document->textWidth(), _document->size().height()); }

void TextShape::paint(QPainter *painter, EditingAids aids) const { text_painter::paint(painter, _document.get(), aids); }

QFont TextShape::font() const { return _document->defaultFont(); }
