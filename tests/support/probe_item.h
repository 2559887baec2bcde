#pragma once

#include "editor/base_design_item.h"

#include <QPainter>
#include <QRectF>

// A bare rectangle on top of BaseDesignItem, for tests of the behaviour every
// design item shares (snapping, handles, the mouse protocol) and of canvas
// commands that only look at positions and scene bounding rectangles.
//
// It reports one of the design item type ids so that the canvas counts it as a
// design item; tests never hand it to a property route, which would take it
// for that kind. Its record has the type "probe", which no loader builds.
class ProbeItem : public BaseDesignItem {
public:
    enum { Type = design_item_types::QRCode };

    static constexpr double MIN_SIDE = 4.0;

    // `margin`: how far the bounding rectangle reaches beyond the content
    // rectangle (8 like most kinds; 0 gives a scene bounding rectangle that is
    // exactly the content rectangle).
    explicit ProbeItem(const QRectF &rect, double margin = HANDLE_SIZE + 2) : rect(rect), margin(margin) {}

    int type() const override { return Type; }
    QString item_type() const override { return QStringLiteral("probe"); }

    QRectF content_rect() const override { return rect; }
    QRectF boundingRect() const override { return rect.adjusted(-margin, -margin, margin, margin); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override { draw_handles(painter); }

    // The dragged corner follows the pointer; the opposite corner stays.
    void resize_with_handle(Handle handle, const QPointF &pos) override
    {
        QRectF next = rect;
        if (handle == Handle::TopLeft)
            next.setTopLeft(pos);
        else if (handle == Handle::TopRight)
            next.setTopRight(pos);
        else if (handle == Handle::BottomLeft)
            next.setBottomLeft(pos);
        else if (handle == Handle::BottomRight)
            next.setBottomRight(pos);
        next = next.normalized();
        if (next.width() < MIN_SIDE || next.height() < MIN_SIDE)
            return;
        _reanchor(next, rect);
        ++resize_calls;
    }

    Record to_dict() const override
    {
        Record record = _record_head();
        record["w"] = rect.width();
        record["h"] = rect.height();
        return record;
    }

    QRectF rect;
    double margin;
    int resize_calls = 0;
};
