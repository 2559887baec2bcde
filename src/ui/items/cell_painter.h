#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

class QPainter;

// Paints black cells of a grid stretched over a target rectangle directly at
// the painter's device resolution, as drawing an image of the grid stretched
// over the target without smoothing would, but without making the image:
// every device pixel whose centre falls in a black cell turns black. Barcode
// bars and QR modules are drawn this way, so their memory does not grow with
// the item's size or the printer's resolution.
//
// Under a transform that keeps the axes (any scale, mirror, or a quarter
// turn) each cell becomes a whole-pixel rectangle of the device; under any
// other rotation the cell's rectangle is filled without antialiasing.
class CellPainter {
public:
    // `target` in the painter's current (item) coordinates; `grid` cells
    // across and down, each at least 1.
    CellPainter(QPainter *painter, const QRectF &target, const QSize &grid);
    ~CellPainter();
    CellPainter(const CellPainter &) = delete;
    CellPainter &operator=(const CellPainter &) = delete;

    // Fills `cells` (grid coordinates, may reach outside the grid) black.
    void fill(const QRect &cells);

private:
    // Device pixels whose centres lie in [a, b) (or [b, a)).
    static void pixel_span(double a, double b, int *first, int *end);
    // Device coordinate of grid line `column` / `row` along the device's axes.
    double device_x(double column, double row) const;
    double device_y(double column, double row) const;

    QPainter *_painter;
    QRectF _target;
    double _cell_width;
    double _cell_height;
    QTransform _device;
    bool _axis_aligned;
};
