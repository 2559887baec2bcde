#include "render/cell_painter.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Pixel indices stay far inside int; cells beyond are cut by the device anyway.
constexpr double PIXEL_LIMIT = 1 << 30;

int clamped_pixel(double value) { return static_cast<int>(std::clamp(value, -PIXEL_LIMIT, PIXEL_LIMIT)); }

// The device pixels the painter may change: the image's own, cut by a clip
// that is one rectangle of whole pixels. None when the painter is not filling
// an image of 32-bit pixels at its own size, opaque over what lies beneath,
// or when the clip is anything else.
std::optional<QRect> plainly_filled_pixels(const QPainter *painter)
{
    const QPaintDevice *device = painter->device();
    if (!device || device->devType() != QInternal::Image || !painter->paintEngine()
        || painter->paintEngine()->type() != QPaintEngine::Raster)
        return std::nullopt;
    const auto *image = static_cast<const QImage *>(device);
    if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        || image->devicePixelRatio() != 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver
        || painter->opacity() != 1.0 || !painter->combinedTransform().isIdentity())
        return std::nullopt;
    QRect pixels = image->rect();
    if (painter->hasClipping()) {
        const QRectF bounds = painter->clipBoundingRect();
        const QRect whole = bounds.toRect();
        if (QRectF(whole) != bounds)
            return std::nullopt;
        const QRegion region = painter->clipRegion();
        if (region.rectCount() != 1 || region.boundingRect() != whole)
            return std::nullopt;
        pixels &= whole;
    }
    return pixels;
}

// The rectangles in one call: the same pixels as one fill each, without the
// painter's work for every call. Where the painter fills an image of 32-bit
// pixels plainly (see plainly_filled_pixels), whole-pixel rectangles of
// opaque black turn exactly their pixels inside the clip black: those are
// written straight into the image, row by row, instead of one call of the
// painter's filling per row of every rectangle.
void fill_gathered(QPainter *painter, const QVector<QRect> &rects)
{
    if (rects.isEmpty())
        return;
    if (const std::optional<QRect> pixels = plainly_filled_pixels(painter)) {
        auto *image = static_cast<QImage *>(painter->device());
        // The very pixels the painter writes to: reading them does not copy them.
        auto *bits = const_cast<uchar *>(image->constBits());
        const qsizetype line = image->bytesPerLine();
        constexpr quint32 BLACK = 0xff000000u;
        for (const QRect &rect : rects) {
            const QRect cut = rect.normalized() & *pixels;
            if (cut.isEmpty())
                continue;
            for (int y = cut.top(); y <= cut.bottom(); ++y) {
                auto *row = reinterpret_cast<quint32 *>(bits + y * line) + cut.left();
                std::fill(row, row + cut.width(), BLACK);
            }
        }
        return;
    }
    painter->setBrush(Qt::black);
    painter->drawRects(rects.constData(), int(rects.size()));
}

} // namespace

CellPainter::CellPainter(QPainter *painter, const QRectF &target, const QSize &grid)
    : _painter(painter), _target(target), _cell_width(target.width() / std::max(1, grid.width())),
      _cell_height(target.height() / std::max(1, grid.height()))
{
    _painter->save();
    _painter->setPen(Qt::NoPen);
    _painter->setRenderHint(QPainter::Antialiasing, false);
    // Item coordinates to device pixels (a high-density screen's pixel ratio included).
    _device = _painter->combinedTransform();
    const bool keeps_axes = _device.m12() == 0.0 && _device.m21() == 0.0;
    const bool swaps_axes = _device.m11() == 0.0 && _device.m22() == 0.0;
    _axis_aligned = (keeps_axes || swaps_axes) && _device.type() <= QTransform::TxRotate;
    if (_axis_aligned) {
        // What remains after the reset is the pixel ratio; undone, the
        // painter works in device pixels.
        _painter->resetTransform();
        const QTransform remaining = _painter->combinedTransform();
        if (!remaining.isIdentity())
            _painter->setWorldTransform(remaining.inverted());
    }
}

CellPainter::~CellPainter()
{
    fill_gathered(_painter, _rects);
    _painter->restore();
}

double CellPainter::device_x(double column, double row) const
{
    const double x = _target.left() + column * _cell_width;
    const double y = _target.top() + row * _cell_height;
    return _device.m11() * x + _device.m21() * y + _device.dx();
}

double CellPainter::device_y(double column, double row) const
{
    const double x = _target.left() + column * _cell_width;
    const double y = _target.top() + row * _cell_height;
    return _device.m12() * x + _device.m22() * y + _device.dy();
}

void CellPainter::pixel_span(double a, double b, int *first, int *end)
{
    if (b < a)
        std::swap(a, b);
    *first = clamped_pixel(std::ceil(a - 0.5));
    *end = clamped_pixel(std::ceil(b - 0.5));
}

void CellPainter::fill(const QRect &cells)
{
    const double left = cells.x();
    const double top = cells.y();
    const double right = left + cells.width();
    const double bottom = top + cells.height();
    if (!_axis_aligned) {
        _painter->fillRect(QRectF(_target.left() + left * _cell_width, _target.top() + top * _cell_height,
                                  cells.width() * _cell_width, cells.height() * _cell_height),
                           Qt::black);
        return;
    }
    int x0, x1, y0, y1;
    pixel_span(device_x(left, top), device_x(right, bottom), &x0, &x1);
    pixel_span(device_y(left, top), device_y(right, bottom), &y0, &y1);
    if (x1 > x0 && y1 > y0)
        _rects.append(QRect(x0, y0, x1 - x0, y1 - y0));
}

DotGrid::DotGrid(const QTransform &device, const QRectF &target, const QSizeF &grid, bool whole_x, bool whole_y, bool square)
{
    if (device.type() > QTransform::TxScale || device.m11() <= 0.0 || device.m22() <= 0.0 || grid.width() <= 0.0
        || grid.height() <= 0.0)
        return;
    const QRectF pixels = device.mapRect(target);
    double cell_x = pixels.width() / grid.width();
    double cell_y = pixels.height() / grid.height();
    if (whole_x)
        cell_x = std::max(1.0, std::floor(cell_x + 1e-9));
    if (whole_y)
        cell_y = std::max(1.0, std::floor(cell_y + 1e-9));
    if (square)
        cell_x = cell_y = std::min(cell_x, cell_y);
    _cell_x = cell_x;
    _cell_y = cell_y;
    // Centred, and on a pixel edge along the whole-pixel axes.
    _left = pixels.left() + (pixels.width() - cell_x * grid.width()) / 2;
    _top = pixels.top() + (pixels.height() - cell_y * grid.height()) / 2;
    if (whole_x)
        _left = std::round(_left);
    if (whole_y)
        _top = std::round(_top);
    _usable = true;
}

QRect DotGrid::pixels(double left, double top, double right, double bottom) const
{
    const int x0 = clamped_pixel(std::round(_left + left * _cell_x));
    const int x1 = clamped_pixel(std::round(_left + right * _cell_x));
    const int y0 = clamped_pixel(std::round(_top + top * _cell_y));
    const int y1 = clamped_pixel(std::round(_top + bottom * _cell_y));
    if (x1 > x0 && y1 > y0)
        return QRect(x0, y0, x1 - x0, y1 - y0);
    return QRect();
}

DotGridPainter::DotGridPainter(QPainter *painter, const QRectF &target, const QSizeF &grid, bool whole_x, bool whole_y,
                               bool square)
    : _painter(painter), _grid(painter->combinedTransform(), target, grid, whole_x, whole_y, square)
{
    if (!_grid.usable())
        return;
    _painter->save();
    _painter->setPen(Qt::NoPen);
    _painter->setRenderHint(QPainter::Antialiasing, false);
    _painter->resetTransform();
    const QTransform remaining = _painter->combinedTransform();
    if (!remaining.isIdentity())
        _painter->setWorldTransform(remaining.inverted());
}

DotGridPainter::~DotGridPainter()
{
    if (!_grid.usable())
        return;
    fill_gathered(_painter, _rects);
    _painter->restore();
}

void DotGridPainter::fill(double left, double top, double right, double bottom)
{
    const QRect pixels = _grid.pixels(left, top, right, bottom);
    if (!pixels.isEmpty())
        _rects.append(pixels);
}

void DotGridPainter::fill_pixels(const QVector<QRect> &pixels) { _rects.append(pixels); }
