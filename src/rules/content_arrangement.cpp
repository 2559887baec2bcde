#include "rules/content_arrangement.h"

#include "rules/label_check.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace content_arrangement {

namespace {

std::optional<int> face_of(const QList<QRectF> &faces, const QRectF &rect)
{
    for (int i = 0; i < faces.size(); ++i)
        if (faces[i].contains(rect.center()))
            return i;
    std::optional<int> best;
    double best_area = 0.0;
    for (int i = 0; i < faces.size(); ++i) {
        const QRectF overlap = faces[i].intersected(rect);
        const double area = overlap.width() * overlap.height();
        if (area > best_area) {
            best_area = area;
            best = i;
        }
    }
    return best;
}

// The part of a face that the blocks may use: all of it but its seam band.
QRectF usable_area(const QRectF &face, const QList<QRectF> &bands)
{
    for (const QRectF &band : bands) {
        if (!face.intersects(band))
            continue;
        if (band.top() <= face.top())
            return QRectF(face.left(), band.bottom(), face.width(), std::max(0.0, face.bottom() - band.bottom()));
        return QRectF(face.left(), face.top(), face.width(), std::max(0.0, band.top() - face.top()));
    }
    return face;
}

} // namespace

Arrangement arrange(const LabelConfig &config, const QList<Block> &blocks)
{
    const QList<QRectF> faces = label_check::face_rects(config);
    const QList<QRectF> bands = label_check::seam_bands(config);
    QList<QPointF> moves(blocks.size(), QPointF());
    for (int f = 0; f < faces.size(); ++f) {
        QList<int> on_face;
        for (int i = 0; i < blocks.size(); ++i)
            if (face_of(faces, blocks[i].rect) == f)
                on_face << i;
        if (on_face.isEmpty())
            continue;
        std::stable_sort(on_face.begin(), on_face.end(), [&](int a, int b) {
            if (blocks[a].sequence != blocks[b].sequence)
                return blocks[a].sequence < blocks[b].sequence;
            return blocks[a].rect.top() < blocks[b].rect.top();
        });
        const QRectF area = usable_area(faces[f], bands);
        const QString face_name =
            faces.size() > 1 ? (f == 0 ? QStringLiteral(" na frente") : QStringLiteral(" no verso")) : QString();
        double total = 0.0;
        for (int i : on_face) {
            if (blocks[i].rect.width() > area.width())
                return {{},
                        QStringLiteral("Um bloco%1 é mais largo que a etiqueta: nada foi movido. Diminua a fonte do bloco "
                                       "ou aumente a largura da etiqueta.")
                            .arg(face_name)};
            total += blocks[i].rect.height();
        }
        const double gap = (area.height() - total) / (on_face.size() + 1);
        if (gap < 0.0)
            return {{},
                    QStringLiteral("Os blocos%1 não cabem um abaixo do outro entre a margem de costura e a borda: nada foi "
                                   "movido. Diminua as fontes ou aumente a altura da etiqueta.")
                        .arg(face_name)};
        double top = area.top() + gap;
        for (int i : on_face) {
            const QRectF &r = blocks[i].rect;
            moves[i] = QPointF(area.center().x() - r.width() / 2 - r.left(), top - r.top());
            top += r.height() + gap;
        }
    }
    const bool any = std::any_of(moves.begin(), moves.end(), [](const QPointF &m) { return !m.isNull(); });
    return {any ? moves : QList<QPointF>(), QString()};
}

} // namespace content_arrangement
