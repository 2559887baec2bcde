#pragma once

#include "render/label_renderer.h"
#include "rules/label_check.h"

#include <QImage>
#include <QList>
#include <QTransform>
#include <optional>
#include <vector>

// What only a rendered label tells the label check: the real font's letter
// height, the barcode's bars and the QR code's modules in printer dots, the
// symbol files that load, the symbol strokes after thresholding and where
// every item lies on the faces.
namespace label_measure {

// Measurements of the renderer's shapes (one per shape, in order; a null
// shape gets none) as they print at `dpi` (0: no dot measurements).
label_check::Measurements measure(const LabelRenderer &renderer, int dpi);

// Checks a document, reading it shape by shape: a record that cannot be read
// is a finding of its own, and indices stay those of document.items.
std::vector<label_check::Finding> check_document(const Document &document, const label_check::CheckSettings &settings);

// Where a rectangle of the sheet lands in the row image at `dpi`: once per
// column, on the face it lies on most (stretched as the renderer stretches
// the face), cut to the row. Empty when it lies on no face.
QList<QRectF> sheet_rect_in_row(const LabelConfig &config, const QRectF &sheet_rect, int dpi);

// The mapping from sheet units to the dots of one label image at `dpi` for
// what lies mostly on one face; nothing when it lies on no face.
std::optional<QTransform> sheet_to_label_dots(const LabelConfig &config, const QRectF &sheet_rect, int dpi);

// Dark runs (grey level below the print threshold) along row `y` of
// `image` between `x0` and `x1` (exclusive), as their widths in dots.
QList<int> dark_runs(const QImage &grey, int y, int x0, int x1);

// How a care symbol fares when it is printed at `box_dots` × `box_dots`: the
// dark share of the thresholded print against the dark share of the drawing
// itself. Near 1 it prints as drawn; well below, strokes vanish; well above,
// they merge.
double symbol_print_ratio(const QImage &picture, const QImage &reference, QSize box_dots);

// Below or above these ratios a symbol's strokes vanish or merge.
constexpr double SYMBOL_VANISH_RATIO = 0.6;
constexpr double SYMBOL_MERGE_RATIO = 1.6;
// Symbols printed larger than this many dots on a side are not examined.
constexpr double SYMBOL_CHECK_MAX_DOTS = 256;

} // namespace label_measure
