#pragma once

#include "render/barcode_painter.h"
#include "render/design_shape.h"

#include <QString>

#include <memory>

namespace barcode_record {

inline constexpr double DEFAULT_WIDTH = 220.0;
inline constexpr double DEFAULT_HEIGHT = 90.0;
inline const QString DEFAULT_KIND = QStringLiteral("EAN13");
inline const QString DEFAULT_VALUE = QStringLiteral("123456789012");

// Takes the keys `values` holds into the barcode (kind, value, text
// settings, the text size at least 1 point) and into `rotation` and
// `custom_role`, then builds the bars again. Every value is converted before
// any is taken: on NvxError everything stays as it was.
void read(const Record &values, BarcodePainter &barcode, int &rotation, QString &custom_role);

Record write(const BarcodePainter &barcode, const QRectF &rect, const QPointF &pos, int rotation, const QString &custom_role);

} // namespace barcode_record

// A barcode as it prints.
class BarcodeShape : public DesignShape, public BarcodePainter {
public:
    static std::unique_ptr<BarcodeShape> from_record(const Record &record);
    // The barcode of `barcode` over `rect`, its bars as they are.
    static std::unique_ptr<BarcodeShape> copy_of(const BarcodePainter &barcode, const QRectF &rect);

    Kind kind() const override { return Kind::Barcode; }
    QRectF content_rect() const override { return rect; }
    void paint(QPainter *painter, EditingAids aids) const override { BarcodePainter::paint(painter, aids); }
    Record record() const override { return barcode_record::write(*this, rect, pos, int(rotation), custom_role); }

    // Its human-readable text is filled ahead (see prepare_output) or from
    // the outline kept under a lock; the bars need nothing but the record.
    bool paints_on_any_thread() const override { return true; }

    bool prepares_output() const override { return true; }
    void prepare_output(const QTransform &device_transform, const QPaintDevice *device) const override
    {
        _prepare_human_text(device_transform, device);
    }
    void release_output() const override { _release_human_text(); }

    QRectF rect{0.0, 0.0, barcode_record::DEFAULT_WIDTH, barcode_record::DEFAULT_HEIGHT};
    QString custom_role;

protected:
    QRectF _barcode_rect() const override { return rect; }

private:
    // The bars are built once the whole record has been read.
    BarcodeShape(const QString &kind, const QString &value) : BarcodePainter(kind, value, Unbuilt{}) {}
    explicit BarcodeShape(const BarcodePainter &barcode) : BarcodePainter(barcode) {}
};
