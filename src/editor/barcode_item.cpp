#include "editor/barcode_item.h"

#include <QPainter>

#include <algorithm>
#include <memory>

using namespace record_values;

const QString BarcodeItem::DEFAULT_KIND = QStringLiteral("EAN13");
const QString BarcodeItem::DEFAULT_VALUE = QStringLiteral("123456789012");

BarcodeItem::BarcodeItem(const QString &kind, const QString &value, QGraphicsItem *parent)
    : BarcodePainter(kind, value), BaseDesignItem(parent)
{
}

QRectF BarcodeItem::boundingRect() const { return _content_bounds(); }

void BarcodeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    BarcodePainter::paint(painter, _editing_aids());
    draw_handles(painter);
}

void BarcodeItem::resize_with_handle(Handle handle, const QPointF &pos)
{
    QRectF r = rect;
    if (handle == Handle::BottomRight)
        r.setBottomRight(QPointF(std::max(pos.x(), r.left() + MIN_WIDTH), std::max(pos.y(), r.top() + MIN_HEIGHT)));
    else if (handle == Handle::BottomLeft)
        r.setBottomLeft(QPointF(std::min(pos.x(), r.right() - MIN_WIDTH), std::max(pos.y(), r.top() + MIN_HEIGHT)));
    else if (handle == Handle::TopRight)
        r.setTopRight(QPointF(std::max(pos.x(), r.left() + MIN_WIDTH), std::min(pos.y(), r.bottom() - MIN_HEIGHT)));
    else if (handle == Handle::TopLeft)
        r.setTopLeft(QPointF(std::min(pos.x(), r.right() - MIN_WIDTH), std::min(pos.y(), r.bottom() - MIN_HEIGHT)));
    else
        return;
    _reanchor(r.normalized(), rect);
}

void BarcodeItem::set_properties(const Record &values)
{
    // Everything is converted before anything is assigned, so that a value
    // that cannot be converted leaves the item as it was.
    const bool kind_given = values.contains("barcode_kind");
    const QString new_kind = text_or(values, "barcode_kind", barcode_kind);
    const QString new_value = text_or(values, "value", value);
    const bool new_show_text = bool_or(values, "show_text", show_text);
    const int new_rotation = int_or(values, "rotation", rotation_value);
    const QString new_role = text_or(values, "custom_role", custom_role);
    const QString new_family = text_or(values, "text_font_family", text_font_family);
    const int new_size = std::max(1, int_at_most_or(values, "text_font_size", text_font_size, MAX_FONT_POINTS));
    const bool new_bold = bool_or(values, "text_bold", text_bold);
    const bool new_italic = bool_or(values, "text_italic", text_italic);
    const bool new_underline = bool_or(values, "text_underline", text_underline);

    barcode_kind = new_kind;
    if (kind_given)
        title = new_kind;
    value = new_value;
    show_text = new_show_text;
    rotation_value = new_rotation;
    custom_role = new_role;
    text_font_family = new_family;
    text_font_size = new_size;
    text_bold = new_bold;
    text_italic = new_italic;
    text_underline = new_underline;

    setRotation(rotation_value);
    _render_barcode_pixmap();
    _notify_visual_change();
}

Record BarcodeItem::to_dict() const
{
    Record record = _record_head();
    record["w"] = rect.width();
    record["h"] = rect.height();
    record["value"] = value.toStdString();
    record["show_text"] = show_text;
    record["rotation"] = rotation_value;
    record["line_spacing"] = RECORD_LINE_SPACING;
    record["custom_role"] = custom_role.toStdString();
    record["barcode_kind"] = barcode_kind.toStdString();
    record["text_font_family"] = text_font_family.toStdString();
    record["text_font_size"] = text_font_size;
    record["text_bold"] = text_bold;
    record["text_italic"] = text_italic;
    record["text_underline"] = text_underline;
    return record;
}

std::unique_ptr<BarcodeItem> BarcodeItem::from_dict(const Record &record)
{
    auto item =
        std::make_unique<BarcodeItem>(text_or(record, "barcode_kind", DEFAULT_KIND), text_or(record, "value", DEFAULT_VALUE));
    item->_place_from_record(record);
    item->prepareGeometryChange();
    item->rect = QRectF(0.0, 0.0, item_size_or(record, "w", DEFAULT_WIDTH), item_size_or(record, "h", DEFAULT_HEIGHT));
    item->set_properties(record);
    return item;
}
