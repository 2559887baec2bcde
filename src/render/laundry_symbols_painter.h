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

// Whether the painter draws onto a vector device (a PDF or SVG file), where
// an SVG symbol is drawn as its own vectors rather than as its picture.
bool paints_vectors(const QPainter *painter);

// As paint, but each symbol with a drawing (the SVG text of load_symbol_svg,
// by picture index; empty where there is none) is drawn by Qt's SVG renderer
// stretched into its box, as its picture would be; the others as pictures.
void paint_drawings(QPainter *painter, const QRectF &rect, const QList<QImage> &pictures, const QList<QByteArray> &drawings,
                    const QList<QPair<int, QRectF>> &boxes);

} // namespace laundry_symbols_painter
