#include "editor/text_item.h"

#include "model/content_role.h"
#include "render/text_painter.h"
#include "rules/text_rules.h"

#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <memory>

using namespace record_values;

namespace {

constexpr double MIN_LINE_SPACING = 0.7;
constexpr double MAX_LINE_SPACING = 1.0;

double clamped_line_spacing(double value) { return std::clamp(value, MIN_LINE_SPACING, MAX_LINE_SPACING); }

// The rich-text child that edits and shows the text on the canvas. As the
// label prints, the item paints the same document through the text painter
// instead.
class TextChild : public QGraphicsTextItem {
public:
    using QGraphicsTextItem::QGraphicsTextItem;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        const auto *owner = static_cast<const TextItem *>(parentItem());
        if (owner && owner->paints_output())
            return;
        QGraphicsTextItem::paint(painter, option, widget);
    }
};

} // namespace

TextItem::TextItem(const QString &text, QGraphicsItem *parent) : TextItem(text, parent, LayoutLater{}) { _apply_font(); }

TextItem::TextItem(const QString &text, QGraphicsItem *parent, LayoutLater)
    : BaseDesignItem(parent), text(text_rules::clean_text(text)), font_family(QGuiApplication::font().family())
{
    _text_item = new TextChild(this);
    _text_item->setDefaultTextColor(Qt::black);
}

QRectF TextItem::content_rect() const
{
    return QRectF(0.0, 0.0, _text_item->textWidth(), _text_item->document()->size().height());
}

QRectF TextItem::boundingRect() const { return _content_bounds(); }

void TextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // On the canvas the child paints the text; the item adds only the
    // selection decoration.
    if (_rendering_output())
        text_painter::paint(painter, _text_item->document(), EditingAids::Off);
    draw_handles(painter);
}

void TextItem::set_properties(const Record &values)
{
    // Everything is converted before anything is assigned, so that a value
    // that cannot be converted leaves the item as it was.
    const QString role = text_or(values, "custom_role", custom_role);
    const bool uppercase = is_upper_case_role(role);
    const int min_size = uppercase ? 8 : 1;

    QString new_text = text_rules::clean_text(text_at_most_or(values, "text", text, MAX_TEXT_CHARS));
    if (uppercase)
        new_text = new_text.toUpper();
    const QString new_family = text_or(values, "font_family", font_family);
    const int new_size = std::max(min_size, int_at_most_or(values, "font_size", font_size, MAX_FONT_POINTS));
    const bool new_bold = bool_or(values, "bold", bold);
    const bool new_italic = bool_or(values, "italic", italic);
    const bool new_underline = bool_or(values, "underline", underline);
    const int new_rotation = int_or(values, "rotation", rotation_value);
    const double new_spacing = clamped_line_spacing(real_or(values, "line_spacing", line_spacing));
    const QString new_alignment = text_rules::normalised_alignment(text_or(values, "text_alignment", text_alignment));
    const int new_sequence = sequence_or(values, custom_sequence);

    text = new_text;
    font_family = new_family;
    font_size = new_size;
    bold = new_bold;
    italic = new_italic;
    underline = new_underline;
    rotation_value = new_rotation;
    line_spacing = new_spacing;
    text_alignment = new_alignment;
    custom_role = role;
    custom_sequence = new_sequence;

    _apply_font();
}

void TextItem::_apply_font()
{
    prepareGeometryChange();
    text = text_rules::clean_text(text);
    QTextDocument *document = text_painter::build_document(
                                  TextLook{text, font_family, font_size, bold, italic, underline, line_spacing, text_alignment})
                                  .release();
    document->setParent(_text_item);

    // The child's first document belongs to its text control, which deletes it
    // when it is replaced; the documents made here belong to the child.
    QTextDocument *previous = _text_item->document();
    const bool previous_is_ours = previous->parent() == _text_item;
    _text_item->setDocument(document);
    if (previous_is_ours)
        delete previous;
    _text_item->setPos(0.0, 0.0);
    setRotation(rotation_value);
    _notify_visual_change();
}

Record TextItem::to_dict() const
{
    Record record = _record_head();
    record["text"] = text.toStdString();
    record["font_family"] = font_family.toStdString();
    record["font_size"] = font_size;
    record["bold"] = bold;
    record["italic"] = italic;
    record["underline"] = underline;
    record["rotation"] = rotation_value;
    record["line_spacing"] = line_spacing;
    record["text_alignment"] = text_alignment.toStdString();
    record["custom_role"] = custom_role.toStdString();
    record["custom_sequence"] = custom_sequence;
    return record;
}

std::unique_ptr<TextItem> TextItem::from_dict(const Record &record)
{
    // Checked before the item lays the text out.
    // Laid out once, by set_properties, with every value of the record.
    std::unique_ptr<TextItem> item(
        new TextItem(text_at_most_or(record, "text", QStringLiteral("Texto"), MAX_TEXT_CHARS), nullptr, LayoutLater{}));
    item->_place_from_record(record);
    item->set_properties(record);
    return item;
}
