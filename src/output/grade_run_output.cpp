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
    std::unique_ptr<DesignShape> before; // null when the block cannot be built
    QRectF was;
    std::optional<QRectF> face;
};

GradePlacement placement_of(const Document &design)
{
    GradePlacement placement;
    placement.index = std::size_t(grade_run::grade_block_indexes(design).first());
    try {
        placement.before = design_shapes::from_record(design.items[placement.index]);
    } catch (const NvxError &) {
        placement.before.reset(); // a block that cannot be built prints as the check reports it
    }
    if (!placement.before)
        return placement;
    placement.was = placement.before->scene_content_rect();
    for (const QRectF &candidate : label_check::face_rects(design.config))
        if (candidate.contains(placement.was.center()))
            placement.face = candidate;
    return placement;
}

// `design` with its grade block reading `grade`, placed as grade_run_document
// says; `shape` receives the block's shape as placed, when it can be built.
Document placed_document(const Document &design, const GradePlacement &placement, const QString &grade,
                         std::shared_ptr<const DesignShape> *shape = nullptr)
{
    Document copy = grade_run::document_with_grade(design, grade);
    if (!placement.before)
        return copy;
    std::unique_ptr<DesignShape> after;
    try {
        after = design_shapes::from_record(copy.items[placement.index]);
    } catch (const NvxError &) {
        return copy;
    }
    if (!after)
        return copy;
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
        Record &record = copy.items[placement.index];
        if (dx != 0.0)
            record["x"] = placement.before->pos.x() + dx;
        if (dy != 0.0)
            record["y"] = placement.before->pos.y() + dy;
        // Where the record now places the block, read as building it reads it.
        after->pos = QPointF(record_values::coordinate_or(record, "x", 0.0), record_values::coordinate_or(record, "y", 0.0));
    }
    if (shape)
        *shape = std::move(after);
    return copy;
}

} // namespace

Document grade_run_document(const Document &design, const QString &grade)
{
    const QString problem = grade_run::grade_block_problem(int(grade_run::grade_block_indexes(design).size()));
    if (!problem.isEmpty())
        throw NvxError(problem);
    return placed_document(design, placement_of(design), grade);
}

QList<GradeRunStep> grade_run_steps(const Document &design, const grade_run::GradeRunPlan &plan)
{
    const QString problem = grade_run::grade_block_problem(int(grade_run::grade_block_indexes(design).size()));
    if (!problem.isEmpty())
        throw NvxError(problem);
    // The block as the design holds it is built once for all sizes.
    const GradePlacement placement = placement_of(design);
    QList<GradeRunStep> steps;
    for (qsizetype i = 0; i < plan.sizes.size(); ++i) {
        const grade_run::GradeRows &size = plan.sizes[i];
        if (i > 0 && plan.separators > 0)
            steps.append({size.grade, true, 1, separator_document(design.config, size.grade), nullptr});
        GradeRunStep step{size.grade, false, size.rows, Document(), nullptr};
        step.document = placed_document(design, placement, size.grade, &step.grade_block);
        steps.append(std::move(step));
    }
    return steps;
}

namespace {

// The labels of the sizes of one design, which differ only in their grade
// block: everything else is rendered once, and so is the row and its hex.
// For a size, within the pixels the block can reach, the label is painted
// again as a whole render paints it there: the items beneath the block (kept
// from a second render without the block and what lies above it), the
// block, then the items above it. What the previous size painted goes back
// to the label without the block, and only the changed part of the row is
// drawn and encoded again.
class SizeLabels {
public:
    // `blocks`: the grade blocks of all the sizes, for the pixels they can
    // paint on; without them, or with one missing, the items beneath the
    // block are rendered everywhere.
    SizeLabels(const Document &design, int block, int dpi, ZplBitmapEncoding encoding,
               const std::vector<std::shared_ptr<const DesignShape>> *blocks)
        : _design(design), _block(block), _encoding(encoding), _renderer(design)
    {
        const DesignShape *shape = _renderer.shapes()[std::size_t(block)].get();
        if (!shape)
            return;
        const std::vector<const DesignShape *> &stacking = _renderer.stacking();
        const auto at = std::find(stacking.begin(), stacking.end(), shape);
        std::vector<const DesignShape *> below(stacking.begin(), at);
        _above.assign(at + 1, stacking.end());
        std::vector<const DesignShape *> others = below;
        others.insert(others.end(), _above.begin(), _above.end());
        _without_block = white_print_image(mm_to_dots(design.config.width_mm, dpi), mm_to_dots(design.config.height_mm, dpi));
        _beneath_block = _without_block.copy();
        _renderer.render_faces(_without_block, others, true, QRect());
        // Only what lies where some size's block can reach is ever taken
        // from beneath it.
        bool known = blocks != nullptr;
        QRect reach;
        for (std::size_t i = 0; known && i < blocks->size(); ++i) {
            known = (*blocks)[i] != nullptr;
            if (known)
                reach |= _renderer.shape_pixels(*(*blocks)[i], _without_block.size());
        }
        if (!known) {
            _renderer.render_faces(_beneath_block, below, true, QRect());
        } else if (!reach.isEmpty()) {
            std::vector<const DesignShape *> reaching;
            for (const DesignShape *item : below)
                if (_renderer.shape_pixels(*item, _without_block.size()).intersects(reach))
                    reaching.push_back(item);
            _renderer.render_faces(_beneath_block, reaching, true, reach);
        }
        for (const DesignShape *item : _above)
            _above_pixels.push_back(_renderer.shape_pixels(*item, _without_block.size()));
        _label = _without_block.copy();
        _row = _renderer.row_of(_without_block, dpi);
        _columns = row_layout::row_dots(design.config, dpi).column_x;
        if (_encoding == ZplBitmapEncoding::Hex)
            _gfa = qimage_to_gfa_hex(_row);
        _usable = true;
    }

    // Whether `document` is the design with another grade block.
    bool holds(const Document &document) const
    {
        if (!_usable || !(document.config == _design.config) || document.items.size() != _design.items.size())
            return false;
        for (std::size_t i = 0; i < document.items.size(); ++i)
            if (int(i) != _block && document.items[i] != _design.items[i])
                return false;
        return true;
    }

    // Appends the program of the row of `step`, a size that holds() accepts.
    void append(QByteArray &program, const GradeRunStep &step, const ZplFormat &format)
    {
        std::unique_ptr<DesignShape> built;
        const DesignShape *block = step.grade_block.get();
        if (!block) {
            built = design_shapes::from_record(step.document.items[std::size_t(_block)]);
            block = built.get();
        }
        const QRect pixels = block ? _renderer.shape_pixels(*block, _label.size()) : QRect();
        {
            QPainter painter(&_label);
            if (!_painted.isEmpty())
                painter.drawImage(_painted.topLeft(), _without_block, _painted);
            if (!pixels.isEmpty())
                painter.drawImage(pixels.topLeft(), _beneath_block, pixels);
        }
        if (!pixels.isEmpty()) {
            // An item above the block paints there only when it can reach there.
            std::vector<const DesignShape *> over{block};
            for (std::size_t i = 0; i < _above.size(); ++i)
                if (_above_pixels[i].intersects(pixels))
                    over.push_back(_above[i]);
            _renderer.render_faces(_label, over, false, pixels);
        }
        const QRect changed = _painted | pixels;
        _painted = pixels;
        if (!changed.isEmpty())
            redraw_row(changed);
        if (_encoding == ZplBitmapEncoding::Hex)
            append_zpl_program(program, _row.width(), _row.height(), _gfa, step.rows, _encoding, format);
        else
            program += build_zpl_program(_row, step.rows, _encoding, format);
    }

private:
    // Draws the label into the row again where `area` of the label lies in
    // some column, every column in its order as the row is first drawn, and
    // encodes those parts again.
    void redraw_row(const QRect &area)
    {
        QPainter painter(&_row);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (const int x : _columns) {
            const QRect target = area.translated(x, 0).intersected(_row.rect());
            for (const int column : _columns) {
                const QRect source = target.translated(-column, 0).intersected(_label.rect());
                if (!source.isEmpty())
                    painter.drawImage(source.topLeft() + QPoint(column, 0), _label, source);
            }
            if (_encoding == ZplBitmapEncoding::Hex)
                _stale.push_back(target);
        }
        painter.end();
        for (const QRect &target : _stale)
            repack_gfa_area(_gfa, _row, target);
        _stale.clear();
    }

    Document _design;
    int _block;
    ZplBitmapEncoding _encoding;
    LabelRenderer _renderer;
    bool _usable = false;
    std::vector<const DesignShape *> _above;
    std::vector<QRect> _above_pixels; // where each item above the block can paint
    QImage _without_block;
    QImage _beneath_block;
    QImage _label;  // the label of the last size appended
    QRect _painted; // where _label differs from _without_block
    QImage _row;    // the row of _label
    QList<int> _columns;
    GfaData _gfa;              // of _row, with hex encoding
    std::vector<QRect> _stale; // parts of _row drawn again and not yet packed into _gfa
};

} // namespace

QByteArray build_grade_run_zpl(const QList<GradeRunStep> &steps, int dpi, ZplBitmapEncoding encoding, const ZplFormat &format)
{
    QByteArray program;
    // One size alone is rendered as "Imprimir" renders it.
    const bool several = std::count_if(steps.begin(), steps.end(), [](const GradeRunStep &s) { return !s.separator; }) > 1;
    std::optional<SizeLabels> sizes;
    for (const GradeRunStep &step : steps) {
        if (several && !step.separator) {
            const QList<int> blocks = grade_run::grade_block_indexes(step.document);
            if (!sizes && blocks.size() == 1) {
                std::vector<std::shared_ptr<const DesignShape>> shapes;
                for (const GradeRunStep &s : steps)
                    if (!s.separator)
                        shapes.push_back(s.grade_block);
                sizes.emplace(step.document, blocks.first(), dpi, encoding, &shapes);
            }
            if (sizes && sizes->holds(step.document)) {
                const qsizetype before = program.size();
                sizes->append(program, step, format);
                // The formats of the sizes are about as long as each other.
                if (before == 0)
                    program.reserve(program.size() * (steps.size() + 1));
                continue;
            }
        }
        program += build_zpl_program(LabelRenderer(step.document).row_image(dpi), step.rows, encoding, format);
    }
    return program;
}
