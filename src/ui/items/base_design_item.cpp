#include "ui/items/base_design_item.h"

#include "core/nvx_error.h"
#include "core/units.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/label_scene.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <cmath>
#include <exception>

const QStringList BaseDesignItem::HANDLE_NAMES{QStringLiteral("tl"), QStringLiteral("tr"), QStringLiteral("bl"),
                                               QStringLiteral("br")};

BaseDesignItem::BaseDesignItem(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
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

QList<QPair<QString, QPointF>> BaseDesignItem::handle_points() const
{
    const QRectF r = content_rect();
    return {{HANDLE_NAMES[0], r.topLeft()},
            {HANDLE_NAMES[1], r.topRight()},
            {HANDLE_NAMES[2], r.bottomLeft()},
            {HANDLE_NAMES[3], r.bottomRight()}};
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

std::optional<QString> BaseDesignItem::handle_at(const QPointF &pos) const
{
    for (const auto &handle : handle_points()) {
        const QRectF zone = handle_rect(handle.second).adjusted(-HANDLE_MARGIN, -HANDLE_MARGIN, HANDLE_MARGIN, HANDLE_MARGIN);
        // Edges belong to the zone.
        if (pos.x() >= zone.left() && pos.x() <= zone.right() && pos.y() >= zone.top() && pos.y() <= zone.bottom())
            return handle.first;
    }
    return std::nullopt;
}

void BaseDesignItem::draw_handles(QPainter *painter) const
{
    if (!isSelected())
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

void BaseDesignItem::resize_with_handle(const QString &, const QPointF &) {}

Record BaseDesignItem::to_dict() const
{
    throw std::logic_error("BaseDesignItem::to_dict: every design item kind writes its own record");
}

void BaseDesignItem::set_properties(const Record &) {}

QPainterPath BaseDesignItem::shape() const
{
    QPainterPath path;
    path.addRect(content_rect());
    return path.united(handles_path());
}

void BaseDesignItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    draw_handles(painter);
}

CanvasView *BaseDesignItem::canvas() const
{
    QGraphicsScene *s = scene();
    if (!s || s->views().isEmpty())
        return nullptr;
    return qobject_cast<CanvasView *>(s->views().first());
}

void BaseDesignItem::_request_undo_snapshot()
{
    if (CanvasView *view = canvas())
        view->push_undo_state();
}

void BaseDesignItem::_notify_visual_change()
{
    update();
    if (QGraphicsScene *s = scene()) {
        s->update();
        if (CanvasView *view = canvas())
            view->viewport()->update();
    }
}

std::optional<double> BaseDesignItem::_label_center_x() const
{
    CanvasView *view = canvas();
    if (!view)
        return std::nullopt;
    try {
        if (!view->label_item)
            throw std::runtime_error("no label sheet");
        const double current = pos().x() + content_rect().center().x();
        double best = view->label_item->rect().center().x();
        if (view->config.duplex_mode && view->back_label_item && view->back_label_item->isVisible()) {
            const double back = view->back_label_item->rect().center().x();
            if (std::abs(back - current) < std::abs(best - current))
                best = back;
        }
        return best;
    } catch (const std::exception &) {
        return view->config.width_mm * MM_TO_PX / 2;
    }
}

QPointF BaseDesignItem::_apply_center_snap_if_needed(const QPointF &proposed)
{
    if (_resize_handle)
        return proposed;
    CanvasView *view = canvas();
    if (!view || view->_suppress_center_snap)
        return proposed;
    try {
        const std::optional<double> center = _label_center_x();
        if (!center)
            return proposed;
        const double content_center = content_rect().center().x();
        const double proposed_center = proposed.x() + content_center;
        const double threshold = std::max(4.0, 1.0 * MM_TO_PX);
        const bool snap = std::abs(proposed_center - *center) <= threshold;
        _snap_center_active = snap;
        view->set_center_snap_indicator(snap, center);
        if (snap)
            return QPointF(*center - content_center, proposed.y());
    } catch (const std::exception &) {
    }
    return proposed;
}

QVariant BaseDesignItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionChange)
        return QGraphicsItem::itemChange(change, _apply_center_snap_if_needed(value.toPointF()));
    if (change == ItemPositionHasChanged || change == ItemSelectedHasChanged) {
        if (change == ItemSelectedHasChanged && !value.toBool()) {
            _snap_center_active = false;
            if (CanvasView *view = canvas())
                view->set_center_snap_indicator(false, std::nullopt);
        }
        _notify_visual_change();
    }
    return QGraphicsItem::itemChange(change, value);
}

void BaseDesignItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        _request_undo_snapshot();
        _resize_handle = handle_at(event->pos());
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
    custom_sequence = 0;
    _snap_center_active = false;
    QGraphicsItem::mouseReleaseEvent(event);
    _notify_visual_change();
}

void BaseDesignItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (auto *label_scene = qobject_cast<LabelScene *>(scene())) {
        emit label_scene->editRequested(this);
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
    // Re-anchoring keeps what is seen; it must not snap.
    const bool was_suppressed_handle = _resize_handle.has_value();
    if (!was_suppressed_handle)
        _resize_handle = QString();
    setPos(new_origin);
    if (!was_suppressed_handle)
        _resize_handle.reset();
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
