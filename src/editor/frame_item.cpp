#include "editor/frame_item.h"

#include "render/frame_painter.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <algorithm>
#include <memory>

FrameItem::FrameItem(const QRectF &frame_rect, QGraphicsItem *parent) : BaseDesignItem(parent), rect(frame_rect)
{
    setZValue(-10);
    // Right and middle clicks go to whatever lies beneath the frame.
    setAcceptedMouseButtons(Qt::LeftButton);
}

QRectF FrameItem::boundingRect() const
{
    const double grow = std::max(line_width_h, line_width_v) + HANDLE_SIZE + 4;
    return rect.adjusted(-grow, -grow, grow, grow);
}

QPainterPath FrameItem::shape() const
{
    QPainterPath outline;
    outline.addRect(rect);
    QPainterPathStroker stroker;
    stroker.setWidth(std::max({10.0, line_width_h, line_width_v}) + 8);
    return stroker.createStroke(outline).united(handles_path());
}

void FrameItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    frame_painter::paint(painter, FrameLook{rect, line_width_h, line_width_v}, _editing_aids());
    draw_handles(painter);
}

void FrameItem::resize_with_handle(Handle handle, const QPointF &pos)
{
    double left = rect.left();
    double top = rect.top();
    double right = rect.right();
    double bottom = rect.bottom();
    // The dragged corner follows the pointer but stays MIN_SIZE away from the
    // opposite corner on each axis.
    if (handle == Handle::BottomRight) {
        right = std::max(pos.x(), left + MIN_SIZE);
        bottom = std::max(pos.y(), top + MIN_SIZE);
    } else if (handle == Handle::BottomLeft) {
        left = std::min(pos.x(), right - MIN_SIZE);
        bottom = std::max(pos.y(), top + MIN_SIZE);
    } else if (handle == Handle::TopRight) {
        right = std::max(pos.x(), left + MIN_SIZE);
        top = std::min(pos.y(), bottom - MIN_SIZE);
    } else if (handle == Handle::TopLeft) {
        left = std::min(pos.x(), right - MIN_SIZE);
        top = std::min(pos.y(), bottom - MIN_SIZE);
    } else {
        return;
    }
    _reanchor(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized(), rect);
}

Record FrameItem::to_dict() const
{
    Record record = _record_head();
    record["w"] = rect.width();
    record["h"] = rect.height();
    record["line_width_h"] = line_width_h;
    record["line_width_v"] = line_width_v;
    record["rotation"] = rotation_value;
    record["line_spacing"] = RECORD_LINE_SPACING;
    record["custom_role"] = custom_role.toStdString();
    return record;
}

void FrameItem::set_properties(const Record &values)
{
    using namespace record_values;
    const double width_h =
        std::max(MIN_LINE_WIDTH, real_within_or(values, "line_width_h", line_width_h, -MAX_LINE_WIDTH, MAX_LINE_WIDTH));
    const double width_v =
        std::max(MIN_LINE_WIDTH, real_within_or(values, "line_width_v", line_width_v, -MAX_LINE_WIDTH, MAX_LINE_WIDTH));
    const int rotation = int_or(values, "rotation", rotation_value);
    const QString role = text_or(values, "custom_role", custom_role);

    prepareGeometryChange();
    line_width_h = width_h;
    line_width_v = width_v;
    rotation_value = rotation;
    custom_role = role;
    setRotation(rotation_value);
    _notify_visual_change();
}

std::unique_ptr<FrameItem> FrameItem::from_dict(const Record &record)
{
    using namespace record_values;
    const double w = item_size_or(record, "w", 180.0);
    const double h = item_size_or(record, "h", 80.0);
    auto item = std::make_unique<FrameItem>(QRectF(0, 0, w, h));
    item->_place_from_record(record);
    item->set_properties(record);
    return item;
}
