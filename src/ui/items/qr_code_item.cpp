#include "ui/items/qr_code_item.h"

#include "ui/items/qr_symbol.h"

#include <QPainter>

#include <algorithm>
#include <memory>

using namespace record_values;

const QString QRCodeItem::DEFAULT_VALUE = QStringLiteral("https://www.example.com");

QRCodeItem::QRCodeItem(const QString &initial_value, QGraphicsItem *parent)
    : BaseDesignItem(parent), value(initial_value), _pixmap(_render_qr(initial_value))
{
}

QImage QRCodeItem::_render_qr(const QString &value)
{
    const QString data = value.isEmpty() ? QStringLiteral(" ") : value;
    return qr_symbol::render_image(qr_symbol::encode_modules(data), PIXELS_PER_MODULE, QUIET_ZONE_MODULES)
        .convertToFormat(QImage::Format_ARGB32);
}

QRectF QRCodeItem::boundingRect() const { return _content_bounds(); }

void QRCodeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->fillRect(rect, Qt::white);
    // Smoothing is the painter's choice: the canvas smooths, the label raster does not.
    if (!_pixmap.isNull())
        painter->drawImage(QRectF(rect.toRect()), _pixmap);
    painter->restore();
    draw_handles(painter);
}

void QRCodeItem::resize_with_handle(const QString &handle, const QPointF &pos)
{
    const double left = rect.left();
    const double top = rect.top();
    const double right = rect.right();
    const double bottom = rect.bottom();
    QRectF r;
    if (handle == QStringLiteral("br")) {
        const double side = std::max({MIN_SIDE, pos.x() - left, pos.y() - top});
        r = QRectF(left, top, side, side);
    } else if (handle == QStringLiteral("bl")) {
        const double side = std::max({MIN_SIDE, right - pos.x(), pos.y() - top});
        r = QRectF(right - side, top, side, side);
    } else if (handle == QStringLiteral("tr")) {
        const double side = std::max({MIN_SIDE, pos.x() - left, bottom - pos.y()});
        r = QRectF(left, bottom - side, side, side);
    } else if (handle == QStringLiteral("tl")) {
        const double side = std::max({MIN_SIDE, right - pos.x(), bottom - pos.y()});
        r = QRectF(right - side, bottom - side, side, side);
    } else {
        return;
    }
    _reanchor(r.normalized(), rect);
}

void QRCodeItem::set_properties(const Record &values)
{
    const QString new_value = text_or(values, "value", value);
    const int new_rotation = int_or(values, "rotation", rotation_value);
    const QString new_role = text_or(values, "custom_role", custom_role);
    QImage new_pixmap = _render_qr(new_value);

    value = new_value;
    rotation_value = new_rotation;
    custom_role = new_role;
    _pixmap = std::move(new_pixmap);

    setRotation(rotation_value);
    _notify_visual_change();
}

Record QRCodeItem::to_dict() const
{
    Record record = _record_head();
    record["w"] = rect.width();
    record["h"] = rect.width();
    record["value"] = value.toStdString();
    record["rotation"] = rotation_value;
    record["line_spacing"] = RECORD_LINE_SPACING;
    record["custom_role"] = custom_role.toStdString();
    return record;
}

QRCodeItem *QRCodeItem::from_dict(const Record &record)
{
    auto item = std::make_unique<QRCodeItem>(text_or(record, "value", DEFAULT_VALUE));
    item->_place_from_record(record);
    const double side = std::max(item_size_or(record, "w", DEFAULT_SIDE), item_size_or(record, "h", DEFAULT_SIDE));
    item->prepareGeometryChange();
    item->rect = QRectF(0.0, 0.0, side, side);
    item->set_properties(record);
    return item.release();
}
