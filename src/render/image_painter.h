#pragma once

#include "render/editing_aids.h"

#include <QImage>
#include <QRectF>

class QPainter;

// Paints an image item's picture stretched over its rectangle rounded to
// whole units; a null picture paints nothing.
namespace image_painter {

void paint(QPainter *painter, const QRectF &rect, const QImage &picture, EditingAids aids);

} // namespace image_painter
