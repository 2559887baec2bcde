#include "render/laundry_symbols_painter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QSvgRenderer>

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

bool paints_vectors(const QPainter *painter)
{
    const QPaintEngine *engine = painter->paintEngine();
    return engine && (engine->type() == QPaintEngine::Pdf || engine->type() == QPaintEngine::SVG);
}

void paint_drawings(QPainter *painter, const QRectF &rect, const QList<QImage> &pictures, const QList<QByteArray> &drawings,
                    const QList<QPair<int, QRectF>> &boxes)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->fillRect(rect, Qt::white);
    for (const auto &[index, box] : boxes) {
        if (index < 0 || index >= pictures.size())
            continue;
        const QRect target(qRound(box.x()), qRound(box.y()), qRound(box.width()), qRound(box.height()));
        QSvgRenderer renderer(index < drawings.size() ? drawings[index] : QByteArray());
        if (renderer.isValid()) {
            // The whole drawing fills the box, as its picture is stretched into it.
            renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
            renderer.render(painter, QRectF(target));
        } else {
            painter->drawImage(target, pictures[index]);
        }
    }
    painter->restore();
}

} // namespace laundry_symbols_painter
