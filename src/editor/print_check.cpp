#include "editor/print_check.h"

#include "editor/base_design_item.h"
#include "editor/label_scene.h"

using namespace label_check;

namespace print_check {

CheckSettings settings_for_mode(PrintMode mode)
{
    CheckSettings settings;
    settings.dpi = print_mode_dpi(mode);
    return settings;
}

Measurements measure_items(const QList<BaseDesignItem *> &items, const LabelScene &scene, int dpi)
{
    std::vector<std::unique_ptr<DesignShape>> shapes;
    shapes.reserve(std::size_t(items.size()));
    for (const BaseDesignItem *item : items)
        shapes.push_back(item ? item->output_shape() : nullptr);
    return label_measure::measure(LabelRenderer(scene.config(), std::move(shapes)), dpi);
}

std::vector<Finding> check_scene(const LabelScene &scene, const CheckSettings &settings)
{
    const Document document = scene.to_document();
    const Measurements measurements = label_measure::measure(scene.renderer(), settings.dpi);
    return check_label(document, settings, &measurements);
}

QList<QRectF> scene_rect_in_row(const LabelScene &scene, const QRectF &scene_rect, int dpi)
{
    return label_measure::sheet_rect_in_row(scene.config(), scene_rect, dpi);
}

std::optional<QTransform> scene_to_label_dots(const LabelScene &scene, const QRectF &scene_rect, int dpi)
{
    return label_measure::sheet_to_label_dots(scene.config(), scene_rect, dpi);
}

} // namespace print_check
