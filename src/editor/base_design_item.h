#pragma once

#include "editor/design_item_types.h"
#include "model/record_values.h"
#include "render/design_shape.h"
#include "render/editing_aids.h"

#include <QGraphicsItem>
#include <QMap>
#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>

class QPaintDevice;

class LabelScene;

// The four corner handles, in the order in which they are tested.
enum class Handle { TopLeft, TopRight, BottomLeft, BottomRight };
// "tl", "tr", "bl", "br"
QString handle_name(Handle handle);
std::optional<Handle> handle_from_name(const QString &name);

constexpr double HANDLE_RADIUS = 3.0;
constexpr double HANDLE_MARGIN = 4.0;

// Common base of the objects the operator places on the label: selection,
// moving, corner handles that start a resize, snapping of the horizontal
// centre to a face centre while dragging, an edit notice to the scene before
// each mouse interaction, and the route from a double-click to the property
// dialog. Kinds keep their rectangle's top-left corner at the item's origin.
// Items know only their scene: geometry and snapping come from LabelScene.
class BaseDesignItem : public QGraphicsItem {
public:
    enum { Type = design_item_types::Base };

    static const QList<Handle> HANDLES;

    explicit BaseDesignItem(QGraphicsItem *parent = nullptr);
    ~BaseDesignItem() override;

    int type() const override { return Type; }
    virtual QString item_type() const { return QStringLiteral("base"); }

    virtual QRectF content_rect() const;
    QList<QPair<Handle, QPointF>> handle_points() const;
    static QRectF handle_rect(const QPointF &point);
    QPainterPath handles_path() const;
    // The handle whose grab zone holds `pos`. A zone is the 14 × 14 square around
    // its corner, but reaches at most a third of the item's width and height
    // into the item, so that the middle of a small item still moves it.
    std::optional<Handle> handle_at(const QPointF &pos) const;
    // Whether a press on a handle starts a resize; a kind without a resize rule
    // (text) is moved from anywhere.
    virtual bool is_resizable() const { return true; }
    // The selection decoration; nothing in the scene's output mode.
    void draw_handles(QPainter *painter) const;
    virtual void resize_with_handle(Handle handle, const QPointF &pos);

    // A fresh record of the item, written by its kind.
    virtual Record to_dict() const;
    virtual void set_properties(const Record &values);
    // The item as the label renderer paints it: its kind's shape with the
    // item's values, position and rotation (none: not printed).
    virtual std::unique_ptr<DesignShape> output_shape() const { return nullptr; }

    // The item's record as to_dict writes it, kept until the item changes:
    // the same object is handed out again while the item stays as it is.
    // Moving, turning, resizing, set_properties and every visual change
    // forget it; code that assigns a field of the record directly calls
    // invalidate_record (or a setter that does) before the design is read
    // again. Forgetting it also counts as a change of the scene's design.
    std::shared_ptr<const Record> record() const;
    void invalidate_record();
    void set_custom_sequence(int sequence);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The label scene holding the item, if it is in one.
    LabelScene *label_scene() const;

    std::optional<Handle> _resize_handle;
    bool _snap_center_active = false;
    int custom_sequence = 0;
    QString custom_role;
    int rotation_value = 0;

    // Exposed for the canvas and tests: the face centre an item would snap to
    // (none outside a label scene).
    std::optional<double> _label_center_x() const;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

    void _request_undo_snapshot();
    void _notify_visual_change();
    // Whether the item paints for print (no editing aids).
    bool _rendering_output() const;
    // The same, as the kind painters take it.
    EditingAids _editing_aids() const { return _rendering_output() ? EditingAids::Off : EditingAids::On; }
    // The content rectangle grown by BOUNDS_MARGIN on every side.
    QRectF _content_bounds() const;
    QPointF _apply_center_snap_if_needed(const QPointF &proposed);
    // Moves the item so that `new_rect` (item coordinates) starts at the origin
    // while staying where it is seen; kinds call it after computing a new rectangle.
    void _reanchor(const QRectF &new_rect, QRectF &stored_rect);
    // Common record keys: type, x, y.
    Record _record_head() const;
    // Places a shape where the item stands: its position and rotation.
    void _place_shape(DesignShape &shape) const;
    // Sets the position from a record's x and y (0 when missing).
    void _place_from_record(const Record &record);

private:
    // Set while _reanchor moves the item: re-anchoring keeps what is seen and must not snap.
    bool _reanchoring = false;
    mutable std::shared_ptr<const Record> _record;
    // The last shape and the content rectangle it was made for.
    mutable std::optional<std::pair<QRectF, QPainterPath>> _shape;
};
