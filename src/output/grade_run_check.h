#pragma once

#include "model/document.h"
#include "rules/label_check.h"

#include <QRectF>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The label check of a grade run. Each size changes the label (its grade
// block reads the size and, when centred, moves with it), so each size's
// label is checked on its own, as the run prints it.
namespace grade_run_check {

// The findings of the run printing `grades` (normalised sizes, in order) of
// `design`. A finding that holds for every size is listed once as it is; one
// that holds for some sizes only begins with them ("Tamanho XGG: …",
// "Tamanhos P, M: …"). Besides the label check of each size: a size whose
// block no longer fits inside the frame that held the design's grade block
// is an "Erro" of that size. A design without exactly one grade block is
// checked as it is (the run itself refuses it, saying why). Errors come first.
std::vector<label_check::Finding> check_grade_run(const Document &design, const QStringList &grades,
                                                  const label_check::CheckSettings &settings);

// The smallest frame of `design` whose inside holds the text item `index`:
// the frame's index and its inside (within its lines) in scene units.
std::optional<std::pair<int, QRectF>> holding_frame(const Document &design, int index);

// Whether the text record's box lies inside `inside` (half a unit of
// rounding is not outside); true for a record that cannot be read.
bool text_fits(const Record &text, const QRectF &inside);

} // namespace grade_run_check
