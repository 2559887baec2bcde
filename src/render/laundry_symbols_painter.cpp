#include "render/laundry_symbols_painter.h"

#include <QPainter>

namespace laundry_symbols_painter {

void paint(QPainter *painter, const QRectF &rect, const QList<QImage> &pictures, const QList<QPair<int, QRectF>> &boxes,
           EditingAids)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->fillRect(rect, Qt::white);
    for (const auto &[index, box] : boxes) {
        if (index < 0 || index >= pictures.size())
            continue;
        const QRect target(qRound(box.x()), qRound(box.y()), qRound(box.width()), qRound(box.height()));
        painter->drawImage(target, pictures[index]);
    }
    painter->restore();
}

} // namespace laundry_symbols_painter
