#include "editor/barcode_item.h"

#include <QPainter>

#include <algorithm>
#include <memory>

using namespace record_values;

const QString BarcodeItem::DEFAULT_KIND = barcode_record::DEFAULT_KIND;
const QString BarcodeItem::DEFAULT_VALUE = barcode_record::DEFAULT_VALUE;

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
    barcode_record::read(values, *this, rotation_value, custom_role);
    setRotation(rotation_value);
    _notify_visual_change();
}

Record BarcodeItem::to_dict() const { return barcode_record::write(*this, rect, pos(), rotation_value, custom_role); }

std::unique_ptr<DesignShape> BarcodeItem::output_shape() const
{
    auto shape = BarcodeShape::copy_of(*this, rect);
    _place_shape(*shape);
    shape->custom_role = custom_role;
    return shape;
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
