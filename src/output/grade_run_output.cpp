#include "output/grade_run_output.h"

#include "base/nvx_error.h"
#include "base/units.h"
#include "model/record_values.h"
#include "render/label_renderer.h"
#include "render/print_image.h"
#include "render/row_layout.h"
#include "render/text_shape.h"
#include "rules/label_check.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Share of a face that the separator's size may take.
constexpr double SEPARATOR_WIDTH_SHARE = 0.8;
constexpr double SEPARATOR_HEIGHT_SHARE = 0.6;
constexpr int SEPARATOR_PROBE_SIZE = 40;

Record separator_text_record(const QString &grade, int font_size)
{
    Record record = Record::object();
    record["type"] = "text";
    record["x"] = 0.0;
    record["y"] = 0.0;
    record["text"] = grade.toStdString();
    record["font_family"] = "Arial";
    record["font_size"] = font_size;
    record["bold"] = true;
    record["text_alignment"] = "center";
    return record;
}

} // namespace

Document separator_document(const LabelConfig &config, const QString &grade)
{
    // The text's box grows in proportion to its font size: measured once at
    // a probe size, scaled to fit the face, then measured again to centre it.
    const TextShape probe(TextFields::from_record(separator_text_record(grade, SEPARATOR_PROBE_SIZE)));
    const QRectF probe_box = probe.content_rect();
    std::vector<Record> texts;
    for (const QRectF &area : label_check::face_rects(config)) {
        const double scale = std::min(area.width() * SEPARATOR_WIDTH_SHARE / std::max(1.0, probe_box.width()),
                                      area.height() * SEPARATOR_HEIGHT_SHARE / std::max(1.0, probe_box.height()));
        const int size = std::max(1, int(std::floor(SEPARATOR_PROBE_SIZE * scale)));
        const TextFields fields = TextFields::from_record(separator_text_record(grade, size));
        const QRectF box = TextShape(fields).content_rect();
        texts.push_back(fields.record(QPointF(area.center().x() - box.width() / 2, area.center().y() - box.height() / 2)));
    }
    // A document lists its topmost item first: the last face's text was placed last.
    Document document;
    document.config = config;
    document.items.assign(texts.rbegin(), texts.rend());
    return document;
}

namespace {

// What the sizes of one design share when their grade block is placed: the
// block's index, its box and position as the design holds it, and the face
// it lies on.
struct GradePlacement {
    std::size_t index = 0;
    const DesignShape *before = nullptr; // null when the block cannot be built
    std::unique_ptr<DesignShape> built;  // the block, when the design's shapes are not at hand
    QRectF was;
    std::optional<QRectF> face;
};

// `renderer`: the design's shapes, or null when they could not be built.
GradePlacement placement_of(const Document &design, const LabelRenderer *renderer)
{
    GradePlacement placement;
    placement.index = std::size_t(grade_run::grade_block_indexes(design).first());
    if (renderer) {
        placement.before = renderer->shapes()[placement.index].get();
    } else {
        try {
            placement.built = design_shapes::from_record(design.items[placement.index]);
        } catch (const NvxError &) {
            placement.built.reset(); // a block that cannot be built prints as the check reports it
        }
        placement.before = placement.built.get();
    }
    if (!placement.before)
        return placement;
    placement.was = placement.before->scene_content_rect();
    for (const QRectF &candidate : label_check::face_rects(design.config))
        if (candidate.contains(placement.was.center()))
            placement.face = candidate;
    return placement;
}

// The record of `design`'s grade block reading `grade`, placed as
// grade_run_document says; `shape` receives the block's shape as placed,
// when it can be built.
Record placed_record(const Document &design, const GradePlacement &placement, const QString &grade,
                     std::shared_ptr<const DesignShape> *shape = nullptr)
{
    Record record = design.items[placement.index];
    record["text"] = grade.toStdString();
    if (!placement.before)
        return record;
    std::unique_ptr<DesignShape> after;
    try {
        after = design_shapes::from_record(record);
    } catch (const NvxError &) {
        return record;
    }
    if (!after)
        return record;
    if (placement.face) {
        const QRectF &was = placement.was;
        const QRectF now = after->scene_content_rect();
        const QRectF &face = *placement.face;
        constexpr double CENTRED_TOLERANCE = 0.5 * MM_TO_PX;
        double dx = 0.0;
        double dy = 0.0;
        if (std::abs(was.center().x() - face.center().x()) <= CENTRED_TOLERANCE)
            dx = was.center().x() - now.center().x();
        if (std::abs(was.center().y() - face.center().y()) <= CENTRED_TOLERANCE)
            dy = was.center().y() - now.center().y();
        if (dx != 0.0)
            record["x"] = placement.before->pos.x() + dx;
        if (dy != 0.0)
            record["y"] = placement.before->pos.y() + dy;
        // Where the record now places the block, read as building it reads it.
        after->pos = QPointF(record_values::coordinate_or(record, "x", 0.0), record_values::coordinate_or(record, "y", 0.0));
    }
    if (shape)
        *shape = std::move(after);
    return record;
}

} // namespace

Document GradeRunStep::label() const
{
    if (!design)
        return document;
    Document whole = design->document;
    whole.items[std::size_t(design->block)] = grade_record;
    return whole;
}

Document grade_run_document(const Document &design, const QString &grade)
{
    const QString problem = grade_run::grade_block_problem(int(grade_run::grade_block_indexes(design).size()));
    if (!problem.isEmpty())
        throw NvxError(problem);
    const GradePlacement placement = placement_of(design, nullptr);
    Document copy = design;
    copy.items[placement.index] = placed_record(design, placement, grade);
    return copy;
}

QList<GradeRunStep> grade_run_steps(const Document &design, const grade_run::GradeRunPlan &plan)
{
    const QList<int> blocks = grade_run::grade_block_indexes(design);
    const QString problem = grade_run::grade_block_problem(int(blocks.size()));
    if (!problem.isEmpty())
        throw NvxError(problem);
    // The design and its shapes are built once for all sizes.
    auto shared = std::make_shared<GradeRunDesign>();
    shared->document = design;
    shared->block = blocks.first();
    try {
        shared->renderer = std::make_unique<const LabelRenderer>(design);
    } catch (const NvxError &) {
        shared->renderer.reset(); // each label is built on its own, and says why it cannot be
    }
    const GradePlacement placement = placement_of(design, shared->renderer.get());
    QList<GradeRunStep> steps;
    for (qsizetype i = 0; i < plan.sizes.size(); ++i) {
        const grade_run::GradeRows &size = plan.sizes[i];
        if (i > 0 && plan.separators > 0)
            steps.append({size.grade, true, 1, separator_document(design.config, size.grade)});
        GradeRunStep step{size.grade, false, size.rows};
        step.design = shared;
        step.grade_record = placed_record(design, placement, size.grade, &step.grade_block);
        steps.append(std::move(step));
    }
    return steps;
}

namespace {

// Copies `area` of `source` to the same place in `target` shifted by
// `offset`, cut to `target`: what drawing the opaque RGB32 `source` there
// paints, without a painter.
void copy_pixels(QImage &target, const QImage &source, const QRect &area, const QPoint &offset = QPoint())
{
    const QRect from = area.intersected(source.rect()).intersected(target.rect().translated(-offset));
    if (from.isEmpty())
        return;
    const qsizetype bytes = qsizetype(from.width()) * 4;
    uchar *to =
        target.bits() + qsizetype(from.top() + offset.y()) * target.bytesPerLine() + qsizetype(from.left() + offset.x()) * 4;
    const uchar *in = source.constBits() + qsizetype(from.top()) * source.bytesPerLine() + qsizetype(from.left()) * 4;
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(to + qsizetype(y) * target.bytesPerLine(), in + qsizetype(y) * source.bytesPerLine(), size_t(bytes));
}

// The painting order of `design` with `block` (null for none) standing for
// its grade block.
std::vector<const DesignShape *> stacking_with(const GradeRunDesign &design, const DesignShape *block)
{
    const DesignShape *own = design.renderer->shapes()[std::size_t(design.block)].get();
    std::vector<const DesignShape *> stacking;
    for (const DesignShape *shape : design.renderer->stacking()) {
        if (shape != own)
            stacking.push_back(shape);
        else if (block)
            stacking.push_back(block);
    }
    return stacking;
}

// The labels of the sizes of one design, which differ only in their grade
// block: everything else is rendered once, and so is the row and its hex.
// The label is rendered without the block, and kept so (and with only the
// items beneath the block) within the pixels some size's block can reach.
// For each size, what the previous size painted goes back to the label
// without the block, and within the pixels of the new block the label is
// painted again as a whole render paints it there: the items beneath the
// block, the block, then the items above it. Only the changed part of the
// row is drawn and encoded again.
class SizeLabels {
public:
    // `blocks`: the grade blocks of the sizes in their order, null for one
    // that could not be built.
    SizeLabels(const GradeRunDesign &design, std::vector<std::shared_ptr<const DesignShape>> blocks, int dpi,
               ZplBitmapEncoding encoding)
        : _design(&design), _blocks(std::move(blocks)), _encoding(encoding)
    {
        const LabelRenderer &renderer = *design.renderer;
        const DesignShape *own = renderer.shapes()[std::size_t(design.block)].get();
        const std::vector<const DesignShape *> &stacking = renderer.stacking();
        const auto at = std::find(stacking.begin(), stacking.end(), own);
        const std::vector<const DesignShape *> below(stacking.begin(), at);
        if (at != stacking.end())
            _above.assign(at + 1, stacking.end());

        // The label without the block, kept where some size's block reaches;
        // with only the items beneath the block there as well, when an item
        // above it reaches there too (painted cut to those pixels on the
        // label made white there again, then the label put back).
        _label = renderer.label_image(dpi, stacking_with(design, nullptr));
        for (const std::shared_ptr<const DesignShape> &block : _blocks)
            if (block)
                _reach |= renderer.shape_pixels(*block, _label.size());
        for (const DesignShape *item : _above)
            _above_pixels.push_back(renderer.shape_pixels(*item, _label.size()));
        if (!_reach.isEmpty()) {
            _without_block = _label.copy(_reach);
            const bool covered = std::any_of(_above_pixels.begin(), _above_pixels.end(),
                                             [&](const QRect &pixels) { return pixels.intersects(_reach); });
            if (!covered) {
                _beneath_block = _without_block;
            } else {
                std::vector<const DesignShape *> reaching;
                for (const DesignShape *item : below)
                    if (renderer.shape_pixels(*item, _label.size()).intersects(_reach))
                        reaching.push_back(item);
                for (int y = _reach.top(); y <= _reach.bottom(); ++y)
                    std::fill_n(reinterpret_cast<QRgb *>(_label.scanLine(y)) + _reach.left(), _reach.width(),
                                qRgb(255, 255, 255));
                renderer.render_faces(_label, reaching, true, _reach);
                _beneath_block = _label.copy(_reach);
                copy_pixels(_label, _without_block, QRect(QPoint(), _reach.size()), _reach.topLeft());
            }
        }
        place_block(_blocks.front().get());
        const row_layout::RowDots layout = row_layout::row_dots(design.document.config, dpi);
        _columns = layout.column_x;
        // One label that fills its row exactly is its own row.
        _straight = _columns == QList<int>{0} && layout.label_width == layout.row_width && layout.row_height == _label.height()
                    && layout.label_width == _label.width();
        if (!_straight)
            _row = renderer.row_of(_label, dpi);
        if (_encoding == ZplBitmapEncoding::Hex)
            _gfa = qimage_to_gfa_hex(row());
    }

    const GradeRunDesign *design() const { return _design; }

    // Appends the program of the row of `step`, the `index`-th size.
    void append(QByteArray &program, std::size_t index, const GradeRunStep &step, const ZplFormat &format)
    {
        if (index > 0)
            paint_size(_blocks[index].get());
        if (_encoding == ZplBitmapEncoding::Hex)
            append_zpl_program(program, row().width(), row().height(), _gfa, step.rows, _encoding, format);
        else
            program += build_zpl_program(row(), step.rows, _encoding, format);
    }

private:
    const QImage &row() const { return _straight ? _label : _row; }

    // Turns the label of the previous size into that of the size whose
    // block is `block`, and its row with it.
    void paint_size(const DesignShape *block)
    {
        const QRect changed = place_block(block);
        if (!changed.isEmpty())
            redraw_row(changed);
    }

    // Turns the label of the previous size into that of the size whose
    // block is `block`; returns where the label changed.
    QRect place_block(const DesignShape *block)
    {
        const LabelRenderer &renderer = *_design->renderer;
        const QRect pixels = block ? renderer.shape_pixels(*block, _label.size()) : QRect();
        const QPoint reach = _reach.topLeft();
        copy_pixels(_label, _without_block, _painted.translated(-reach), reach);
        copy_pixels(_label, _beneath_block, pixels.translated(-reach), reach);
        if (!pixels.isEmpty()) {
            // An item above the block paints there only when it can reach there.
            std::vector<const DesignShape *> over{block};
            for (std::size_t i = 0; i < _above.size(); ++i)
                if (_above_pixels[i].intersects(pixels))
                    over.push_back(_above[i]);
            renderer.render_faces(_label, over, false, pixels);
        }
        const QRect changed = _painted | pixels;
        _painted = pixels;
        return changed;
    }

    // Draws the label into the row again where `area` of the label lies in
    // some column, every column in its order as the row is first drawn, and
    // encodes those parts again.
    void redraw_row(const QRect &area)
    {
        if (_straight) {
            if (_encoding == ZplBitmapEncoding::Hex)
                repack_gfa_area(_gfa, _label, area);
            return;
        }
        // Packed once every column has been drawn again.
        std::vector<QRect> stale;
        for (const int x : _columns) {
            const QRect target = area.translated(x, 0).intersected(_row.rect());
            if (target.isEmpty())
                continue;
            for (const int column : _columns)
                copy_pixels(_row, _label, target.translated(-column, 0), QPoint(column, 0));
            if (_encoding == ZplBitmapEncoding::Hex)
                stale.push_back(target);
        }
        for (const QRect &target : stale)
            repack_gfa_area(_gfa, _row, target);
    }

    const GradeRunDesign *_design;
    std::vector<std::shared_ptr<const DesignShape>> _blocks;
    ZplBitmapEncoding _encoding;
    std::vector<const DesignShape *> _above;
    std::vector<QRect> _above_pixels; // where each item above the block can paint
    QRect _reach;                     // the pixels some size's block can paint on
    QImage _without_block;            // _reach of the label without the block
    QImage _beneath_block;            // _reach of the label with only what lies beneath the block
    QImage _label;                    // the label of the last size appended
    QRect _painted;                   // where _label differs from the label without the block
    bool _straight = false;           // whether _label is its own row
    QImage _row;                      // the row of _label, when it is not its own
    QList<int> _columns;
    GfaData _gfa; // of _row, with hex encoding
};

// The block of a size of a shared design: the one its step carries, or else
// the one its record builds.
std::shared_ptr<const DesignShape> block_of(const GradeRunStep &step)
{
    if (step.grade_block)
        return step.grade_block;
    return design_shapes::from_record(step.grade_record);
}

} // namespace

QByteArray build_grade_run_zpl(const QList<GradeRunStep> &steps, int dpi, ZplBitmapEncoding encoding, const ZplFormat &format)
{
    auto shared = [](const GradeRunStep &step) { return !step.separator && step.design && step.design->renderer; };
    QByteArray program;
    // One size alone is rendered as "Imprimir" renders it.
    const bool several = std::count_if(steps.begin(), steps.end(), [](const GradeRunStep &s) { return !s.separator; }) > 1;
    std::optional<SizeLabels> sizes;
    std::size_t index = 0; // of the step among the sizes of the shared design
    for (const GradeRunStep &step : steps) {
        if (shared(step) && several) {
            if (!sizes) {
                std::vector<std::shared_ptr<const DesignShape>> blocks;
                for (const GradeRunStep &s : steps)
                    if (shared(s) && s.design == step.design)
                        blocks.push_back(block_of(s));
                sizes.emplace(*step.design, std::move(blocks), dpi, encoding);
            }
            if (sizes->design() == step.design.get()) {
                const qsizetype before = program.size();
                sizes->append(program, index++, step, format);
                // The formats of the sizes are about as long as each other.
                if (before == 0)
                    program.reserve(program.size() * (steps.size() + 1));
                continue;
            }
        }
        if (shared(step)) {
            const std::shared_ptr<const DesignShape> block = block_of(step);
            program += build_zpl_program(step.design->renderer->row_image(dpi, stacking_with(*step.design, block.get())),
                                         step.rows, encoding, format);
        } else {
            program += build_zpl_program(LabelRenderer(step.label()).row_image(dpi), step.rows, encoding, format);
        }
    }
    return program;
}
