#include "editor/qr_code_item.h"

#include "base/nvx_error.h"
#include "render/qr_painter.h"

#include <QPainter>

#include <algorithm>
#include <memory>

using namespace record_values;

const QString QRCodeItem::DEFAULT_VALUE = QRCodeFields::DEFAULT_VALUE;

QRCodeItem::QRCodeItem(const QString &initial_value, QGraphicsItem *parent)
    : BaseDesignItem(parent), value(initial_value), _modules(_encode(initial_value))
{
}

qr_symbol::Modules QRCodeItem::_encode(const QString &value) { return QRCodeFields::encode(value); }

QImage QRCodeItem::_render_qr(const QString &value)
{
    return qr_symbol::render_image(_encode(value), PIXELS_PER_MODULE, QUIET_ZONE_MODULES).convertToFormat(QImage::Format_ARGB32);
}

QRectF QRCodeItem::boundingRect() const { return _content_bounds(); }

void QRCodeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    qr_painter::paint(painter, rect, value, _modules, QUIET_ZONE_MODULES, _editing_aids());
    draw_handles(painter);
}

void QRCodeItem::resize_with_handle(Handle handle, const QPointF &pos)
{
    const double left = rect.left();
    const double top = rect.top();
    const double right = rect.right();
    const double bottom = rect.bottom();
    QRectF r;
    if (handle == Handle::BottomRight) {
        const double side = std::max({MIN_SIDE, pos.x() - left, pos.y() - top});
        r = QRectF(left, top, side, side);
    } else if (handle == Handle::BottomLeft) {
        const double side = std::max({MIN_SIDE, right - pos.x(), pos.y() - top});
        r = QRectF(right - side, top, side, side);
    } else if (handle == Handle::TopRight) {
        const double side = std::max({MIN_SIDE, pos.x() - left, bottom - pos.y()});
        r = QRectF(left, bottom - side, side, side);
    } else if (handle == Handle::TopLeft) {
        const double side = std::max({MIN_SIDE, right - pos.x(), bottom - pos.y()});
        r = QRectF(right - side, bottom - side, side, side);
    } else {
        return;
    }
    _reanchor(r.normalized(), rect);
}

QRCodeFields QRCodeItem::fields() const
{
    QRCodeFields f;
    f.value = value;
    f.rect = rect;
    f.rotation = rotation_value;
    f.custom_role = custom_role;
    f.modules = _modules;
    return f;
}

void QRCodeItem::set_properties(const Record &values)
{
    QRCodeFields f = fields();
    f.read(values);
    value = f.value;
    rotation_value = f.rotation;
    custom_role = f.custom_role;
    _modules = std::move(f.modules);
    setRotation(rotation_value);
    _notify_visual_change();
}

Record QRCodeItem::to_dict() const { return fields().record(pos()); }

std::unique_ptr<DesignShape> QRCodeItem::output_shape() const
{
    auto shape = std::make_unique<QRCodeShape>(fields());
    _place_shape(*shape);
    return shape;
}

std::unique_ptr<QRCodeItem> QRCodeItem::from_dict(const Record &record)
{
    auto item = std::make_unique<QRCodeItem>(text_or(record, "value", DEFAULT_VALUE));
    item->_place_from_record(record);
    item->prepareGeometryChange();
    item->rect = QRCodeFields::square(record);
    item->set_properties(record);
    return item;
}
