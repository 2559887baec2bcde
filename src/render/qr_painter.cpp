#include "render/qr_painter.h"

#include "model/data_fields.h"
#include "render/cell_painter.h"
#include "render/value_box.h"

#include <QPainter>

namespace qr_painter {

void paint(QPainter *painter, const QRectF &rect, const QString &value, const qr_symbol::Modules &modules, int quiet_zone,
           EditingAids aids)
{
    const QStringList fields = data_fields::field_names(value);
    if (!fields.isEmpty()) {
        value_box::paint_fields(painter, rect, fields);
        return;
    }
    painter->save();
    painter->fillRect(rect, Qt::white);
    const int side = int(modules.size());
    if (side > 0) {
        const int cells_across = side + 2 * quiet_zone;
        // The dark modules of each row as runs: [start, end) columns.
        const auto each_run = [&modules, side](auto &&fill_run) {
            for (int row = 0; row < side; ++row) {
                const QVector<bool> &line = modules[row];
                for (int column = 0; column < side;) {
                    if (!line[column]) {
                        ++column;
                        continue;
                    }
                    const int start = column;
                    while (column < side && line[column])
                        ++column;
                    fill_run(row, start, column);
                }
            }
        };
        bool drawn = false;
        if (aids == EditingAids::Off) {
            DotGridPainter dots(painter, QRectF(rect.toRect()), QSizeF(cells_across, cells_across), true, true, true);
            if (dots.usable()) {
                each_run([&dots, quiet_zone](int row, int start, int end) {
                    dots.fill(start + quiet_zone, row + quiet_zone, end + quiet_zone, row + 1 + quiet_zone);
                });
                drawn = true;
            }
        }
        if (!drawn) {
            CellPainter cells(painter, QRectF(rect.toRect()), QSize(cells_across, cells_across));
            each_run([&cells, quiet_zone](int row, int start, int end) {
                cells.fill(QRect(start + quiet_zone, row + quiet_zone, end - start, 1));
            });
        }
    }
    painter->restore();
}

} // namespace qr_painter
