#pragma once

#include "model/document.h"

#include <QList>
#include <QRectF>

// Where the labels of one row of columns lie on the media: in printer dots
// for the row image that ZPL prints and the label check reads, and in device
// pixels for the page a printer driver prints.

// mm ÷ 25.4 × dpi rounded to the nearest integer, ties to even, at least 1.
// Lengths beyond the integer range give the largest integer.
int mm_to_dots(double mm, int dpi);

// Width of the whole row of columns on the media, margins included
// (negative margins shorten it).
double total_width_mm(const LabelConfig &config);

namespace row_layout {

// The row in dots: the label once per column after the positive left margin,
// with the positive column spacing between columns, each part rounded to dots
// on its own. A column that would start at or beyond the row's edge is left
// out; the last one shown may reach past the edge.
struct RowDots {
    int row_width = 1;
    int row_height = 1;
    int label_width = 1;
    QList<int> column_x;
};
RowDots row_dots(const LabelConfig &config, int dpi);

// The label's box in each column of a page drawn at `pixels_per_mm`: the left
// margin as it stands, then the columns one label width plus one spacing apart.
QList<QRectF> row_boxes(const LabelConfig &config, double pixels_per_mm);

} // namespace row_layout
