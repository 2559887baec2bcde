#include "render/label_renderer.h"

#include "base/nvx_error.h"
#include "base/parallel.h"
#include "render/print_image.h"
#include "render/row_layout.h"
#include "render/sparse_image.h"
#include "rules/label_check.h"

#include <QPainter>

#include <algorithm>

namespace {

// The rectangle a shape may paint over on the sheet. A rectangle without
// width or height still meets what it touches.
QRectF sheet_bounds(const DesignShape &shape)
{
    QRectF bounds = shape.bounding_rect();
    if (bounds.width() == 0)
        bounds.adjust(-0.00001, 0, 0.00001, 0);
    if (bounds.height() == 0)
        bounds.adjust(0, -0.00001, 0, 0.00001);
    const QTransform transform = shape.scene_transform();
    if (transform.type() <= QTransform::TxTranslate)
        return bounds.translated(transform.dx(), transform.dy());
    return transform.mapRect(bounds);
}

// Whether a band edge may pass through `shape` and leave every dot as the
// whole image has it. A band is the whole image cut by a clip, and what a
// shape paints from rectangles, glyphs and vertical or horizontal lines
// lands on the same dots whatever the clip. The toolkit steps a slanted edge
// from where it enters the clip, though, and samples a smoothly scaled
// picture (the care symbols) from where the clip lets it start, a dot or a
// grey level apart.
bool may_be_cut(const DesignShape &shape)
{
    if (shape.kind() == Kind::LaundrySymbols)
        return false;
    const QTransform turn = shape.scene_transform();
    return (turn.m12() == 0.0 && turn.m21() == 0.0) || (turn.m11() == 0.0 && turn.m22() == 0.0);
}

// Rows that a band edge keeps clear of around a shape, beyond its pixels.
constexpr int CUT_CLEARANCE_ROWS = 2;

} // namespace

LabelRenderer::LabelRenderer(const LabelConfig &config, std::vector<std::unique_ptr<DesignShape>> shapes)
    : _config(config), _shapes(std::move(shapes))
{
    // The first item of a document is the topmost: the bottom one is painted first.
    for (auto it = _shapes.rbegin(); it != _shapes.rend(); ++it)
        if (*it)
            _stacking.push_back(it->get());
    std::stable_sort(_stacking.begin(), _stacking.end(), [](const DesignShape *a, const DesignShape *b) { return a->z < b->z; });
}

LabelRenderer::LabelRenderer(const Document &document) : LabelRenderer(document.config, design_shapes::shapes_of(document.items))
{
}

Document LabelRenderer::document() const
{
    Document document;
    document.config = _config;
    // Topmost first, as the canvas lists its items: frames, beneath
    // everything, come last.
    for (auto it = _stacking.rbegin(); it != _stacking.rend(); ++it)
        document.items.push_back((*it)->record());
    return document;
}

void LabelRenderer::render_area(QPainter &painter, const QRectF &target, const QRectF &source, bool white_background) const
{
    _render_area(painter, target, source, _stacking, white_background);
}

QTransform LabelRenderer::_to_target(const QRectF &target, const QRectF &source)
{
    return QTransform()
        .translate(target.left(), target.top())
        .scale(target.width() / source.width(), target.height() / source.height())
        .translate(-source.left(), -source.top());
}

void LabelRenderer::_render_area(QPainter &painter, const QRectF &target, const QRectF &source,
                                 const std::vector<const DesignShape *> &shapes, bool sheet, const QRect &visible) const
{
    if (source.width() <= 0.0 || source.height() <= 0.0)
        return;
    std::vector<const DesignShape *> shown;
    for (const DesignShape *shape : shapes)
        if (source.intersects(sheet_bounds(*shape)))
            shown.push_back(shape);

    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setWorldTransform(_to_target(target, source), true);
    const QTransform view = painter.worldTransform();

    // The label itself is white beneath its items.
    if (sheet) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRect(source);
        painter.restore();
    }

    // A band of the image leaves out what lies wholly outside it, with room
    // for what antialiasing reaches.
    if (!visible.isNull()) {
        const QRectF pixels = QRectF(visible).adjusted(-2, -2, 2, 2);
        shown.erase(
            std::remove_if(shown.begin(), shown.end(),
                           [&](const DesignShape *shape) { return !view.mapRect(sheet_bounds(*shape)).intersects(pixels); }),
            shown.end());
    }

    std::vector<QTransform> transforms;
    transforms.reserve(shown.size());
    for (const DesignShape *shape : shown) {
        QTransform transform = shape->scene_transform();
        transform *= view;
        transforms.push_back(transform);
    }

    // What can be prepared ahead for the place where each shape lands is
    // prepared on all cores; what was not is painted as usual. What is
    // prepared is pixels: a vector device (a PDF or SVG file) gets the
    // shapes' own drawing.
    const QPaintDevice *device = painter.device();
    const bool raster = device && device->devType() == QInternal::Image;
    std::vector<qsizetype> prepared;
    for (std::size_t i = 0; i < shown.size() && raster; ++i)
        if (shown[i]->prepares_output())
            prepared.push_back(qsizetype(i));
    constexpr qsizetype MIN_SHAPES_PER_THREAD = 4;
    parallel::for_each_index(qsizetype(prepared.size()), MIN_SHAPES_PER_THREAD, [&](qsizetype k) {
        const DesignShape *shape = shown[std::size_t(prepared[std::size_t(k)])];
        try {
            shape->prepare_output(transforms[std::size_t(prepared[std::size_t(k)])], device);
        } catch (...) {
            shape->release_output();
        }
    });

    for (std::size_t i = 0; i < shown.size(); ++i) {
        painter.save();
        painter.setWorldTransform(transforms[i]);
        shown[i]->paint(&painter, EditingAids::Off);
        painter.restore();
    }
    for (const qsizetype i : prepared)
        shown[std::size_t(i)]->release_output();
    painter.restore();
}

QList<QPair<QRectF, QRectF>> LabelRenderer::_face_targets(const QSize &image) const
{
    const double w = image.width();
    const double h = image.height();
    const QList<QRectF> faces = label_check::face_rects(_config);
    if (_config.duplex_mode && faces.size() > 1) {
        const double half = h / 2;
        return {{QRectF(0, 0, w, half), faces[0]}, {QRectF(0, half, w, h - half), faces[1]}};
    }
    return {{QRectF(0, 0, w, h), faces[0]}};
}

void LabelRenderer::render_faces(QImage &image) const { render_faces(image, _stacking, true, QRect()); }

void LabelRenderer::render_faces(QImage &image, const std::vector<const DesignShape *> &shapes, bool sheet,
                                 const QRect &clip) const
{
    _render_faces(image, shapes, sheet, clip, false);
}

void LabelRenderer::_render_faces(QImage &image, const std::vector<const DesignShape *> &shapes, bool sheet, const QRect &clip,
                                  bool only_in_clip) const
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!clip.isNull())
        painter.setClipRect(clip);
    for (const auto &[target, source] : _face_targets(image.size()))
        _render_area(painter, target, source, shapes, sheet, only_in_clip ? clip : QRect());
}

QRect LabelRenderer::shape_pixels(const DesignShape &shape, const QSize &label_size) const
{
    QRect pixels;
    const QRectF bounds = sheet_bounds(shape);
    for (const auto &[target, source] : _face_targets(label_size)) {
        if (source.width() <= 0.0 || source.height() <= 0.0 || !source.intersects(bounds))
            continue;
        // A pixel of room on every side for what antialiasing reaches.
        pixels |=
            _to_target(target, source).mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1).intersected(target.toAlignedRect());
    }
    return pixels;
}

QImage LabelRenderer::label_image(int dpi) const { return label_image(dpi, _stacking); }

QImage LabelRenderer::label_image(int dpi, const std::vector<const DesignShape *> &shapes) const
{
    QImage image = white_print_image(mm_to_dots(_config.width_mm, dpi), mm_to_dots(_config.height_mm, dpi));
    render_faces(image, shapes, true, QRect());
    return image;
}

QImage LabelRenderer::row_image(int dpi) const { return row_image(dpi, _stacking); }

QImage LabelRenderer::row_image(int dpi, const std::vector<const DesignShape *> &shapes) const
{
    const row_layout::RowDots layout = row_layout::row_dots(_config, dpi);
    // Both images are checked before either is allocated.
    ensure_print_image_fits(layout.row_width, layout.row_height);
    ensure_print_image_fits(layout.label_width, layout.row_height);
    // One label that fills its row exactly is rendered straight into it:
    // drawing it into a white row of its own size would copy it unchanged.
    if (layout.column_x == QList<int>{0} && layout.label_width == layout.row_width
        && layout.row_height == mm_to_dots(_config.height_mm, dpi) && layout.label_width == mm_to_dots(_config.width_mm, dpi)) {
        QImage row = white_print_image(layout.row_width, layout.row_height);
        render_faces(row, shapes, true, QRect());
        return row;
    }
    return row_of(label_image(dpi, shapes), dpi);
}

std::vector<int> LabelRenderer::_band_tops(const QSize &label_size, int widest, int height, int rows) const
{
    // The rows that each shape which may not be cut paints on, [first, end),
    // joined where they meet: an edge may not fall strictly inside one.
    std::vector<std::pair<int, int>> kept;
    for (const DesignShape *shape : _stacking) {
        if (may_be_cut(*shape))
            continue;
        const QRect pixels = shape_pixels(*shape, label_size);
        if (!pixels.isEmpty())
            kept.push_back({pixels.top() - CUT_CLEARANCE_ROWS, pixels.bottom() + 1 + CUT_CLEARANCE_ROWS});
    }
    std::sort(kept.begin(), kept.end());
    std::vector<std::pair<int, int>> joined;
    for (const auto &span : kept) {
        if (!joined.empty() && span.first < joined.back().second)
            joined.back().second = std::max(joined.back().second, span.second);
        else
            joined.push_back(span);
    }

    // A row that could be painted as one image keeps every dot of that image:
    // a band may grow to all of it. A larger row, which prints only band by
    // band, keeps each band within a quarter of the largest image and cuts
    // through what it must.
    const qint64 most_rows = qint64(widest) * height <= MAX_PRINT_IMAGE_DOTS
                                 ? qint64(height)
                                 : std::max<qint64>(rows, MAX_PRINT_IMAGE_DOTS / 4 / std::max(1, widest));
    std::vector<int> tops{0};
    auto span = joined.cbegin();
    for (int top = 0; height - top > rows;) {
        int cut = top + rows;
        while (span != joined.cend() && span->second <= cut)
            ++span;
        if (span != joined.cend() && span->first < cut) {
            // Before the shapes that the edge would cross, or else after
            // them while the band stays within what one image may hold.
            const int after = std::min(span->second, height);
            if (span->first > top)
                cut = span->first;
            else if (after - qint64(top) <= most_rows)
                cut = after;
        }
        if (cut >= height)
            break;
        tops.push_back(cut);
        top = cut;
    }
    return tops;
}

void LabelRenderer::render_row_bands(int dpi, int band_rows, const std::function<void(const QImage &, int)> &take) const
{
    const row_layout::RowDots layout = row_layout::row_dots(_config, dpi);
    const QSize label_size(mm_to_dots(_config.width_mm, dpi), mm_to_dots(_config.height_mm, dpi));
    ensure_print_bitmap_fits(layout.row_width, layout.row_height);
    ensure_print_bitmap_fits(label_size.width(), label_size.height());
    const int widest = std::max(layout.row_width, label_size.width());
    std::vector<int> tops = _band_tops(label_size, widest, layout.row_height, std::max(1, band_rows));
    tops.push_back(layout.row_height);
    // As row_image: one label that fills its row is painted straight into
    // the row, otherwise each band of the label is set into its columns as
    // row_of sets the whole label. The label is painted on an image of its
    // whole size, each band cut out by a clip: every painter sees the device
    // and the coordinates it sees in the whole image.
    const bool straight = layout.column_x == QList<int>{0} && layout.label_width == layout.row_width
                          && layout.row_height == label_size.height() && layout.label_width == label_size.width();
    SparseImage label(label_size.width(), label_size.height());
    for (std::size_t i = 0; i + 1 < tops.size(); ++i) {
        const int top = tops[i];
        const int height = tops[i + 1] - top;
        ensure_print_image_fits(widest, height);
        const int label_rows = std::clamp(label_size.height() - top, 0, height);
        if (label_rows > 0) {
            label.begin_band(top, label_rows);
            _render_faces(label.image(), _stacking, true, QRect(0, top, label_size.width(), label_rows), true);
        }
        if (straight) {
            take(label.band(top, height), top);
        } else {
            QImage band = white_print_image(layout.row_width, height);
            if (label_rows > 0) {
                QPainter painter(&band);
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setRenderHint(QPainter::TextAntialiasing, false);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                const QImage rows = label.band(top, label_rows);
                for (const int x : layout.column_x)
                    painter.drawImage(QPoint(x, 0), rows);
            }
            take(band, top);
        }
        if (label_rows > 0)
            label.end_band(top, label_rows);
    }
}

QImage LabelRenderer::row_of(const QImage &label, int dpi) const
{
    const row_layout::RowDots layout = row_layout::row_dots(_config, dpi);
    QImage row = white_print_image(layout.row_width, layout.row_height);

    QPainter painter(&row);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const int x : layout.column_x)
        painter.drawImage(QPoint(x, 0), label);
    painter.end();
    return row;
}
