#include "editor/qr_code_item.h"

#include "base/nvx_error.h"
#include "render/qr_painter.h"

#include <QPainter>

#include <algorithm>
#include <memory>

using namespace record_values;

const QString QRCodeItem::DEFAULT_VALUE = QStringLiteral("https://www.example.com");

QRCodeItem::QRCodeItem(const QString &initial_value, QGraphicsItem *parent)
    : BaseDesignItem(parent), value(initial_value), _modules(_encode(initial_value))
{
}

namespace {

QString encoded_text(const QString &value) { return value.isEmpty() ? QStringLiteral(" ") : value; }

} // namespace

qr_symbol::Modules QRCodeItem::_encode(const QString &value) { return qr_symbol::encode_modules(encoded_text(value)); }

void QRCodeItem::prepare_records(const std::vector<const Record *> &records)
{
    QStringList values;
    values.reserve(qsizetype(records.size()));
    for (const Record *record : records) {
        try {
            values.append(encoded_text(text_or(*record, "value", DEFAULT_VALUE)));
        } catch (const NvxError &) {
            // Reported when the record is built.
        }
    }
    qr_symbol::encode_ahead(values);
}

QImage QRCodeItem::_render_qr(const QString &value)
{
    return qr_symbol::render_image(_encode(value), PIXELS_PER_MODULE, QUIET_ZONE_MODULES).convertToFormat(QImage::Format_ARGB32);
}

QRectF QRCodeItem::boundingRect() const { return _content_bounds(); }

void QRCodeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    qr_painter::paint(painter, rect, _modules, QUIET_ZONE_MODULES, _editing_aids());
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

void QRCodeItem::set_properties(const Record &values)
{
    const QString new_value = text_or(values, "value", value);
    const int new_rotation = int_or(values, "rotation", rotation_value);
    const QString new_role = text_or(values, "custom_role", custom_role);
    // Opening a project builds the item with its value and then applies the
    // whole record: the symbol is encoded once.
    const bool value_changed = new_value != value || _modules.isEmpty();
    qr_symbol::Modules new_modules = value_changed ? _encode(new_value) : _modules;

    value = new_value;
    rotation_value = new_rotation;
    custom_role = new_role;
    _modules = std::move(new_modules);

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

std::unique_ptr<QRCodeItem> QRCodeItem::from_dict(const Record &record)
{
    auto item = std::make_unique<QRCodeItem>(text_or(record, "value", DEFAULT_VALUE));
    item->_place_from_record(record);
    const double side = std::max(item_size_or(record, "w", DEFAULT_SIDE), item_size_or(record, "h", DEFAULT_SIDE));
    item->prepareGeometryChange();
    item->rect = QRectF(0.0, 0.0, side, side);
    item->set_properties(record);
    return item;
}
