#pragma once

#include "model/document.h"
#include "output/grade_run.h"
#include "output/zpl_encoding.h"
#include "render/design_shape.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The labels of a grade run, rendered from copies of the design: the canvas's
// own scene is never touched. Each step is one label format on the printer:
// a size with its rows, or one row of separator labels naming the size that
// follows.
struct GradeRunStep {
    QString grade;
    bool separator = false;
    int rows = 1;
    Document document; // the design with its grade block reading `grade`, or the separator
    // The shape of `document`'s grade block as grade_run_steps placed it,
    // painted as it is instead of being built again from its record; null
    // for a separator and for a block that could not be built.
    std::shared_ptr<const DesignShape> grade_block = nullptr;
};

// `design` with its grade block reading `grade`. A block centred on its face
// (within half a millimetre, across or down) stays centred that way for
// every size: it moves by half of what its box grows or shrinks. Any other
// block keeps its position. Throws NvxError when the design does not hold
// exactly one grade block.
Document grade_run_document(const Document &design, const QString &grade);

// The steps of `plan` for `design`, in print order. Throws NvxError when the
// design does not hold exactly one grade block.
QList<GradeRunStep> grade_run_steps(const Document &design, const grade_run::GradeRunPlan &plan);

// A label of `config` holding nothing but `grade` in large bold letters,
// centred on each face.
Document separator_document(const LabelConfig &config, const QString &grade);

// One ZPL program for the whole run: per step the program "Imprimir" sends
// for one label (^XA … ^XZ, its row printed `rows` times), one after another,
// each bitmap written in `encoding` and each format carrying `format`'s
// printer settings.
QByteArray build_grade_run_zpl(const QList<GradeRunStep> &steps, int dpi, ZplBitmapEncoding encoding = ZplBitmapEncoding::Hex,
                               const ZplFormat &format = {});
