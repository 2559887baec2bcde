#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QVector>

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

    // Fills `cells` (grid coordinates, may reach outside the grid) black; on
    // axis-aligned devices the cells are gathered and filled together when
    // the CellPainter goes.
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
    // Cells in device pixels, filled together when the painter goes.
    QVector<QRect> _rects;
};

// A grid with a whole number of device pixels per cell along the axes that
// ask for it, centred in its target: on a printer's dots every bar of one
// width, or every QR module, comes out equally wide. Only for transforms that
// neither rotate nor mirror (`usable()` tells).
class DotGrid {
public:
    // `device`: from the target's coordinates to device pixels. `grid` cells
    // across and down; `whole_x`/`whole_y`: the axes whose cells take a whole
    // number of pixels (the largest that fits, at least one). `square`: both
    // axes take the smaller of their two pixel counts.
    DotGrid(const QTransform &device, const QRectF &target, const QSizeF &grid, bool whole_x, bool whole_y, bool square = false);

    bool usable() const { return _usable; }
    // The device pixels of the cells from (left, top) to (right, bottom) in
    // grid coordinates; empty when they cover none.
    QRect pixels(double left, double top, double right, double bottom) const;

private:
    bool _usable = false;
    double _left = 0, _top = 0;      // device pixels of the grid's corner
    double _cell_x = 0, _cell_y = 0; // device pixels per cell
};

// Paints the cells of a DotGrid over the painter's current transform; the
// caller falls back to CellPainter where the grid is not usable.
class DotGridPainter {
public:
    DotGridPainter(QPainter *painter, const QRectF &target, const QSizeF &grid, bool whole_x, bool whole_y, bool square = false);
    ~DotGridPainter();
    DotGridPainter(const DotGridPainter &) = delete;
    DotGridPainter &operator=(const DotGridPainter &) = delete;

    bool usable() const { return _grid.usable(); }
    // Fills the cells from (left, top) to (right, bottom) in grid
    // coordinates; they are gathered and filled together when the painter goes.
    void fill(double left, double top, double right, double bottom);
    // Fills device pixels found ahead with a DotGrid of the same transform.
    void fill_pixels(const QVector<QRect> &pixels);

private:
    QPainter *_painter;
    DotGrid _grid;
    QVector<QRect> _rects; // filled together when the painter goes
};
