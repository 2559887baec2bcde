#include "editor/text_item.h"

#include "render/text_painter.h"
#include "render/text_shape.h"
#include "rules/text_rules.h"

#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QPainter>
#include <QTextDocument>

#include <memory>

using namespace record_values;

namespace {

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

TextFields TextItem::fields() const
{
    TextFields f;
    f.text = text;
    f.font_family = font_family;
    f.font_size = font_size;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.rotation = rotation_value;
    f.line_spacing = line_spacing;
    f.text_alignment = text_alignment;
    f.custom_role = custom_role;
    f.custom_sequence = custom_sequence;
    return f;
}

void TextItem::set_properties(const Record &values)
{
    TextFields f = fields();
    f.read(values);
    text = f.text;
    font_family = f.font_family;
    font_size = f.font_size;
    bold = f.bold;
    italic = f.italic;
    underline = f.underline;
    rotation_value = f.rotation;
    line_spacing = f.line_spacing;
    text_alignment = f.text_alignment;
    custom_role = f.custom_role;
    custom_sequence = f.custom_sequence;
    _apply_font();
}

std::unique_ptr<DesignShape> TextItem::output_shape() const
{
    auto shape = std::make_unique<TextShape>(fields());
    _place_shape(*shape);
    return shape;
}

void TextItem::_apply_font()
{
    prepareGeometryChange();
    text = text_rules::clean_text(text);
    QTextDocument *document = text_painter::build_document(fields().look()).release();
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

Record TextItem::to_dict() const { return fields().record(pos()); }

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
