#pragma once

#include "output/print_mode.h"
#include "render/label_measure.h"
#include "rules/label_check.h"

#include <QList>
#include <QTransform>
#include <optional>
#include <vector>

class BaseDesignItem;
class LabelScene;

// The label check of the design on the canvas, measured as the items print
// (see label_measure).
namespace print_check {

using label_measure::check_document;
using label_measure::dark_runs;
using label_measure::SYMBOL_CHECK_MAX_DOTS;
using label_measure::SYMBOL_MERGE_RATIO;
using label_measure::symbol_print_ratio;
using label_measure::SYMBOL_VANISH_RATIO;

// The resolution the checks count dots at: the ZPL mode's dpi, 0 for the driver.
label_check::CheckSettings settings_for_mode(PrintMode mode);

// Measurements of `items` (one per item, in order; a null item gets none)
// as they print at `dpi` (0: no dot measurements), on a label that holds them.
label_check::Measurements measure_items(const QList<BaseDesignItem *> &items, const LabelScene &scene, int dpi);

// Checks the design of a scene; finding indices are positions in
// scene.design_items() (the order of scene.to_document()).
std::vector<label_check::Finding> check_scene(const LabelScene &scene, const label_check::CheckSettings &settings);

// See label_measure::sheet_rect_in_row and sheet_to_label_dots.
QList<QRectF> scene_rect_in_row(const LabelScene &scene, const QRectF &scene_rect, int dpi);
std::optional<QTransform> scene_to_label_dots(const LabelScene &scene, const QRectF &scene_rect, int dpi);

} // namespace print_check
