#include "editor/fixed_ruler.h"

#include "base/units.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Nearest whole number, halves to even; held within the int range, because a
// label from a hand-edited file may be far longer than any screen.
int round_even(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded > -1e9))
        return -1000000000;
    return rounded > 1e9 ? 1000000000 : static_cast<int>(rounded);
}

} // namespace

FixedRuler::FixedRuler(Qt::Orientation orientation, QWidget *parent) : QWidget(parent), orientation(orientation)
{
    if (_horizontal())
        setFixedHeight(16);
    else
        setFixedWidth(16);
}

void FixedRuler::set_scene_length_px(double length)
{
    scene_length_px = std::max(1.0, length);
    update();
}

void FixedRuler::set_view_state(double zoom, double scroll_offset)
{
    zoom_factor = std::max(0.01, zoom);
    // A hand-edited label may be far longer than any screen; the offset stays
    // within what the painting can hold in whole pixels.
    scroll_offset_px = std::isfinite(scroll_offset) ? std::clamp(scroll_offset, -1e9, 1e9) : 0.0;
    update();
}

void FixedRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool horizontal = _horizontal();
    const int w = width();
    const int h = height();
    const int extent = std::max(1, horizontal ? w : h);

    painter.fillRect(rect(), QColor(245, 245, 245));
    QPen pen(QColor(80, 80, 80));
    pen.setWidth(1);
    painter.setPen(pen);

    // The label's origin and end in ruler pixels; outside them lies the tint.
    const int origin = round_even(-scroll_offset_px);
    const int end = round_even(scene_length_px * zoom_factor - scroll_offset_px);
    const QColor tint(220, 235, 248);
    if (origin > 0) {
        const int to = std::min(extent, origin);
        painter.fillRect(horizontal ? QRect(0, 0, to, h) : QRect(0, 0, w, to), tint);
    }
    if (end < extent) {
        const int from = std::max(0, end);
        painter.fillRect(horizontal ? QRect(from, 0, extent - from, h) : QRect(0, from, w, extent - from), tint);
    }
    const int base_start = std::max(0, std::min(extent, origin));
    const int base_end = std::max(0, std::min(extent, end));
    if (horizontal)
        painter.drawLine(base_start, h - 1, base_end, h - 1);
    else
        painter.drawLine(w - 1, base_start, w - 1, base_end);

    const double start = std::max(0.0, scroll_offset_px / zoom_factor);
    const double stop = std::min(scene_length_px, start + extent / zoom_factor);
    const int first = std::max(0, static_cast<int>(start / MM_TO_PX) - 5);
    const int last = static_cast<int>(stop / MM_TO_PX) + 5;
    const int step = std::max(1, mm_step);

    for (int m = first - first % step; m <= last; m += step) {
        const double p = m * MM_TO_PX;
        if (p > scene_length_px + 0.01)
            break;
        const int v = round_even(p * zoom_factor - scroll_offset_px);
        const bool major = m % 10 == 0;
        const int tick = major ? 12 : 8;
        if (horizontal) {
            if (v < -20 || v > w + 20)
                continue;
            painter.drawLine(v, h, v, h - tick);
            if (major)
                painter.drawText(QPointF(v + 2, 10), QString::number(m));
        } else {
            if (v < -20 || v > h + 20)
                continue;
            painter.drawLine(w, v, w - tick, v);
            if (major) {
                painter.save();
                painter.translate(9, v + 12);
                painter.rotate(-90);
                painter.drawText(QPointF(0, 0), QString::number(m));
                painter.restore();
            }
        }
    }
}
