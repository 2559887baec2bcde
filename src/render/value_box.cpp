#include "render/value_box.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace value_box {

namespace {

// The text keeps this far inside the rectangle; the reason of a failure
// shrinks to no smaller than this size inside a small item.
constexpr double TEXT_INSET = 6.0;
constexpr double MIN_ERROR_POINT_SIZE = 5.0;

// The fields' caption stands at most this high (scene units, about 4 mm),
// so that a large symbol does not get giant letters.
constexpr double MAX_FIELD_TEXT_HEIGHT = 16.0;

const QColor ERROR_COLOUR(180, 0, 0);
const QColor FIELD_OUTLINE(96, 96, 96);
const QColor FIELD_FILL(240, 240, 240);

QRectF text_box(const QRectF &rect) { return rect.adjusted(TEXT_INSET, TEXT_INSET, -TEXT_INSET, -TEXT_INSET); }

// The lines as one outline, each centred on x = 0, the first one's top at y = 0.
QPainterPath lines_outline(const QStringList &lines, const QFont &font)
{
    const QFontMetricsF metrics(font);
    QPainterPath path;
    double baseline = metrics.ascent();
    for (const QString &line : lines) {
        path.addText(QPointF(-metrics.horizontalAdvance(line) / 2.0, baseline), font, line);
        baseline += metrics.lineSpacing();
    }
    return path;
}

// How far an outline of `lines` lines may be scaled to fit `box`, each line
// no higher than the cap.
double fitting_scale(const QPainterPath &outline, qsizetype lines, const QRectF &box)
{
    const QRectF bounds = outline.boundingRect();
    if (bounds.width() <= 0.0 || bounds.height() <= 0.0)
        return 0.0;
    const double height = std::min(box.height(), MAX_FIELD_TEXT_HEIGHT * double(lines));
    return std::min(box.width() / bounds.width(), height / bounds.height());
}

} // namespace

QString field_caption(const QString &name) { return QStringLiteral("{{%1}}").arg(name); }

void paint_error(QPainter *painter, const QRectF &rect, const QString &message)
{
    painter->save();
    painter->fillRect(rect, Qt::white);
    painter->setPen(QPen(ERROR_COLOUR, 1.0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect);
    const QRectF box = text_box(rect);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    // The message wraps and shrinks, down to a smallest size, until it
    // fits the box; what still does not fit is cut at the item's edge.
    QFont font = painter->font();
    double size = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    for (; size > MIN_ERROR_POINT_SIZE; size -= 0.5) {
        font.setPointSizeF(size);
        if (QFontMetricsF(font, painter->device()).boundingRect(box, flags, message).height() <= box.height())
            break;
    }
    font.setPointSizeF(std::max(size, MIN_ERROR_POINT_SIZE));
    painter->setFont(font);
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->drawText(box, flags, message);
    painter->restore();
}

void paint_fields(QPainter *painter, const QRectF &rect, const QStringList &names)
{
    painter->save();
    painter->fillRect(rect, FIELD_FILL);
    painter->setPen(QPen(FIELD_OUTLINE, 1.0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect);

    QStringList captions;
    for (const QString &name : names)
        captions << field_caption(name);
    const QRectF box = text_box(rect);
    if (!captions.isEmpty() && box.width() > 0.0 && box.height() > 0.0) {
        QFont font = painter->font();
        font.setBold(true);
        font.setUnderline(false);
        // Outlines are measured and scaled in the item's own units, so the
        // caption has the same size on the canvas, in a file and on the label.
        QPainterPath outline = lines_outline({captions.join(QLatin1Char(' '))}, font);
        double scale = fitting_scale(outline, 1, box);
        if (captions.size() > 1) {
            const QPainterPath stacked = lines_outline(captions, font);
            const double stacked_scale = fitting_scale(stacked, captions.size(), box);
            if (stacked_scale > scale) {
                outline = stacked;
                scale = stacked_scale;
            }
        }
        if (scale > 0.0) {
            outline = QTransform::fromScale(scale, scale).map(outline);
            outline.translate(box.center() - outline.boundingRect().center());
            painter->setClipRect(rect, Qt::IntersectClip);
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->fillPath(outline, Qt::black);
        }
    }
    painter->restore();
}

} // namespace value_box
