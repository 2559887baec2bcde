#include "render/row_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

int mm_to_dots(double mm, int dpi)
{
    const double dots = std::nearbyint(mm / 25.4 * dpi);
    if (!(dots >= 1.0))
        return 1;
    if (dots >= double(INT_MAX))
        return INT_MAX;
    return int(dots);
}

double total_width_mm(const LabelConfig &config)
{
    const int columns = std::max(1, config.columns);
    return config.margin_left_mm + config.width_mm * columns + config.column_spacing_mm * std::max(0, columns - 1)
           + config.margin_right_mm;
}

namespace row_layout {

RowDots row_dots(const LabelConfig &config, int dpi)
{
    RowDots row;
    const int columns = std::max(1, config.columns);
    row.row_width = mm_to_dots(total_width_mm(config), dpi);
    row.row_height = mm_to_dots(config.height_mm, dpi);
    row.label_width = mm_to_dots(config.width_mm, dpi);
    const int left = config.margin_left_mm > 0 ? mm_to_dots(config.margin_left_mm, dpi) : 0;
    const int spacing = config.column_spacing_mm > 0 ? mm_to_dots(config.column_spacing_mm, dpi) : 0;
    qint64 x = left;
    for (int column = 0; column < columns && x < row.row_width; ++column) {
        row.column_x.append(int(x));
        x += qint64(row.label_width) + spacing;
    }
    return row;
}

QList<QRectF> row_boxes(const LabelConfig &config, double pixels_per_mm)
{
    const double p = pixels_per_mm;
    const int columns = std::max(1, config.columns);
    const double left = config.margin_left_mm * p;
    const double column_width = config.width_mm * p;
    const double spacing = config.column_spacing_mm * p;
    const double label_height = config.height_mm * p;
    QList<QRectF> boxes;
    for (int c = 0; c < columns; ++c)
        boxes.append(QRectF(left + c * (column_width + spacing), 0, column_width, label_height));
    return boxes;
}

} // namespace row_layout
