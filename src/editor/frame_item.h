#pragma once

#include "editor/base_design_item.h"
#include "render/frame_shape.h"

#include <QPainterPath>
#include <optional>

// A rectangular border whose top/bottom and left/right edges have their own
// line widths. It lies beneath the other design items and is grabbed only
// near its border, so that whatever lies inside it stays reachable.
class FrameItem : public BaseDesignItem {
public:
    enum { Type = design_item_types::Frame };

    static constexpr double MIN_SIZE = 20.0;
    static constexpr double MIN_LINE_WIDTH = 0.1;

    explicit FrameItem(const QRectF &rect = QRectF(0, 0, 180, 80), QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QString item_type() const override { return QStringLiteral("frame"); }

    QRectF content_rect() const override { return rect; }
    QRectF boundingRect() const override;
    // A band along the border plus the handles; the inside is not part of it.
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void resize_with_handle(Handle handle, const QPointF &pos) override;

    Record to_dict() const override;
    // line_width_h, line_width_v (each at least 0.1), rotation, custom_role;
    // missing keys keep their values. Throws NvxError on a value that cannot be converted.
    void set_properties(const Record &values) override;
    std::unique_ptr<DesignShape> output_shape() const override;
    // The item's values as its record holds them.
    FrameFields fields() const;
    static std::unique_ptr<FrameItem> from_dict(const Record &record);

    QRectF rect;
    double line_width_h = 1.0;
    double line_width_v = 1.0;

private:
    // The last shape and what it was made for.
    struct Outline {
        QRectF rect;
        double line_width_h;
        double line_width_v;
        QPainterPath path;
    };
    mutable std::optional<Outline> _outline;
};
