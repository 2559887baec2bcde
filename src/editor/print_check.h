#pragma once

#include "output/print_mode.h"
#include "rules/label_check.h"

#include <QImage>
#include <QList>
#include <QTransform>
#include <optional>
#include <vector>

class BaseDesignItem;
class LabelScene;

// The label check with what only a rendered label tells: the real font's
// letter height, the barcode's bars and the QR code's modules in printer
// dots, the symbol files that load, the symbol strokes after thresholding
// and where every item lies on the faces.
namespace print_check {

// The resolution the checks count dots at: the ZPL mode's dpi, 0 for the driver.
label_check::CheckSettings settings_for_mode(PrintMode mode);

// Measurements of `items` (one per item, in order; a null item gets none)
// as they print at `dpi` (0: no dot measurements).
label_check::Measurements measure_items(const QList<BaseDesignItem *> &items, LabelScene &scene, int dpi);

// Checks the design of a scene; finding indices are positions in
// scene.design_items() (the order of scene.to_document()).
// The scene is painted once in its output mode to measure the printed bars.
std::vector<label_check::Finding> check_scene(LabelScene &scene, const label_check::CheckSettings &settings);

// Checks a document by building it into a scene of its own, item by item:
// an item that cannot be built is a finding of its own, and indices stay
// those of document.items.
std::vector<label_check::Finding> check_document(const Document &document, const label_check::CheckSettings &settings);

// Where a rectangle of the scene lands in the row image at `dpi`: once per
// column, on the face it lies on most (stretched as the rasteriser stretches
// the face), cut to the row. Empty when it lies on no face.
QList<QRectF> scene_rect_in_row(const LabelScene &scene, const QRectF &scene_rect, int dpi);

// The mapping from scene units to the dots of one label image at `dpi` for
// what lies mostly on one face; nothing when it lies on no face.
std::optional<QTransform> scene_to_label_dots(const LabelScene &scene, const QRectF &scene_rect, int dpi);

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

} // namespace print_check
