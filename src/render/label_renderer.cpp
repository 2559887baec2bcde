#include "render/label_renderer.h"

#include "base/nvx_error.h"
#include "base/parallel.h"
#include "render/print_image.h"
#include "render/row_layout.h"
#include "render/sparse_image.h"
#include "rules/label_check.h"

#include <QPainter>
#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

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

// Below this many shapes that helpers may paint, or rows a band, painting
// bands side by side costs more than it saves.
constexpr std::size_t MIN_SHAPES_FOR_BANDS = 64;
constexpr int MIN_BAND_ROWS = 16;
// Bands painted by helper threads while the calling thread paints the texts.
// With one helper the two threads would mostly wait for each other; beyond a
// few, what each band paints again of the shapes its edges cross (frame
// outlines, text runs) and the painters' shared state outweigh the gain.
constexpr int MIN_BAND_HELPERS = 2;
constexpr int MAX_BAND_HELPERS = 3;

// Room around a shape's bounds for what antialiasing reaches, in pixels.
constexpr double ANTIALIAS_REACH = 2.0;

// The painter's settings for painting a label.
void set_label_hints(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// Another image over the very pixels `bits` of `image`, of its size, format
// and resolution (text is sized by the device's resolution): a painter of
// its own may paint some rows while other painters paint others.
QImage shared_view(uchar *bits, const QImage &image)
{
    QImage view(bits, image.width(), image.height(), image.bytesPerLine(), image.format());
    view.setDotsPerMeterX(image.dotsPerMeterX());
    view.setDotsPerMeterY(image.dotsPerMeterY());
    return view;
}

// What one face is painted from, the same for every band.
struct FaceWork {
    QRectF target;
    QRectF source;
    QTransform view;
    std::vector<const DesignShape *> shown;
    std::vector<QTransform> transforms;
    std::vector<bool> anywhere; // paints_on_any_thread
};

// A painter of the face over `view`'s rows [top, top + rows), as one painter
// of the whole image paints them.
void begin_band(QPainter &painter, const FaceWork &face, int top, int rows, int width)
{
    set_label_hints(painter);
    painter.setClipRect(QRect(0, top, width, rows));
    painter.setClipRect(face.target, Qt::IntersectClip);
    painter.setWorldTransform(face.view, true);
}

void paint_sheet(QPainter &painter, const QRectF &source)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(source);
    painter.restore();
}

// What can be prepared ahead for the place where each shown shape lands is
// prepared on all cores; what was not is painted as usual. What is prepared
// is pixels: a vector device (a PDF or SVG file) gets the shapes' own
// drawing. Returns the shapes prepared, to be released after painting.
std::vector<qsizetype> prepare_on_all_cores(const std::vector<const DesignShape *> &shown,
                                            const std::vector<QTransform> &transforms, const QPaintDevice *device)
{
    std::vector<qsizetype> prepared;
    if (!device || device->devType() != QInternal::Image)
        return prepared;
    for (std::size_t i = 0; i < shown.size(); ++i)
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
    return prepared;
}

void release_prepared(const std::vector<const DesignShape *> &shown, const std::vector<qsizetype> &prepared)
{
    for (const qsizetype i : prepared)
        shown[std::size_t(i)]->release_output();
}

void paint_shape(QPainter &painter, const FaceWork &face, std::size_t i)
{
    painter.save();
    painter.setWorldTransform(face.transforms[i]);
    face.shown[i]->paint(&painter, EditingAids::Off);
    painter.restore();
}

// One band of a face. A helper thread paints it in stacking order, but for
// the shapes that only the calling thread may paint (the texts): at each of
// those it stops and lets the calling thread paint it with a painter of its
// own over the same rows, then goes on. `done` counts the band's shapes
// painted so far (-1 before the sheet), in the order of `shapes`.
struct Band {
    int top = 0;
    int rows = 0;
    std::vector<std::size_t> shapes; // indices into FaceWork::shown
    std::atomic<int> done{-1};
    std::exception_ptr error;
};

constexpr int BAND_FAILED = INT_MAX;

// Waits until the other side has counted `count` shapes of `band`; false
// when the band failed.
bool wait_for(const Band &band, int count)
{
    for (int spins = 0;; ++spins) {
        const int done = band.done.load(std::memory_order_acquire);
        if (done == BAND_FAILED)
            return false;
        if (done >= count)
            return true;
        if (spins > 64)
            std::this_thread::yield();
    }
}

// The helpers of one face, and their end.
struct BandHelpers {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;

    void end_one()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        --running;
        ended.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, [this] { return running == 0; });
    }
};

class BandHelper : public QRunnable {
public:
    BandHelper(const FaceWork &face, Band &band, uchar *bits, const QImage &image, BandHelpers &helpers)
        : _face(face), _band(band), _bits(bits), _image(image), _helpers(helpers)
    {
        setAutoDelete(false);
    }

    // Called before the helper is handed to the pool: what the calling
    // thread set up is ordered before the helper's run through the standard
    // library's atomics, so that a thread checker sees the order too.
    void hand_over() { _handed_over.store(true, std::memory_order_release); }

    void run() override
    {
        (void)_handed_over.load(std::memory_order_acquire);
        try {
            QImage device = shared_view(_bits, _image);
            QPainter painter(&device);
            begin_band(painter, _face, _band.top, _band.rows, _image.width());
            paint_sheet(painter, _face.source);
            _band.done.store(0, std::memory_order_release);
            for (std::size_t k = 0; k < _band.shapes.size(); ++k) {
                const std::size_t i = _band.shapes[k];
                if (_face.anywhere[i]) {
                    paint_shape(painter, _face, i);
                    _band.done.store(int(k) + 1, std::memory_order_release);
                } else if (!wait_for(_band, int(k) + 1)) {
                    break;
                }
            }
        } catch (...) {
            _band.error = std::current_exception();
            _band.done.store(BAND_FAILED, std::memory_order_release);
        }
        _helpers.end_one();
    }

private:
    const FaceWork &_face;
    Band &_band;
    uchar *_bits;
    const QImage &_image;
    BandHelpers &_helpers;
    std::atomic<bool> _handed_over{false};
};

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
    if (sheet)
        paint_sheet(painter, source);

    // A band of the image leaves out what lies wholly outside it, with room
    // for what antialiasing reaches.
    if (!visible.isNull()) {
        const QRectF pixels = QRectF(visible).adjusted(-ANTIALIAS_REACH, -ANTIALIAS_REACH, ANTIALIAS_REACH, ANTIALIAS_REACH);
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

    const std::vector<qsizetype> prepared = prepare_on_all_cores(shown, transforms, painter.device());

    for (std::size_t i = 0; i < shown.size(); ++i) {
        painter.save();
        painter.setWorldTransform(transforms[i]);
        shown[i]->paint(&painter, EditingAids::Off);
        painter.restore();
    }
    release_prepared(shown, prepared);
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

void LabelRenderer::render_faces(QImage &image) const
{
    if (!_render_faces_in_bands(image))
        render_faces(image, _stacking, true, QRect());
}

bool LabelRenderer::_render_faces_in_bands(QImage &image) const
{
    // Each band is the whole image cut by a clip, painted on an image of its
    // own over the same pixels: every painter sees the device and the
    // coordinates that one painter of the whole image sees, and band edges
    // keep off what a clip would cut differently (see _band_tops). Within a
    // band the shapes are painted in stacking order, the texts by the
    // calling thread (see Band), so every pixel gets what one painter of the
    // whole image gives it, whatever the number of threads.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int helpers = std::min(pool->maxThreadCount() - 1, MAX_BAND_HELPERS);
    const QImage::Format format = image.format();
    // Where the texts are most of the shapes, the helpers would only wait.
    const auto anywhere = std::size_t(std::count_if(_stacking.begin(), _stacking.end(),
                                                    [](const DesignShape *shape) { return shape->paints_on_any_thread(); }));
    if (helpers < MIN_BAND_HELPERS || anywhere < MIN_SHAPES_FOR_BANDS || 2 * anywhere < _stacking.size()
        || image.height() < 2 * MIN_BAND_ROWS || image.devicePixelRatio() != 1.0
        || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied))
        return false;
    const int rows = std::max(MIN_BAND_ROWS, (image.height() + helpers - 1) / helpers);
    std::vector<int> tops = _band_tops(image.size(), image.width(), image.height(), rows);
    if (tops.size() < 2)
        return false;
    tops.push_back(image.height());
    uchar *const bits = image.bits();

    for (const auto &[target, source] : _face_targets(image.size())) {
        if (source.width() <= 0.0 || source.height() <= 0.0)
            continue;
        FaceWork face{target, source, _to_target(target, source), {}, {}, {}};
        std::vector<QRectF> reaches;
        for (const DesignShape *shape : _stacking) {
            const QRectF bounds = sheet_bounds(*shape);
            if (!source.intersects(bounds))
                continue;
            QTransform transform = shape->scene_transform();
            transform *= face.view;
            face.shown.push_back(shape);
            face.transforms.push_back(transform);
            face.anywhere.push_back(shape->paints_on_any_thread());
            reaches.push_back(
                face.view.mapRect(bounds).adjusted(-ANTIALIAS_REACH, -ANTIALIAS_REACH, ANTIALIAS_REACH, ANTIALIAS_REACH));
        }

        std::vector<Band> bands(tops.size() - 1);
        for (std::size_t b = 0; b < bands.size(); ++b) {
            bands[b].top = tops[b];
            bands[b].rows = tops[b + 1] - tops[b];
            for (std::size_t i = 0; i < face.shown.size(); ++i)
                if (reaches[i].bottom() >= bands[b].top && reaches[i].top() <= bands[b].top + bands[b].rows)
                    bands[b].shapes.push_back(i);
        }

        const std::vector<qsizetype> prepared = prepare_on_all_cores(face.shown, face.transforms, &image);

        // A band whose helper cannot have a thread of the pool now is painted
        // whole by the calling thread once the helpers' texts are painted: a
        // helper never waits for a band that has not started.
        BandHelpers running;
        std::vector<std::unique_ptr<BandHelper>> started;
        std::vector<bool> helped(bands.size(), false);
        for (std::size_t b = 0; b < bands.size() && int(started.size()) < helpers; ++b) {
            auto helper = std::make_unique<BandHelper>(face, bands[b], bits, image, running);
            {
                const std::lock_guard<std::mutex> lock(running.mutex);
                ++running.running;
            }
            helper->hand_over();
            if (pool->tryStart(helper.get())) {
                helped[b] = true;
                started.push_back(std::move(helper));
            } else {
                running.end_one();
            }
        }

        std::exception_ptr error;
        {
            // The calling thread's painters of the helpers' bands, begun at their first text.
            std::vector<std::unique_ptr<QImage>> devices(bands.size());
            std::vector<std::unique_ptr<QPainter>> painters(bands.size());
            std::vector<std::size_t> next(bands.size(), 0); // the next of each band's shapes to look at
            for (std::size_t i = 0; i < face.shown.size(); ++i) {
                if (face.anywhere[i])
                    continue;
                for (std::size_t b = 0; b < bands.size(); ++b) {
                    if (!helped[b])
                        continue;
                    Band &band = bands[b];
                    while (next[b] < band.shapes.size() && band.shapes[next[b]] < i)
                        ++next[b];
                    if (next[b] == band.shapes.size() || band.shapes[next[b]] != i)
                        continue;
                    const int k = int(next[b]);
                    if (!wait_for(band, k))
                        continue;
                    try {
                        if (!painters[b]) {
                            devices[b] = std::make_unique<QImage>(shared_view(bits, image));
                            painters[b] = std::make_unique<QPainter>(devices[b].get());
                            begin_band(*painters[b], face, band.top, band.rows, image.width());
                        }
                        paint_shape(*painters[b], face, i);
                    } catch (...) {
                        if (!error)
                            error = std::current_exception();
                    }
                    band.done.store(k + 1, std::memory_order_release);
                }
            }
            for (std::size_t b = 0; b < bands.size(); ++b) {
                if (helped[b] || error)
                    continue;
                try {
                    QImage device = shared_view(bits, image);
                    QPainter painter(&device);
                    begin_band(painter, face, bands[b].top, bands[b].rows, image.width());
                    paint_sheet(painter, source);
                    for (const std::size_t i : bands[b].shapes)
                        paint_shape(painter, face, i);
                } catch (...) {
                    error = std::current_exception();
                }
            }
            running.wait();
            painters.clear();
            devices.clear();
        }
        release_prepared(face.shown, prepared);
        for (const Band &band : bands)
            if (!error && band.error)
                error = band.error;
        if (error)
            std::rethrow_exception(error);
    }
    return true;
}

void LabelRenderer::render_faces(QImage &image, const std::vector<const DesignShape *> &shapes, bool sheet,
                                 const QRect &clip) const
{
    _render_faces(image, shapes, sheet, clip, false);
}

void LabelRenderer::_render_faces(QImage &image, const std::vector<const DesignShape *> &shapes, bool sheet, const QRect &clip,
                                  bool only_in_clip) const
{
    QPainter painter(&image);
    set_label_hints(painter);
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
