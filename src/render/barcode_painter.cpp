#include "render/barcode_painter.h"

#include "base/nvx_error.h"
#include "model/data_fields.h"
#include "render/barcode_symbol.h"
#include "render/barcode_text_cache.h"
#include "render/cell_painter.h"
#include "render/label_fonts.h"
#include "render/value_box.h"
#include "rules/barcode_values.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

using namespace barcode_values;

namespace {

// The lock of a barcode's kept outline, one of a few shared by address, so
// that barcodes prepared on several threads at once do not wait for each
// other.
QMutex &outline_lock_of(const void *barcode)
{
    static std::array<QMutex, 64> locks;
    return locks[(reinterpret_cast<std::uintptr_t>(barcode) / alignof(std::max_align_t)) % locks.size()];
}

// The bar band never shrinks below this height; the text band never reserves less.
constexpr double MIN_BAR_BAND_HEIGHT = 10.0;
constexpr double MIN_TEXT_BAND_HEIGHT = 10.0;
constexpr double TEXT_BAND_SHARE = 0.22;
constexpr double TEXT_HEIGHT_PADDING = 4.0;

constexpr double CODE128_MARGIN_SHARE = 0.03;
constexpr double CODE128_MIN_MARGIN = 2.0;
constexpr double CODE128_MAX_MARGIN = 8.0;

bool is_code128(const QString &kind) { return kind.startsWith(QLatin1String("Code128")); }

// Code 128 modules are narrower relative to the item, so they get more raster pixels.
int oversampling_factor(const QString &kind) { return is_code128(kind) ? 8 : 4; }

// Half to even, as the default floating-point rounding mode does.
int round_even_int(double value) { return static_cast<int>(std::nearbyint(value)); }

// The narrowest bar or space of a drawing: one module of the symbol.
double module_width(const QVector<QRectF> &bars)
{
    QVector<QRectF> sorted = bars;
    std::sort(sorted.begin(), sorted.end(), [](const QRectF &a, const QRectF &b) { return a.x() < b.x(); });
    double module = std::numeric_limits<double>::infinity();
    for (int i = 0; i < sorted.size(); ++i) {
        if (sorted[i].width() > 1e-6)
            module = std::min(module, sorted[i].width());
        if (i > 0) {
            const double gap = sorted[i].x() - (sorted[i - 1].x() + sorted[i - 1].width());
            if (gap > 1e-6)
                module = std::min(module, gap);
        }
    }
    return module;
}

} // namespace

BarcodePainter::BarcodePainter(const QString &kind, const QString &initial_value) : BarcodePainter(kind, initial_value, Unbuilt{})
{
    _render_barcode_pixmap();
}

BarcodePainter::BarcodePainter(const QString &kind, const QString &initial_value, Unbuilt)
    : barcode_kind(kind), value(initial_value), text_font_family(QGuiApplication::font().family()), title(kind)
{
}

void BarcodePainter::_render_barcode_pixmap()
{
    if (data_fields::has_fields(value)) {
        // Filled from each row of data as the label prints: nothing to encode
        // yet, and nothing wrong with it.
        error_message.clear();
        _drawing.reset();
        _drawing_bounds = DrawingBounds();
        return;
    }
    try {
        value = normalize_barcode_value(barcode_kind, value);
        QVector<QRectF> bars = _create_drawing();
        _drawing_bounds = _compute_drawing_bounds(bars);
        _module_width = module_width(bars);
        _drawing = std::move(bars);
        error_message.clear();
    } catch (const NvxError &error) {
        error_message = error.message();
        _drawing.reset();
        _drawing_bounds = DrawingBounds();
        _module_width = 0.0;
    }
}

QStringList BarcodePainter::_value_fields() const { return data_fields::field_names(value); }

QVector<QRectF> BarcodePainter::_create_drawing() const
{
    // Normalises again (a normalised value stays as it is) and applies the kind checks.
    return barcode_symbol::encode_bars(barcode_kind, value);
}

DrawingBounds BarcodePainter::_compute_drawing_bounds(const QVector<QRectF> &bars)
{
    if (bars.isEmpty())
        return DrawingBounds();
    DrawingBounds bounds{bars.first().x(), bars.first().y(), bars.first().x(), bars.first().y()};
    for (const QRectF &bar : bars) {
        bounds.min_x = std::min({bounds.min_x, bar.x(), bar.x() + bar.width()});
        bounds.min_y = std::min({bounds.min_y, bar.y(), bar.y() + bar.height()});
        bounds.max_x = std::max({bounds.max_x, bar.x(), bar.x() + bar.width()});
        bounds.max_y = std::max({bounds.max_y, bar.y(), bar.y() + bar.height()});
    }
    return bounds;
}

QString BarcodePainter::_human_text_value() const
{
    if (!show_text)
        return QString();
    try {
        return normalize_barcode_value(barcode_kind, value);
    } catch (const NvxError &) {
        return barcode_has_checkdigit(barcode_kind) ? barcode_digits(value) : value;
    }
}

QFont BarcodePainter::_human_text_font() const
{
    QFont font(label_fonts::printing_family(text_font_family));
    font.setPointSize(std::max(1, text_font_size));
    font.setBold(text_bold);
    font.setItalic(text_italic);
    font.setUnderline(text_underline);
    return font;
}

namespace {

const QPaintDevice *device_of(const QPainter *painter) { return painter ? painter->device() : nullptr; }

} // namespace

double BarcodePainter::_human_text_height(const QPainter *painter) const { return _human_text_height_on(device_of(painter)); }

double BarcodePainter::_human_text_height_on(const QPaintDevice *device) const
{
    const QFont font = _human_text_font();
    if (device && device->devType() != QInternal::Image && device->devType() != QInternal::Widget
        && device->devType() != QInternal::Pixmap) {
        // A PDF or SVG file counts in units of its own resolution: the text is
        // measured as on the label's images, so that its band is the same.
        const QImage image(1, 1, QImage::Format_Mono);
        return QFontMetrics(font, &image).lineSpacing() + TEXT_HEIGHT_PADDING;
    }
    if (device)
        return QFontMetrics(font, device).lineSpacing() + TEXT_HEIGHT_PADDING;
    return QFontMetricsF(font).lineSpacing() + TEXT_HEIGHT_PADDING;
}

double BarcodePainter::_human_text_reserved_height(const QPainter *painter) const
{
    return _human_text_reserved_height_on(device_of(painter));
}

double BarcodePainter::_human_text_reserved_height_on(const QPaintDevice *device) const
{
    if (!show_text)
        return 0.0;
    const double share = std::max(MIN_TEXT_BAND_HEIGHT, TEXT_BAND_SHARE * _barcode_rect().height());
    return std::min(_human_text_height_on(device), share);
}

QRectF BarcodePainter::_bar_band(const QPainter *painter) const { return _bar_band_on(device_of(painter)); }

QRectF BarcodePainter::_bar_band_on(const QPaintDevice *device) const
{
    QRectF band = _barcode_rect();
    if (show_text) {
        const QRectF rect = _barcode_rect();
        band.setBottom(std::max(rect.top() + MIN_BAR_BAND_HEIGHT, rect.bottom() - _human_text_reserved_height_on(device)));
    }
    return band;
}

QRectF BarcodePainter::_text_band(const QRectF &bar_band) const
{
    const QRectF rect = _barcode_rect();
    return QRectF(rect.left() + 1.0, bar_band.bottom(), rect.width() - 2.0, std::max(0.0, rect.bottom() - bar_band.bottom()));
}

double BarcodePainter::_quiet_margin(double bar_band_width) const
{
    if (!is_code128(barcode_kind))
        return 0.0;
    return std::min(CODE128_MAX_MARGIN, std::max(CODE128_MIN_MARGIN, CODE128_MARGIN_SHARE * bar_band_width));
}

QRectF BarcodePainter::_drawing_box(const QRectF &bar_band) const
{
    const double margin = _quiet_margin(bar_band.width());
    if (bar_band.width() > 2.0 * margin + 2.0)
        return bar_band.adjusted(margin, 0.0, -margin, 0.0);
    return bar_band;
}

BarGrid BarcodePainter::_bar_grid(const QSize &target) const
{
    BarGrid grid;
    if (!_drawing)
        return grid;
    const DrawingBounds &b = _drawing_bounds;
    const double source_width = std::max(1.0, b.max_x - b.min_x);
    const double source_height = std::max(1.0, b.max_y - b.min_y);
    const int factor = oversampling_factor(barcode_kind);
    grid.size = QSize(std::max(target.width() * factor, round_even_int(source_width * factor)),
                      std::max(target.height() * factor, round_even_int(source_height * factor)));
    const double scale_x = grid.size.width() / source_width;
    const double scale_y = grid.size.height() / source_height;

    grid.bars.reserve(_drawing->size());
    for (const QRectF &bar : *_drawing) {
        const int left = round_even_int((bar.x() - b.min_x) * scale_x);
        int right = round_even_int((bar.x() + bar.width() - b.min_x) * scale_x);
        // The generator's y axis points up: its top becomes the grid's top row.
        const int top = round_even_int((b.max_y - (bar.y() + bar.height())) * scale_y);
        int bottom = round_even_int((b.max_y - bar.y()) * scale_y);
        if (right <= left)
            right = left + 1;
        if (bottom <= top)
            bottom = top + 1;
        grid.bars.append(QRect(left, top, right - left, bottom - top));
    }
    return grid;
}

void BarcodePainter::paint(QPainter *painter, EditingAids aids) const
{
    painter->save();
    if (!_paint_barcode(painter, aids == EditingAids::Off)) {
        const QStringList fields = _value_fields();
        if (!fields.isEmpty())
            value_box::paint_fields(painter, _barcode_rect(), fields);
        else
            value_box::paint_error(painter, _barcode_rect(), error_message.isEmpty() ? title : error_message);
    }
    painter->restore();
}

bool BarcodePainter::_paint_barcode(QPainter *painter, bool whole_dots) const
{
    if (!_drawing)
        return false;

    const QRectF rect = _barcode_rect();
    const QRectF bar_band = _bar_band(painter);
    const QRectF box = _drawing_box(bar_band);

    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->fillRect(rect, Qt::white);
    bool drawn = false;
    if (whole_dots && !_drawing->isEmpty()) {
        // On a printer every module takes the same whole number of dots, so
        // equal bars print equally wide; the bars keep the box's height.
        const DrawingBounds &b = _drawing_bounds;
        const double module = _module_width;
        const double source_height = std::max(1.0, b.max_y - b.min_y);
        if (std::isfinite(module) && module > 0.0) {
            const double modules = std::max(1.0, (b.max_x - b.min_x) / module);
            DotGridPainter dots(painter, box, QSizeF(modules, source_height), true, false);
            if (dots.usable()) {
                for (const QRectF &bar : *_drawing) {
                    // Bar edges on whole modules; the generator's y axis points up.
                    const double left = std::round((bar.x() - b.min_x) / module);
                    const double right = std::max(left + 1.0, std::round((bar.x() + bar.width() - b.min_x) / module));
                    dots.fill(left, b.max_y - (bar.y() + bar.height()), right, b.max_y - bar.y());
                }
                drawn = true;
            }
        }
    }
    if (!drawn) {
        // Stretched independently in width and height: the bars fill the box.
        const QSize target(std::max(1, round_even_int(bar_band.width())), std::max(1, round_even_int(bar_band.height())));
        const BarGrid grid = _bar_grid(target);
        CellPainter cells(painter, box, grid.size);
        for (const QRect &bar : grid.bars)
            cells.fill(bar);
    }

    if (show_text)
        _draw_human_text(painter, _text_band(bar_band));
    return true;
}

std::optional<QPainterPath> BarcodePainter::_fitted_human_text(const QRectF &band) const
{
    const QString text = _human_text_value();
    if (text.isEmpty() || band.height() <= 2.0 || band.width() <= 2.0)
        return std::nullopt;

    const QFont font = _human_text_font();
    QPainterPath outline;
    {
        // One barcode may be painted on several threads at once, each
        // painting a part of the image; other barcodes are not held up.
        const QMutexLocker locker(&outline_lock_of(this));
        // Reading the glyph outlines from the font is the dearest part of painting
        // a barcode; they only change with the text and the font.
        if (!_text_outline || _text_outline->text != text || _text_outline->font != font) {
            // The outline holds the glyphs only: "Sublinhado" is the one line
            // filled below, which a font underline in the outline would double.
            QFont glyphs = font;
            glyphs.setUnderline(false);
            QPainterPath path;
            path.addText(QPointF(0.0, QFontMetricsF(glyphs).ascent()), glyphs, text);
            _text_outline = TextOutline{text, font, path};
        }
        outline = _text_outline->outline;
    }
    QRectF box = outline.boundingRect();
    if (box.width() <= 0.0 || box.height() <= 0.0)
        return std::nullopt;

    const double available_width = std::max(1.0, band.width() - 2.0);
    const double available_height = std::max(1.0, band.height() - 2.0);
    // Shrunk to fit the band, never enlarged.
    const double scale = std::min({available_width / box.width(), available_height / box.height(), 1.0});
    if (scale < 1.0) {
        outline = QTransform::fromScale(scale, scale).map(outline);
        box = outline.boundingRect();
    }
    outline.translate(band.center() - box.center());
    return outline;
}

void BarcodePainter::_fill_human_text(QPainter *painter, const QRectF &band, const QPainterPath &outline) const
{
    painter->save();
    // Within whatever already cuts the painting (a face of the label).
    painter->setClipRect(band, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillPath(outline, Qt::black);
    if (text_underline) {
        const double top = band.bottom() - std::max(1.0, 0.12 * band.height());
        painter->fillRect(QRectF(band.left() + 1.0, top, std::max(1.0, band.width() - 2.0), 1.0), Qt::black);
    }
    painter->restore();
}

void BarcodePainter::_draw_human_text(QPainter *painter, const QRectF &band) const
{
    const QPaintDevice *device = painter->device();
    std::optional<barcode_text_cache::Filled> filled;
    // What was filled ahead holds while the text, its font and its place are
    // those it was filled for: the barcode may have changed since.
    if (_prepared_text && device && _prepared_text->device_type == device->devType() && device->devicePixelRatioF() == 1.0
        && _prepared_text->key == _human_text_key(painter->worldTransform(), device, band))
        filled = _prepared_text->filled;
    else
        filled = _filled_human_text(painter->worldTransform(), device, band);
    if (filled) {
        // Filled at this very place on this device: the same clip, then the
        // pixels the fill gave.
        painter->save();
        painter->setClipRect(band, Qt::IntersectClip);
        painter->resetTransform();
        painter->drawImage(filled->origin, filled->pixels);
        painter->restore();
        return;
    }
    if (const std::optional<QPainterPath> outline = _fitted_human_text(band))
        _fill_human_text(painter, band, *outline);
}

QByteArray BarcodePainter::_human_text_key(const QTransform &device_transform, const QPaintDevice *device,
                                           const QRectF &band) const
{
    QByteArray key = _human_text_value().toUtf8();
    key += '\0';
    key += _human_text_font().toString().toUtf8();
    key += '\0';
    key += text_underline ? '1' : '0';
    const double numbers[] = {band.x(),
                              band.y(),
                              band.width(),
                              band.height(),
                              device_transform.m11(),
                              device_transform.m12(),
                              device_transform.m13(),
                              device_transform.m21(),
                              device_transform.m22(),
                              device_transform.m23(),
                              device_transform.m31(),
                              device_transform.m32(),
                              device_transform.m33(),
                              double(device->width()),
                              double(device->height())};
    key.append(reinterpret_cast<const char *>(numbers), sizeof(numbers));
    return key;
}

std::optional<barcode_text_cache::Filled> BarcodePainter::_filled_human_text(const QTransform &device_transform,
                                                                             const QPaintDevice *device, const QRectF &band) const
{
    // Only where the fill shifted by whole pixels is the fill on the page:
    // under a rotation the clip and the underline come out a few pixels apart.
    if (!_drawing || !show_text || !device || device_transform.type() > QTransform::TxScale)
        return std::nullopt;
    // Pixels only for a device of pixels at their own size: a PDF or SVG file
    // keeps the text as an outline.
    const int type = device->devType();
    if ((type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget)
        || device->devicePixelRatioF() != 1.0)
        return std::nullopt;
    const QByteArray key = _human_text_key(device_transform, device, band);
    if (std::optional<barcode_text_cache::Filled> found = barcode_text_cache::find(key))
        return found;
    const std::optional<QPainterPath> outline = _fitted_human_text(band);
    if (!outline)
        return std::nullopt;
    const QRect pixels =
        device_transform.mapRect(band).toAlignedRect().intersected(QRect(0, 0, device->width(), device->height()));
    if (pixels.isEmpty())
        return std::nullopt;
    // Filled as painting would fill it, shifted by whole pixels into an image
    // of the band's own size.
    QImage filled(pixels.size(), QImage::Format_Alpha8);
    if (filled.isNull())
        return std::nullopt;
    filled.fill(Qt::transparent);
    {
        QPainter painter(&filled);
        painter.setTransform(device_transform * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
        _fill_human_text(&painter, band, *outline);
    }
    // An image that has been painted on keeps its paint engine, tens of
    // kilobytes, for as long as it lives: only its pixels are kept.
    const barcode_text_cache::Filled result{pixels.topLeft(), filled.copy()};
    barcode_text_cache::insert(key, result);
    return result;
}

void BarcodePainter::_prepare_human_text(const QTransform &device_transform, const QPaintDevice *device) const
{
    _prepared_text.reset();
    if (!device)
        return;
    const QRectF band = _text_band(_bar_band_on(device));
    if (std::optional<barcode_text_cache::Filled> filled = _filled_human_text(device_transform, device, band))
        _prepared_text = PreparedText{_human_text_key(device_transform, device, band), device->devType(), *std::move(filled)};
}
