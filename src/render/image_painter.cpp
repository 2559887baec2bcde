#include "render/image_painter.h"

#include <QPainter>

namespace image_painter {

void paint(QPainter *painter, const QRectF &rect, const QImage &picture, EditingAids)
{
    if (!picture.isNull())
        painter->drawImage(rect.toRect(), picture);
}

} // namespace image_painter
