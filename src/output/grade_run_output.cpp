#include "output/grade_run_output.h"

#include "base/nvx_error.h"
#include "base/units.h"
#include "render/label_renderer.h"
#include "render/text_shape.h"
#include "rules/label_check.h"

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

QByteArray build_grade_run_zpl(const QList<GradeRunStep> &steps, int dpi, ZplBitmapEncoding encoding, const ZplFormat &format)
{
    QByteArray program;
    for (const GradeRunStep &step : steps)
        program += build_zpl_program(LabelRenderer(step.document).row_image(dpi), step.rows, encoding, format);
    return program;
}
