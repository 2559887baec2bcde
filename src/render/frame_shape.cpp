#include "render/frame_shape.h"

#include "render/frame_painter.h"

#include <algorithm>

using namespace record_values;

FrameFields FrameFields::from_record(const Record &record)
{
    FrameFields fields;
    fields.rect = QRectF(0, 0, item_size_or(record, "w", DEFAULT_WIDTH), item_size_or(record, "h", DEFAULT_HEIGHT));
    fields.read(record);
    return fields;
}

void FrameFields::read(const Record &values)
{
    using frame_painter::MIN_LINE_WIDTH;
    const double width_h =
        std::max(MIN_LINE_WIDTH, real_within_or(values, "line_width_h", line_width_h, -MAX_LINE_WIDTH, MAX_LINE_WIDTH));
    const double width_v =
        std::max(MIN_LINE_WIDTH, real_within_or(values, "line_width_v", line_width_v, -MAX_LINE_WIDTH, MAX_LINE_WIDTH));
    const int new_rotation = int_or(values, "rotation", rotation);
    const QString role = text_or(values, "custom_role", custom_role);

    line_width_h = width_h;
    line_width_v = width_v;
    rotation = new_rotation;
    custom_role = role;
}

Record FrameFields::record(const QPointF &pos) const
{
    Record record = Record::object();
    record["type"] = "frame";
    record["x"] = pos.x();
    record["y"] = pos.y();
    record["w"] = rect.width();
    record["h"] = rect.height();
    record["line_width_h"] = line_width_h;
    record["line_width_v"] = line_width_v;
    record["rotation"] = rotation;
    record["line_spacing"] = RECORD_LINE_SPACING;
    record["custom_role"] = custom_role.toStdString();
    return record;
}

FrameShape::FrameShape(const FrameFields &fields) : _fields(fields)
{
    rotation = fields.rotation;
    z = Z_VALUE;
}

QRectF FrameShape::bounds(const QRectF &rect, double line_width_h, double line_width_v)
{
    const double grow = std::max(line_width_h, line_width_v) + HANDLE_SIZE + 4;
    return rect.adjusted(-grow, -grow, grow, grow);
}

QRectF FrameShape::bounding_rect() const { return bounds(_fields.rect, _fields.line_width_h, _fields.line_width_v); }

void FrameShape::paint(QPainter *painter, EditingAids aids) const
{
    frame_painter::paint(painter, FrameLook{_fields.rect, _fields.line_width_h, _fields.line_width_v}, aids);
}
