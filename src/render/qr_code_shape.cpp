#include "render/qr_code_shape.h"

#include "model/data_fields.h"
#include "render/qr_painter.h"

#include <QPainter>

#include <algorithm>

using namespace record_values;

qr_symbol::Modules QRCodeFields::encode(const QString &value)
{
    if (data_fields::has_fields(value))
        return {};
    return qr_symbol::encode_modules(value.isEmpty() ? QStringLiteral(" ") : value);
}

QRectF QRCodeFields::square(const Record &record)
{
    const double side = std::max(item_size_or(record, "w", DEFAULT_SIDE), item_size_or(record, "h", DEFAULT_SIDE));
    return QRectF(0.0, 0.0, side, side);
}

QRCodeFields QRCodeFields::from_record(const Record &record)
{
    QRCodeFields fields;
    fields.value = text_or(record, "value", DEFAULT_VALUE);
    fields.modules = encode(fields.value);
    fields.rect = square(record);
    fields.read(record);
    return fields;
}

void QRCodeFields::read(const Record &values)
{
    const QString new_value = text_or(values, "value", value);
    const int new_rotation = int_or(values, "rotation", rotation);
    const QString new_role = text_or(values, "custom_role", custom_role);
    // Opening a project builds the symbol with its value and then applies the
    // whole record: the symbol is encoded once.
    const bool value_changed = new_value != value || modules.isEmpty();
    qr_symbol::Modules new_modules = value_changed ? encode(new_value) : modules;

    value = new_value;
    rotation = new_rotation;
    custom_role = new_role;
    modules = std::move(new_modules);
}

Record QRCodeFields::record(const QPointF &pos) const
{
    Record record = Record::object();
    record["type"] = "qrcode";
    record["x"] = pos.x();
    record["y"] = pos.y();
    record["w"] = rect.width();
    record["h"] = rect.width();
    record["value"] = value.toStdString();
    record["rotation"] = rotation;
    record["line_spacing"] = RECORD_LINE_SPACING;
    record["custom_role"] = custom_role.toStdString();
    return record;
}

QRCodeShape::QRCodeShape(const QRCodeFields &fields) : _fields(fields) { rotation = fields.rotation; }

void QRCodeShape::prepare_output(const QTransform &device_transform, const QPaintDevice *device) const
{
    Q_UNUSED(device);
    _prepared.reset();
    if (std::optional<QVector<QRect>> dark =
            qr_painter::dark_pixels(device_transform, _fields.rect, _fields.modules, QRCodeFields::QUIET_ZONE_MODULES))
        _prepared = PreparedDots{device_transform, *std::move(dark)};
}

void QRCodeShape::paint(QPainter *painter, EditingAids aids) const
{
    // What was found ahead holds only for the very transform it was found for.
    const QVector<QRect> *dark = _prepared && aids == EditingAids::Off && _prepared->transform == painter->combinedTransform()
                                     ? &_prepared->dark
                                     : nullptr;
    qr_painter::paint(painter, _fields.rect, _fields.value, _fields.modules, QRCodeFields::QUIET_ZONE_MODULES, aids, dark);
}
