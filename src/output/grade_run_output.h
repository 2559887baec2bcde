#pragma once

#include "model/document.h"
#include "output/grade_run.h"
#include "output/zpl_encoding.h"
#include "render/design_shape.h"
#include "render/label_renderer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// A design whose sizes a grade run prints, shared by the steps of the run:
// the document, the index of its one grade block, and its shapes, built once
// for every size (null when some record cannot be converted: each label is
// then built on its own, which says why).
struct GradeRunDesign {
    Document document;
    int block = 0;
    std::unique_ptr<const LabelRenderer> renderer;
};

// The labels of a grade run, rendered from copies of the design: the canvas's
// own scene is never touched. Each step is one label format on the printer:
// a size with its rows, or one row of separator labels naming the size that
// follows.
struct GradeRunStep {
    QString grade;
    bool separator = false;
    int rows = 1;
    // The label as a whole: a separator, or a step made by hand. Empty for
    // the sizes grade_run_steps makes, which share `design`.
    Document document = {};
    // For those sizes: the design, with `grade_record` standing for its grade
    // block, the block reading `grade` and placed as grade_run_document places it.
    std::shared_ptr<const GradeRunDesign> design = nullptr;
    Record grade_record = {};
    // The shape of the grade block as grade_run_steps placed it, painted as
    // it is instead of being built again from its record; null for a
    // separator and for a block that could not be built.
    std::shared_ptr<const DesignShape> grade_block = nullptr;

    // What the step prints, as one document.
    Document label() const;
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
