#include "render/design_shape.h"

#include "base/nvx_error.h"
#include "base/parallel.h"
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

namespace {

// Kinds whose shapes may be built on any thread: their reading touches only
// the record and caches that lock themselves. A text is laid out with the
// font engines of the thread that lays it out, and its layout keeps them
// for painting; a helper thread's engines end with the thread, so texts are
// laid out on the thread that paints them.
bool builds_anywhere(Kind kind) { return kind == Kind::Frame || kind == Kind::Barcode || kind == Kind::QRCode; }

// Below this many records the threads cost more than they save.
constexpr qsizetype MIN_RECORDS_PER_THREAD = 8;

// Builds the shapes, stopping after the first record that cannot be built
// when `stop_at_error`.
std::vector<BuiltShape> build_all(const std::vector<Record> &records, bool stop_at_error)
{
    std::vector<BuiltShape> built(records.size());
    std::vector<qsizetype> anywhere;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (const KindRow *row = kind_of(records[i]); row && builds_anywhere(row->kind))
            anywhere.push_back(qsizetype(i));

    parallel::for_each_index(qsizetype(anywhere.size()), MIN_RECORDS_PER_THREAD, [&](qsizetype k) {
        BuiltShape &entry = built[std::size_t(anywhere[std::size_t(k)])];
        try {
            entry.shape = from_record(records[std::size_t(anywhere[std::size_t(k)])]);
        } catch (...) {
            entry.shape.reset();
            entry.error = std::current_exception();
        }
    });

    // The other kinds in the records' order, as far as the first failure.
    std::size_t next = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (next < anywhere.size() && anywhere[next] == qsizetype(i)) {
            ++next;
        } else {
            try {
                built[i].shape = from_record(records[i]);
            } catch (...) {
                built[i].error = std::current_exception();
            }
        }
        if (built[i].error && stop_at_error) {
            built.resize(i + 1);
            break;
        }
    }
    return built;
}

} // namespace

std::vector<BuiltShape> from_records(const std::vector<Record> &records) { return build_all(records, false); }

std::vector<std::unique_ptr<DesignShape>> shapes_of(const std::vector<Record> &records)
{
    std::vector<BuiltShape> built = build_all(records, true);
    std::vector<std::unique_ptr<DesignShape>> shapes;
    shapes.reserve(built.size());
    for (BuiltShape &entry : built) {
        if (entry.error)
            std::rethrow_exception(entry.error);
        shapes.push_back(std::move(entry.shape));
    }
    return shapes;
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
