#pragma once

#include "model/kind_table.h"
#include "model/record_values.h"
#include "render/editing_aids.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <exception>
#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;

// Room kept around an item's content for its selection handles.
constexpr double HANDLE_SIZE = 6.0;
// How far the bounding rectangle of most kinds reaches around their content, so that it holds the handles.
constexpr double BOUNDS_MARGIN = HANDLE_SIZE + 2.0;
// Written into the records of the rectangle kinds (frame, image, barcode, QR code); never read back.
constexpr double RECORD_LINE_SPACING = 0.8;

// A design item as it is drawn, without any widget: read from its record,
// placed by its position and rotation, and painted by its kind's painter.
// The label renderer paints these; the canvas's items paint with the same
// painters.
class DesignShape {
public:
    virtual ~DesignShape() = default;

    virtual Kind kind() const = 0;

    // The item's content in its own coordinates (origin at its top-left corner).
    virtual QRectF content_rect() const = 0;
    // What the item may paint over, in its own coordinates.
    virtual QRectF bounding_rect() const;
    virtual void paint(QPainter *painter, EditingAids aids) const = 0;
    // The record the shape's item writes, "type", "x" and "y" first.
    virtual Record record() const = 0;

    // Painting for a printer may be prepared ahead for many shapes at once, on
    // several threads (see the barcode's human-readable text).
    virtual bool prepares_output() const { return false; }
    virtual void prepare_output(const QTransform &device_transform, const QPaintDevice *device) const;
    virtual void release_output() const {}

    // Whether the shape may be painted on a thread other than the one that
    // built it, at the same time as other shapes (and itself, in another
    // part of the image) are painted elsewhere. A text keeps the font engines
    // of the thread that laid it out, which no other thread may use.
    virtual bool paints_on_any_thread() const { return false; }

    // From item coordinates to the label sheet's, as the canvas places the
    // item: turned by `rotation` degrees about its origin, then moved to `pos`.
    QTransform scene_transform() const;
    // The content rectangle on the sheet.
    QRectF scene_content_rect() const { return scene_transform().mapRect(content_rect()); }

    QPointF pos;
    // Degrees clockwise; records hold whole degrees.
    double rotation = 0.0;
    // Stacking: lower values are painted first (frames lie beneath everything).
    double z = 0.0;
};

namespace design_shapes {

// The shape a record describes; nullptr for a record of no known kind.
// Throws NvxError when the record holds a value that cannot be converted.
std::unique_ptr<DesignShape> from_record(const Record &record);

// A record's shape as from_record builds it, or what from_record threw.
struct BuiltShape {
    std::unique_ptr<DesignShape> shape;
    std::exception_ptr error;
};

// Every record's shape, as from_record builds them one after the other: the
// kinds whose reading touches nothing but their record (frames, barcodes, QR
// codes) are built side by side on all cores, the others on the calling
// thread, and each entry is the same whatever the number of cores.
std::vector<BuiltShape> from_records(const std::vector<Record> &records);

// As from_records, throwing what from_record throws for the first record
// that cannot be built.
std::vector<std::unique_ptr<DesignShape>> shapes_of(const std::vector<Record> &records);

// Work that every shape of a document needs and that can run ahead on all
// cores (QR symbols are encoded together).
void prepare_records(const std::vector<Record> &records);

} // namespace design_shapes
