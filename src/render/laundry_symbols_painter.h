#pragma once

#include "render/editing_aids.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QRectF>

class QPainter;

// Paints a care-symbol group: its rectangle white, then each picture
// stretched into its box rounded to whole units, antialiased and smoothly
// scaled whatever the painter's own hints (the symbols are scaled down
// several times and must stay smooth).
namespace laundry_symbols_painter {

// `boxes`: picture index and target box, in painting order.
void paint(QPainter *painter, const QRectF &rect, const QList<QImage> &pictures, const QList<QPair<int, QRectF>> &boxes,
           EditingAids aids);

} // namespace laundry_symbols_painter
