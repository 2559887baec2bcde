#pragma once

#include "render/design_shape.h"

#include <QString>

// What a frame's record holds.
struct FrameFields {
    static constexpr double DEFAULT_WIDTH = 180.0;
    static constexpr double DEFAULT_HEIGHT = 80.0;

    QRectF rect{0.0, 0.0, DEFAULT_WIDTH, DEFAULT_HEIGHT};
    double line_width_h = 1.0;
    double line_width_v = 1.0;
    int rotation = 0;
    QString custom_role;

    static FrameFields from_record(const Record &record);
    // Takes line_width_h, line_width_v (each at least the thinnest line),
    // rotation and custom_role from `values`; on NvxError nothing changes.
    void read(const Record &values);
    Record record(const QPointF &pos) const;
};

// A frame as it prints.
class FrameShape : public DesignShape {
public:
    explicit FrameShape(const FrameFields &fields);

    Kind kind() const override { return Kind::Frame; }
    QRectF content_rect() const override { return _fields.rect; }
    QRectF bounding_rect() const override;
    void paint(QPainter *painter, EditingAids aids) const override;
    Record record() const override { return _fields.record(pos); }
    // Draws from what it read when it was built, and finds nothing out while painting.
    bool paints_on_any_thread() const override { return true; }

    const FrameFields &fields() const { return _fields; }

    // Frames lie beneath every other item.
    static constexpr double Z_VALUE = -10.0;
    // The rectangle a frame of `rect` with these lines may paint over, handles included.
    static QRectF bounds(const QRectF &rect, double line_width_h, double line_width_v);

private:
    FrameFields _fields;
};
