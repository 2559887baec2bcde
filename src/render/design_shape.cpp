#include "render/design_shape.h"

#include "base/nvx_error.h"
#include "render/barcode_shape.h"
#include "render/frame_shape.h"
#include "render/image_shape.h"
#include "render/laundry_symbols_shape.h"
#include "render/qr_code_shape.h"
#include "render/text_shape.h"

#include <QStringList>

using namespace record_values;

QRectF DesignShape::bounding_rect() const
{
    return content_rect().adjusted(-BOUNDS_MARGIN, -BOUNDS_MARGIN, BOUNDS_MARGIN, BOUNDS_MARGIN);
}

void DesignShape::prepare_output(const QTransform &device_transform, const QPaintDevice *device) const
{
    Q_UNUSED(device_transform);
    Q_UNUSED(device);
}

QTransform DesignShape::scene_transform() const
{
    // Composed in the order the graphics view composes an item's rotation
    // with its position, so that both give the very same numbers.
    QTransform transform;
    transform.rotate(rotation);
    transform *= QTransform::fromTranslate(pos.x(), pos.y());
    return transform;
}

namespace design_shapes {

namespace {

std::unique_ptr<DesignShape> shape_of(Kind kind, const Record &record)
{
    switch (kind) {
    case Kind::Text:
        return std::make_unique<TextShape>(TextFields::from_record(record));
    case Kind::Frame:
        return std::make_unique<FrameShape>(FrameFields::from_record(record));
    case Kind::Image:
        return std::make_unique<ImageShape>(ImageFields::from_record(record));
    case Kind::Barcode:
        return BarcodeShape::from_record(record);
    case Kind::QRCode:
        return std::make_unique<QRCodeShape>(QRCodeFields::from_record(record));
    case Kind::LaundrySymbols:
        return std::make_unique<LaundrySymbolsShape>(LaundrySymbolsFields::from_record(record));
    }
    return nullptr;
}

const KindRow *kind_of(const Record &record)
{
    if (!record.is_object())
        return nullptr;
    const auto type = record.find("type");
    if (type == record.end() || !type->is_string())
        return nullptr;
    return kind_table::by_record_name(type->get<std::string>());
}

} // namespace

std::unique_ptr<DesignShape> from_record(const Record &record)
{
    const KindRow *row = kind_of(record);
    if (!row)
        return nullptr;
    const QPointF pos(coordinate_or(record, "x", 0.0), coordinate_or(record, "y", 0.0));
    std::unique_ptr<DesignShape> shape = shape_of(row->kind, record);
    shape->pos = pos;
    return shape;
}

void prepare_records(const std::vector<Record> &records)
{
    QStringList values;
    for (const Record &record : records) {
        const KindRow *row = kind_of(record);
        if (!row || row->kind != Kind::QRCode)
            continue;
        try {
            const QString value = text_or(record, "value", QRCodeFields::DEFAULT_VALUE);
            values.append(value.isEmpty() ? QStringLiteral(" ") : value);
        } catch (const NvxError &) {
            // Reported when the record is read.
        }
    }
    if (!values.isEmpty())
        qr_symbol::encode_ahead(values);
}

} // namespace design_shapes
