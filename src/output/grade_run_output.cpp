#include "output/grade_run_output.h"

#include "base/nvx_error.h"
#include "base/units.h"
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

Document grade_run_document(const Document &design, const QString &grade)
{
    Document copy = grade_run::document_with_grade(design, grade);
    const std::size_t index = std::size_t(grade_run::grade_block_indexes(design).first());
    std::unique_ptr<DesignShape> before;
    std::unique_ptr<DesignShape> after;
    try {
        before = design_shapes::from_record(design.items[index]);
        after = design_shapes::from_record(copy.items[index]);
    } catch (const NvxError &) {
        return copy; // a block that cannot be built prints as the check reports it
    }
    if (!before || !after)
        return copy;
    const QRectF was = before->scene_content_rect();
    const QRectF now = after->scene_content_rect();
    std::optional<QRectF> face;
    for (const QRectF &candidate : label_check::face_rects(design.config))
        if (candidate.contains(was.center()))
            face = candidate;
    if (!face)
        return copy;
    constexpr double CENTRED_TOLERANCE = 0.5 * MM_TO_PX;
    double dx = 0.0;
    double dy = 0.0;
    if (std::abs(was.center().x() - face->center().x()) <= CENTRED_TOLERANCE)
        dx = was.center().x() - now.center().x();
    if (std::abs(was.center().y() - face->center().y()) <= CENTRED_TOLERANCE)
        dy = was.center().y() - now.center().y();
    if (dx != 0.0)
        copy.items[index]["x"] = before->pos.x() + dx;
    if (dy != 0.0)
        copy.items[index]["y"] = before->pos.y() + dy;
    return copy;
}

QList<GradeRunStep> grade_run_steps(const Document &design, const grade_run::GradeRunPlan &plan)
{
    const QString problem = grade_run::grade_block_problem(int(grade_run::grade_block_indexes(design).size()));
    if (!problem.isEmpty())
        throw NvxError(problem);
    QList<GradeRunStep> steps;
    for (qsizetype i = 0; i < plan.sizes.size(); ++i) {
        const grade_run::GradeRows &size = plan.sizes[i];
        if (i > 0 && plan.separators > 0)
            steps.append({size.grade, true, 1, separator_document(design.config, size.grade)});
        steps.append({size.grade, false, size.rows, grade_run_document(design, size.grade)});
    }
    return steps;
}

namespace {

// The labels of the sizes of one design, which differ only in their grade
// block: everything else is rendered once. For a size, the label without the
// block is copied and, within the pixels the block can reach, the label is
// painted again as a whole render paints it there: the items beneath the
// block (kept from a second render without the block and what lies above
// it), the block, then the items above it.
class SizeLabels {
public:
    SizeLabels(const Document &design, int block, int dpi) : _design(design), _block(block), _dpi(dpi), _renderer(design)
    {
        const DesignShape *shape = _renderer.shapes()[std::size_t(block)].get();
        if (!shape)
            return;
        const std::vector<const DesignShape *> &stacking = _renderer.stacking();
        const auto at = std::find(stacking.begin(), stacking.end(), shape);
        _below.assign(stacking.begin(), at);
        _above.assign(at + 1, stacking.end());
        std::vector<const DesignShape *> others = _below;
        others.insert(others.end(), _above.begin(), _above.end());
        _without_block = white_print_image(mm_to_dots(design.config.width_mm, dpi), mm_to_dots(design.config.height_mm, dpi));
        _beneath_block = _without_block.copy();
        _renderer.render_faces(_without_block, others, true, QRect());
        _renderer.render_faces(_beneath_block, _below, true, QRect());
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

    QImage row(const Document &document) const
    {
        const std::unique_ptr<DesignShape> block = design_shapes::from_record(document.items[std::size_t(_block)]);
        QImage label = _without_block.copy();
        if (block) {
            const QRect pixels = _renderer.shape_pixels(*block, label.size());
            if (!pixels.isEmpty()) {
                {
                    QPainter painter(&label);
                    painter.drawImage(pixels.topLeft(), _beneath_block, pixels);
                }
                std::vector<const DesignShape *> over{block.get()};
                over.insert(over.end(), _above.begin(), _above.end());
                _renderer.render_faces(label, over, false, pixels);
            }
        }
        return _renderer.row_of(label, _dpi);
    }

private:
    Document _design;
    int _block;
    int _dpi;
    LabelRenderer _renderer;
    bool _usable = false;
    std::vector<const DesignShape *> _below;
    std::vector<const DesignShape *> _above;
    QImage _without_block;
    QImage _beneath_block;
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
            if (!sizes && blocks.size() == 1)
                sizes.emplace(step.document, blocks.first(), dpi);
            if (sizes && sizes->holds(step.document)) {
                program += build_zpl_program(sizes->row(step.document), step.rows, encoding, format);
                continue;
            }
        }
        program += build_zpl_program(LabelRenderer(step.document).row_image(dpi), step.rows, encoding, format);
    }
    return program;
}
