#include "editor/base_design_item.h"

#include "base/nvx_error.h"
#include "base/units.h"
#include "editor/label_scene.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

const QStringList HANDLE_NAMES{QStringLiteral("tl"), QStringLiteral("tr"), QStringLiteral("bl"), QStringLiteral("br")};

} // namespace

QString handle_name(Handle handle) { return HANDLE_NAMES[int(handle)]; }

std::optional<Handle> handle_from_name(const QString &name)
{
    const int index = HANDLE_NAMES.indexOf(name);
    if (index < 0)
        return std::nullopt;
    return Handle(index);
}

const QList<Handle> BaseDesignItem::HANDLES{Handle::TopLeft, Handle::TopRight, Handle::BottomLeft, Handle::BottomRight};

BaseDesignItem::BaseDesignItem(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
}

BaseDesignItem::~BaseDesignItem()
{
    // Deleted while still in its scene: the design loses it.
    if (LabelScene *s = label_scene())
        s->note_design_change();
}

QRectF BaseDesignItem::content_rect() const
{
    return boundingRect().adjusted(HANDLE_SIZE, HANDLE_SIZE, -HANDLE_SIZE, -HANDLE_SIZE);
}

QRectF BaseDesignItem::boundingRect() const { return QRectF(); }

QRectF BaseDesignItem::_content_bounds() const
{
    return content_rect().adjusted(-BOUNDS_MARGIN, -BOUNDS_MARGIN, BOUNDS_MARGIN, BOUNDS_MARGIN);
}

QList<QPair<Handle, QPointF>> BaseDesignItem::handle_points() const
{
    const QRectF r = content_rect();
    return {{Handle::TopLeft, r.topLeft()},
            {Handle::TopRight, r.topRight()},
            {Handle::BottomLeft, r.bottomLeft()},
            {Handle::BottomRight, r.bottomRight()}};
}

QRectF BaseDesignItem::handle_rect(const QPointF &point)
{
    return QRectF(point.x() - HANDLE_RADIUS, point.y() - HANDLE_RADIUS, HANDLE_SIZE, HANDLE_SIZE);
}

QPainterPath BaseDesignItem::handles_path() const
{
    QPainterPath path;
    for (const auto &handle : handle_points())
        path.addEllipse(handle_rect(handle.second));
    return path;
}

std::optional<Handle> BaseDesignItem::handle_at(const QPointF &pos) const
{
    const QRectF content = content_rect();
    const double reach = HANDLE_RADIUS + HANDLE_MARGIN;
    const double inward_x = std::min(reach, content.width() / 3);
    const double inward_y = std::min(reach, content.height() / 3);
    for (const auto &handle : handle_points()) {
        const QPointF corner = handle.second;
        const bool left = handle.first == Handle::TopLeft || handle.first == Handle::BottomLeft;
        const bool top = handle.first == Handle::TopLeft || handle.first == Handle::TopRight;
        const double x0 = left ? corner.x() - reach : corner.x() - inward_x;
        const double x1 = left ? corner.x() + inward_x : corner.x() + reach;
        const double y0 = top ? corner.y() - reach : corner.y() - inward_y;
        const double y1 = top ? corner.y() + inward_y : corner.y() + reach;
        // Edges belong to the zone.
        if (pos.x() >= x0 && pos.x() <= x1 && pos.y() >= y0 && pos.y() <= y1)
            return handle.first;
    }
    return std::nullopt;
}

void BaseDesignItem::draw_handles(QPainter *painter) const
{
    if (!isSelected() || _rendering_output())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QColor blue(0, 120, 215);
    if (_snap_center_active) {
        QPen dashed(blue);
        dashed.setStyle(Qt::DashLine);
        dashed.setCosmetic(true);
        dashed.setWidth(1);
        painter->setPen(dashed);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(content_rect());
    }
    QPen pen(blue);
    pen.setWidthF(1.0);
    painter->setPen(pen);
    painter->setBrush(blue);
    for (const auto &handle : handle_points())
        painter->drawEllipse(handle_rect(handle.second));
    painter->restore();
}

void BaseDesignItem::resize_with_handle(Handle, const QPointF &) {}

Record BaseDesignItem::to_dict() const
{
    throw std::logic_error("BaseDesignItem::to_dict: every design item kind writes its own record");
}

void BaseDesignItem::set_properties(const Record &) {}

std::shared_ptr<const Record> BaseDesignItem::record() const
{
    if (!_record)
        _record = std::make_shared<const Record>(to_dict());
    return _record;
}

void BaseDesignItem::invalidate_record()
{
    _record.reset();
    if (LabelScene *s = label_scene())
        s->note_design_change();
}

void BaseDesignItem::set_custom_sequence(int sequence)
{
    custom_sequence = sequence;
    invalidate_record();
}

QPainterPath BaseDesignItem::shape() const
{
    // Every hit test asks for the shape, and uniting the rectangle with the
    // handles is costly where hundreds of items overlap: it is made again
    // only when the content rectangle is not exactly the one it was made for.
    const QRectF content = content_rect();
    const auto same = [](const QRectF &a, const QRectF &b) {
        return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
    };
    if (!_shape || !same(_shape->first, content)) {
        QPainterPath path;
        path.addRect(content);
        _shape.emplace(content, path.united(handles_path()));
    }
    return _shape->second;
}

void BaseDesignItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) { draw_handles(painter); }

LabelScene *BaseDesignItem::label_scene() const { return qobject_cast<LabelScene *>(scene()); }

bool BaseDesignItem::_rendering_output() const
{
    const LabelScene *s = label_scene();
    return s && s->is_output();
}

void BaseDesignItem::_request_undo_snapshot()
{
    if (LabelScene *s = label_scene())
        s->request_edit_snapshot();
}

void BaseDesignItem::_notify_visual_change()
{
    invalidate_record();
    update();
}

std::optional<double> BaseDesignItem::_label_center_x() const
{
    const LabelScene *s = label_scene();
    if (!s)
        return std::nullopt;
    return s->nearest_face_center_x(pos().x() + content_rect().center().x());
}

QPointF BaseDesignItem::_apply_center_snap_if_needed(const QPointF &proposed)
{
    if (_resize_handle || _reanchoring)
        return proposed;
    LabelScene *s = label_scene();
    if (!s || s->_suppress_center_snap)
        return proposed;
    const std::optional<double> center = _label_center_x();
    if (!center)
        return proposed;
    const double content_center = content_rect().center().x();
    const double proposed_center = proposed.x() + content_center;
    const double threshold = std::max(4.0, 1.0 * MM_TO_PX);
    const bool snap = std::abs(proposed_center - *center) <= threshold;
    _snap_center_active = snap;
    s->set_center_snap_indicator(snap, center);
    if (snap)
        return QPointF(*center - content_center, proposed.y());
    return proposed;
}

QVariant BaseDesignItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    switch (change) {
    case ItemPositionChange:
        return QGraphicsItem::itemChange(change, _apply_center_snap_if_needed(value.toPointF()));
    case ItemPositionHasChanged:
        _notify_visual_change();
        break;
    case ItemRotationHasChanged:
    case ItemScaleHasChanged:
    case ItemTransformHasChanged:
    case ItemTransformOriginPointHasChanged:
    case ItemParentHasChanged:
        invalidate_record();
        break;
    case ItemSceneChange:
    case ItemSceneHasChanged:
    case ItemZValueHasChanged:
        // Leaving one scene, joining another, or restacking changes the design
        // of the scene (before the change: the old one; after it: the new one).
        if (LabelScene *s = label_scene())
            s->note_design_change();
        break;
    case ItemSelectedHasChanged:
        // The selection is no part of the record.
        if (!value.toBool()) {
            _snap_center_active = false;
            if (LabelScene *s = label_scene())
                s->set_center_snap_indicator(false, std::nullopt);
        }
        update();
        break;
    default:
        break;
    }
    return QGraphicsItem::itemChange(change, value);
}

void BaseDesignItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        _request_undo_snapshot();
        _resize_handle = is_resizable() ? handle_at(event->pos()) : std::nullopt;
    } else {
        _resize_handle.reset();
    }
    QGraphicsItem::mousePressEvent(event);
}

void BaseDesignItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (_resize_handle) {
        // Mapped through the current scene transform: a resize may have moved the
        // item since the event's own item position was computed.
        resize_with_handle(*_resize_handle, mapFromScene(event->scenePos()));
        event->accept();
        return;
    }
    QGraphicsItem::mouseMoveEvent(event);
}

void BaseDesignItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    _resize_handle.reset();
    if (custom_sequence != 0)
        set_custom_sequence(0);
    _snap_center_active = false;
    QGraphicsItem::mouseReleaseEvent(event);
    // A move or a resize has already forgotten the record; the release
    // itself changes only what is drawn.
    update();
}

void BaseDesignItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (LabelScene *s = label_scene()) {
        emit s->editRequested(this);
        event->accept();
        return;
    }
    QGraphicsItem::mouseDoubleClickEvent(event);
}

void BaseDesignItem::_reanchor(const QRectF &new_rect, QRectF &stored_rect)
{
    prepareGeometryChange();
    const QPointF new_origin = mapToParent(new_rect.topLeft());
    stored_rect = QRectF(QPointF(0, 0), new_rect.size());
    const bool was_reanchoring = _reanchoring;
    _reanchoring = true;
    setPos(new_origin);
    _reanchoring = was_reanchoring;
    _notify_visual_change();
}

Record BaseDesignItem::_record_head() const
{
    Record record = Record::object();
    record["type"] = item_type().toStdString();
    record["x"] = pos().x();
    record["y"] = pos().y();
    return record;
}

void BaseDesignItem::_place_from_record(const Record &record)
{
    setPos(record_values::coordinate_or(record, "x", 0.0), record_values::coordinate_or(record, "y", 0.0));
}

void BaseDesignItem::_place_shape(DesignShape &shape) const
{
    shape.pos = pos();
    shape.rotation = rotation();
}
