#include "output/grade_run_check.h"

#include "base/nvx_error.h"
#include "model/kind_table.h"
#include "output/grade_run.h"
#include "output/grade_run_output.h"
#include "render/frame_painter.h"
#include "render/frame_shape.h"
#include "render/label_measure.h"
#include "render/text_shape.h"

#include <algorithm>
#include <optional>

using label_check::Finding;
using label_check::Severity;

namespace grade_run_check {

namespace {

// Half a unit of rounding is not outside.
constexpr double TOLERANCE = 0.5;

std::optional<QRectF> text_scene_rect(const Record &record)
{
    try {
        const std::unique_ptr<DesignShape> text = design_shapes::from_record(record);
        if (!text)
            return std::nullopt;
        return text->scene_content_rect();
    } catch (const NvxError &) {
        return std::nullopt;
    }
}

// The inside of a frame (within its lines) in scene units.
std::optional<QRectF> frame_inside(const Record &record)
{
    try {
        const std::unique_ptr<DesignShape> shape = design_shapes::from_record(record);
        if (!shape || shape->kind() != Kind::Frame)
            return std::nullopt;
        const FrameFields &frame = static_cast<const FrameShape *>(shape.get())->fields();
        const double h = std::max(frame_painter::MIN_LINE_WIDTH, frame.line_width_h);
        const double v = std::max(frame_painter::MIN_LINE_WIDTH, frame.line_width_v);
        return shape->scene_transform().mapRect(frame.rect.adjusted(v, h, -v, -h));
    } catch (const NvxError &) {
        return std::nullopt;
    }
}

bool holds(const QRectF &outer, const QRectF &inner)
{
    return outer.adjusted(-TOLERANCE, -TOLERANCE, TOLERANCE, TOLERANCE).contains(inner);
}

} // namespace

std::optional<std::pair<int, QRectF>> holding_frame(const Document &design, int grade_index)
{
    const std::optional<QRectF> block = text_scene_rect(design.items[std::size_t(grade_index)]);
    if (!block)
        return std::nullopt;
    std::optional<std::pair<int, QRectF>> box;
    for (std::size_t i = 0; i < design.items.size(); ++i) {
        const Record &record = design.items[i];
        if (!kind_table::is_kind(record, Kind::Frame))
            continue;
        const std::optional<QRectF> inside = frame_inside(record);
        if (!inside || !holds(*inside, *block))
            continue;
        if (!box || inside->width() * inside->height() < box->second.width() * box->second.height())
            box = std::make_pair(int(i), *inside);
    }
    return box;
}

bool text_fits(const Record &text, const QRectF &inside)
{
    const std::optional<QRectF> block = text_scene_rect(text);
    return !block || holds(inside, *block);
}

namespace {

QString sizes_prefix(const QStringList &sizes)
{
    return (sizes.size() == 1 ? QStringLiteral("Tamanho %1: ") : QStringLiteral("Tamanhos %1: "))
        .arg(sizes.join(QStringLiteral(", ")));
}

} // namespace

std::vector<Finding> check_grade_run(const Document &design, const QStringList &grades,
                                     const label_check::CheckSettings &settings)
{
    const QList<int> blocks = grade_run::grade_block_indexes(design);
    QStringList sizes;
    for (const QString &grade : grades)
        if (!sizes.contains(grade))
            sizes << grade;
    if (blocks.size() != 1 || sizes.isEmpty())
        return label_measure::check_document(design, settings);
    const int index = blocks.first();
    const std::optional<std::pair<int, QRectF>> box = holding_frame(design, index);

    // Each finding once, with the sizes it holds for, in the order first found.
    std::vector<std::pair<Finding, QStringList>> gathered;
    auto gather = [&gathered](const Finding &finding, const QString &size) {
        for (auto &[seen, seen_sizes] : gathered) {
            if (seen == finding) {
                seen_sizes << size;
                return;
            }
        }
        gathered.push_back({finding, {size}});
    };
    for (const QString &size : sizes) {
        const Document label = grade_run_document(design, size);
        for (const Finding &finding : label_measure::check_document(label, settings))
            gather(finding, size);
        if (!box)
            continue;
        const std::optional<QRectF> block = text_scene_rect(label.items[std::size_t(index)]);
        if (block && !holds(box->second, *block))
            gather(Finding{Severity::Erro,
                           QStringLiteral("O tamanho %1 não cabe na moldura em volta do tamanho e sai dela na "
                                          "impressão. Diminua a fonte do tamanho ou aumente a moldura.")
                               .arg(size),
                           {index, box->first}},
                   size);
    }

    std::vector<Finding> found;
    for (auto &[finding, finding_sizes] : gathered) {
        if (finding_sizes.size() < sizes.size())
            finding.message = sizes_prefix(finding_sizes) + finding.message;
        found.push_back(std::move(finding));
    }
    std::stable_sort(found.begin(), found.end(), [](const Finding &a, const Finding &b) {
        return a.severity == Severity::Erro && b.severity != Severity::Erro;
    });
    return found;
}

} // namespace grade_run_check
