#pragma once

#include "render/editing_aids.h"

#include <QRectF>

class QPainter;

// What a frame shows: its rectangle (item coordinates) and the widths of its
// horizontal and vertical lines.
struct FrameLook {
    QRectF rect;
    double line_width_h = 1.0;
    double line_width_v = 1.0;
};

// Paints a frame: the two horizontal lines in their width, then the two
// vertical ones, black and without antialiasing, centred on the rectangle's edges.
namespace frame_painter {

// The thinnest line a frame draws.
inline constexpr double MIN_LINE_WIDTH = 0.1;

void paint(QPainter *painter, const FrameLook &look, EditingAids aids);

} // namespace frame_painter
