#include "render/qr_painter.h"

#include "model/data_fields.h"
#include "render/cell_painter.h"
#include "render/value_box.h"

#include <QPainter>

#include <vector>

namespace qr_painter {

namespace {

// The dark modules of one row as runs, left to right: [start, end) columns.
template <typename Run> void each_run_of(const QVector<bool> &line, int side, Run &&run)
{
    for (int column = 0; column < side;) {
        if (!line[column]) {
            ++column;
            continue;
        }
        const int start = column;
        while (column < side && line[column])
            ++column;
        run(start, column);
    }
}

// The dark modules of each row as runs: [start, end) columns.
template <typename FillRun> void each_run(const qr_symbol::Modules &modules, FillRun &&fill_run)
{
    const int side = int(modules.size());
    for (int row = 0; row < side; ++row)
        each_run_of(modules[row], side, [&](int start, int end) { fill_run(row, start, end); });
}

// The same runs, each stacked with the equal runs of the rows below it:
// (first row, end row, start column, end column). Fewer rectangles for the
// same modules.
template <typename FillBlock> void each_block(const qr_symbol::Modules &modules, FillBlock &&fill_block)
{
    struct Open {
        int start, end, first_row;
    };
    std::vector<Open> open, next;
    const int side = int(modules.size());
    for (int row = 0; row <= side; ++row) {
        next.clear();
        std::size_t k = 0; // open runs are in column order, and so are a row's runs
        const auto close_until = [&](int column) {
            for (; k < open.size() && open[k].start < column; ++k)
                fill_block(open[k].first_row, row, open[k].start, open[k].end);
        };
        if (row < side) {
            each_run_of(modules[row], side, [&](int start, int end) {
                close_until(start);
                if (k < open.size() && open[k].start == start && open[k].end == end) {
                    next.push_back(open[k]);
                    ++k;
                } else {
                    next.push_back({start, end, row});
                }
            });
        }
        close_until(side + 1);
        open.swap(next);
    }
}

} // namespace

void paint(QPainter *painter, const QRectF &rect, const QString &value, const qr_symbol::Modules &modules, int quiet_zone,
           EditingAids aids, const QVector<QRect> *dark)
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
        bool drawn = false;
        if (aids == EditingAids::Off) {
            DotGridPainter dots(painter, QRectF(rect.toRect()), QSizeF(cells_across, cells_across), true, true, true);
            if (dots.usable()) {
                if (dark) {
                    dots.fill_pixels(*dark);
                } else {
                    // Rows of whole dots meet exactly: stacked runs cover the same dots.
                    each_block(modules, [&dots, quiet_zone](int first_row, int end_row, int start, int end) {
                        dots.fill(start + quiet_zone, first_row + quiet_zone, end + quiet_zone, end_row + quiet_zone);
                    });
                }
                drawn = true;
            }
        }
        if (!drawn) {
            CellPainter cells(painter, QRectF(rect.toRect()), QSize(cells_across, cells_across));
            each_run(modules, [&cells, quiet_zone](int row, int start, int end) {
                cells.fill(QRect(start + quiet_zone, row + quiet_zone, end - start, 1));
            });
        }
    }
    painter->restore();
}

std::optional<QVector<QRect>> dark_pixels(const QTransform &device, const QRectF &rect, const qr_symbol::Modules &modules,
                                          int quiet_zone)
{
    const int side = int(modules.size());
    const int cells_across = side + 2 * quiet_zone;
    const DotGrid grid(device, QRectF(rect.toRect()), QSizeF(cells_across, cells_across), true, true, true);
    if (side <= 0 || !grid.usable())
        return std::nullopt;
    QVector<QRect> pixels;
    each_block(modules, [&](int first_row, int end_row, int start, int end) {
        const QRect block = grid.pixels(start + quiet_zone, first_row + quiet_zone, end + quiet_zone, end_row + quiet_zone);
        if (!block.isEmpty())
            pixels.append(block);
    });
    return pixels;
}

} // namespace qr_painter
