#include "render/frame_painter.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace frame_painter {

void paint(QPainter *painter, const FrameLook &look, EditingAids)
{
    const QRectF &rect = look.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black);
    pen.setStyle(Qt::SolidLine);
    pen.setWidthF(std::max(MIN_LINE_WIDTH, look.line_width_h));
    painter->setPen(pen);
    painter->drawLine(QPointF(rect.left(), rect.top()), QPointF(rect.right(), rect.top()));
    painter->drawLine(QPointF(rect.left(), rect.bottom()), QPointF(rect.right(), rect.bottom()));
    pen.setWidthF(std::max(MIN_LINE_WIDTH, look.line_width_v));
    painter->setPen(pen);
    painter->drawLine(QPointF(rect.left(), rect.top()), QPointF(rect.left(), rect.bottom()));
    painter->drawLine(QPointF(rect.right(), rect.top()), QPointF(rect.right(), rect.bottom()));
    painter->restore();
}

} // namespace frame_painter
