#include "editor/frame_item.h"

#include "render/frame_painter.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <algorithm>
#include <memory>

FrameItem::FrameItem(const QRectF &frame_rect, QGraphicsItem *parent) : BaseDesignItem(parent), rect(frame_rect)
{
    setZValue(FrameShape::Z_VALUE);
    // Right and middle clicks go to whatever lies beneath the frame.
    setAcceptedMouseButtons(Qt::LeftButton);
}

QRectF FrameItem::boundingRect() const { return FrameShape::bounds(rect, line_width_h, line_width_v); }

QPainterPath FrameItem::shape() const
{
    // Every hit test asks for it; stroking and uniting are kept until the
    // rectangle or the lines change (compared exactly).
    const auto same = [](const QRectF &a, const QRectF &b) {
        return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
    };
    if (!_outline || !same(_outline->rect, rect) || _outline->line_width_h != line_width_h
        || _outline->line_width_v != line_width_v) {
        QPainterPath outline;
        outline.addRect(rect);
        QPainterPathStroker stroker;
        stroker.setWidth(std::max({10.0, line_width_h, line_width_v}) + 8);
        _outline = Outline{rect, line_width_h, line_width_v, stroker.createStroke(outline).united(handles_path())};
    }
    return _outline->path;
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

FrameFields FrameItem::fields() const
{
    FrameFields f;
    f.rect = rect;
    f.line_width_h = line_width_h;
    f.line_width_v = line_width_v;
    f.rotation = rotation_value;
    f.custom_role = custom_role;
    return f;
}

Record FrameItem::to_dict() const { return fields().record(pos()); }

std::unique_ptr<DesignShape> FrameItem::output_shape() const
{
    auto shape = std::make_unique<FrameShape>(fields());
    _place_shape(*shape);
    return shape;
}

void FrameItem::set_properties(const Record &values)
{
    FrameFields f = fields();
    f.read(values);
    prepareGeometryChange();
    line_width_h = f.line_width_h;
    line_width_v = f.line_width_v;
    rotation_value = f.rotation;
    custom_role = f.custom_role;
    setRotation(rotation_value);
    _notify_visual_change();
}

std::unique_ptr<FrameItem> FrameItem::from_dict(const Record &record)
{
    const FrameFields f = FrameFields::from_record(record);
    auto item = std::make_unique<FrameItem>(f.rect);
    item->_place_from_record(record);
    item->set_properties(record);
    return item;
}
