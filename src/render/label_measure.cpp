#include "render/label_measure.h"

#include "base/nvx_error.h"
#include "base/units.h"
#include "model/data_fields.h"
#include "render/barcode_shape.h"
#include "render/barcode_symbol.h"
#include "render/frame_painter.h"
#include "render/frame_shape.h"
#include "render/image_shape.h"
#include "render/laundry_symbol_files.h"
#include "render/laundry_symbols_shape.h"
#include "render/picture_files.h"
#include "render/print_image.h"
#include "render/qr_code_shape.h"
#include "render/row_layout.h"
#include "render/text_ink.h"
#include "render/text_shape.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace label_check;

namespace label_measure {

namespace {

// Printer dots per scene unit across the label at `dpi`, as the rasteriser
// stretches the face into the image.
double dots_per_unit(const LabelConfig &config, int dpi)
{
    const double width_units = config.width_mm * MM_TO_PX;
    if (dpi <= 0 || !(width_units > 0))
        return 0.0;
    return mm_to_dots(config.width_mm, dpi) / width_units;
}

// How much the item's transformation scales lengths (rotation aside).
double item_scale(const DesignShape *item)
{
    const QTransform t = item->scene_transform();
    return std::sqrt(std::abs(t.determinant()));
}

// The module size in dots as it prints: an unrotated barcode or QR code is
// drawn with a whole number of dots per module (the largest that fits);
// a rotated one is stretched over its box.
double printed_module_dots(const DesignShape *item, double module_dots)
{
    const QTransform t = item->scene_transform();
    if (t.type() <= QTransform::TxScale && t.m11() > 0.0 && t.m22() > 0.0)
        return std::max(1.0, std::floor(module_dots + 1e-9));
    return module_dots;
}

double dark_share(const QImage &image, int threshold)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 dark = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            dark += line[x] < threshold ? 1 : 0;
    }
    const qint64 area = qint64(grey.width()) * grey.height();
    return area > 0 ? double(dark) / double(area) : 0.0;
}

QImage drawn_on_white(const QImage &picture, QSize size, bool smooth)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawImage(QRect(QPoint(0, 0), size), picture);
    painter.end();
    return canvas;
}

void measure_text(const TextShape *text, ItemMeasurement &m)
{
    const QFont font = text->font();
    // The outline of a capital H: the letter height that prints.
    QPainterPath outline;
    outline.addText(0, 0, font, QStringLiteral("H"));
    const double cap_units = outline.boundingRect().height();
    m.cap_height_mm = cap_units * item_scale(text) / MM_TO_PX;
    m.missing_glyphs = text_ink::missing_glyphs(text->fields().text, font);
}

// Whether the ink of one line runs into the next, counted on the dots of the
// printer; the driver's resolution is not known, and 203 dpi, the coarsest,
// stands for it.
void measure_line_contact(const TextShape *text, const LabelConfig &config, int dpi, ItemMeasurement &m)
{
    const QList<text_ink::LineInk> lines = text_ink::line_ink(text->document());
    if (lines.size() < 2)
        return;
    const QTransform to_item = text->scene_transform();
    const std::optional<QTransform> to_dots = sheet_to_label_dots(config, text->scene_content_rect(), dpi > 0 ? dpi : 203);
    if (!to_dots)
        return;
    m.touching_lines = text_ink::touching_lines(lines, to_item * *to_dots);
}

// A picture that cannot be read prints nothing where the operator expects it.
bool picture_unreadable(const ImageShape *image)
{
    const QString &path = image->fields().path;
    return !path.isEmpty() && picture_files::load_picture(path).isNull();
}

bool is_retail_kind(const QString &kind) { return gs1_nominal_bar_height_mm(kind).has_value(); }

void measure_barcode(const BarcodeShape *barcode, double dpu, int dpi, ItemMeasurement &m)
{
    // A value with fields is known only row by row: nothing to measure yet.
    if (!barcode->_value_fields().isEmpty())
        return;
    if (!barcode->_drawing) {
        m.barcode_error = barcode->error_message.isEmpty() ? barcode->title : barcode->error_message;
        return;
    }
    m.barcode_error = QString();
    const DrawingBounds &bounds = barcode->_drawing_bounds;
    const double modules = bounds.max_x - bounds.min_x;
    const QRectF box = barcode->_drawing_box(barcode->_bar_band());
    if (dpu > 0 && modules > 0)
        m.barcode_module_dots = printed_module_dots(barcode, box.width() / modules * dpu * item_scale(barcode));
    if (is_retail_kind(barcode->barcode_kind) && modules > 0 && !barcode->_drawing->isEmpty()) {
        // The bars span the box's height; a retail symbol's shortest bars are
        // its ordinary ones, the guard bars may reach further down.
        double shortest = bounds.max_y - bounds.min_y;
        for (const QRectF &bar : *barcode->_drawing)
            shortest = std::min(shortest, bar.height());
        const double source_height = std::max(1e-9, bounds.max_y - bounds.min_y);
        const double scale = item_scale(barcode) / MM_TO_PX;
        m.barcode_bar_height_mm = box.height() * shortest / source_height * scale;
        m.barcode_module_mm = m.barcode_module_dots ? *m.barcode_module_dots * 25.4 / dpi : box.width() / modules * scale;
    }
}

// The bars as they print: along the middle of the bars in the label's dots,
// one dark run per bar, equal bars within a dot of each other.
void measure_printed_bars(const BarcodeShape *barcode, const LabelConfig &config, const QImage &label_grey, int dpi,
                          ItemMeasurement &m)
{
    if (!barcode->_drawing || barcode->_drawing->isEmpty() || label_grey.isNull())
        return;
    // Only an item that is not turned: its bars then run across the rows of dots.
    if (barcode->scene_transform().type() > QTransform::TxTranslate)
        return;
    const QRectF box = barcode->_drawing_box(barcode->_bar_band());
    const QRectF box_scene = barcode->scene_transform().mapRect(box);
    const std::optional<QTransform> to_dots = sheet_to_label_dots(config, box_scene, dpi);
    if (!to_dots)
        return;
    const QRectF box_dots = to_dots->mapRect(box_scene);
    if (box_dots.left() < 0 || box_dots.right() > label_grey.width() || box_dots.top() < 0
        || box_dots.bottom() > label_grey.height())
        return; // cut by the label's edge: the placement rule speaks for it

    // The bars across, merged where zint's rectangles touch, in modules.
    QVector<QRectF> bars = *barcode->_drawing;
    std::sort(bars.begin(), bars.end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
    QList<QPair<double, double>> spans;
    for (const QRectF &bar : bars) {
        if (!spans.isEmpty() && bar.left() <= spans.last().second + 1e-6)
            spans.last().second = std::max(spans.last().second, bar.right());
        else
            spans << qMakePair(bar.left(), bar.right());
    }
    const int y = int(std::floor(box_dots.center().y()));
    const QList<int> runs = dark_runs(label_grey, y, int(std::floor(box_dots.left())) - 1, int(std::ceil(box_dots.right())) + 1);
    if (runs.size() != spans.size()) {
        m.barcode_bars_lost = true;
        return;
    }
    QMap<int, QPair<int, int>> widths; // modules → (narrowest, widest) run
    for (int i = 0; i < spans.size(); ++i) {
        const int modules = std::max(1, int(std::lround((spans[i].second - spans[i].first) / barcode_symbol::MODULE_WIDTH)));
        auto it = widths.find(modules);
        if (it == widths.end())
            widths.insert(modules, qMakePair(runs[i], runs[i]));
        else
            *it = qMakePair(std::min(it->first, runs[i]), std::max(it->second, runs[i]));
    }
    int spread = 0;
    for (const auto &pair : widths)
        spread = std::max(spread, pair.second - pair.first);
    m.barcode_bar_spread_dots = spread;
}

void measure_qr(const QRCodeShape *qr, double dpu, ItemMeasurement &m)
{
    // The symbol's size follows the value of each row when it holds fields.
    if (dpu <= 0 || data_fields::has_fields(qr->fields().value))
        return;
    try {
        const int modules = QRCodeFields::encode(qr->fields().value).size();
        const int across = modules + 2 * QRCodeFields::QUIET_ZONE_MODULES;
        if (across > 0)
            m.qr_module_dots = printed_module_dots(qr, qr->fields().rect.width() / across * dpu * item_scale(qr));
    } catch (const NvxError &) {
        // A value too long for any symbol never reaches a scene.
    }
}

// Ratios already measured, by file, size and modification time: the check
// runs again after every change while its window is open.
double cached_symbol_ratio(const QString &path, const QImage &picture, QSize box_dots)
{
    static QHash<QString, double> cache;
    const QFileInfo info(path);
    const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                            .arg(info.absoluteFilePath())
                            .arg(box_dots.width())
                            .arg(box_dots.height())
                            .arg(info.size())
                            .arg(info.lastModified().toMSecsSinceEpoch());
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    // The drawing itself, finely: eight times the printed size.
    const QImage reference = load_symbol_pixmap(path, 8 * std::max(box_dots.width(), box_dots.height()));
    const double ratio = symbol_print_ratio(picture, reference.isNull() ? picture : reference, box_dots);
    if (cache.size() > 4096)
        cache.clear();
    cache.insert(key, ratio);
    return ratio;
}

void measure_symbols(const LaundrySymbolsShape *shape, double dpu, ItemMeasurement &m)
{
    const LaundrySymbolsFields &group = shape->fields();
    QList<QImage> pictures;
    for (int i = 0; i < group.symbol_paths.size(); ++i) {
        const QImage picture = load_symbol_pixmap(group.symbol_paths[i], LaundrySymbolsFields::PIXMAP_SIZE_HINT);
        if (picture.isNull())
            m.missing_symbols << i;
        pictures << picture;
    }
    if (dpu <= 0)
        return;
    const double scale = dpu * item_scale(shape);
    for (const auto &[index, box] : group.layout_geometry()) {
        if (index < 0 || index >= pictures.size() || pictures[index].isNull())
            continue;
        const double w = box.width() * scale;
        const double h = box.height() * scale;
        // A symbol this large keeps every stroke; its pictures are not worth allocating.
        if (!(w > 0 && h > 0) || std::max(w, h) > SYMBOL_CHECK_MAX_DOTS)
            continue;
        const QSize box_dots(std::max(1, int(std::lround(w))), std::max(1, int(std::lround(h))));
        const double ratio = cached_symbol_ratio(group.symbol_paths[index], pictures[index], box_dots);
        if (ratio < SYMBOL_VANISH_RATIO)
            m.vanishing_symbols << index;
        else if (ratio > SYMBOL_MERGE_RATIO)
            m.merging_symbols << index;
    }
}

} // namespace

double symbol_print_ratio(const QImage &picture, const QImage &reference, QSize box_dots)
{
    const QSize fine = box_dots * 8;
    const double drawn = dark_share(drawn_on_white(reference, fine, true), 128);
    if (!(drawn > 0))
        return 1.0;
    const double printed = dark_share(drawn_on_white(picture, box_dots, true), GFA_THRESHOLD);
    return printed / drawn;
}

std::optional<QTransform> sheet_to_label_dots(const LabelConfig &config, const QRectF &sheet_rect, int dpi)
{
    const QList<QRectF> faces = face_rects(config);
    const int w = mm_to_dots(config.width_mm, dpi);
    const int h = mm_to_dots(config.height_mm, dpi);
    int best = -1;
    double best_area = 0;
    for (int i = 0; i < faces.size(); ++i) {
        const QRectF overlap = faces[i].intersected(sheet_rect);
        const double area = overlap.width() * overlap.height();
        if (area > best_area) {
            best_area = area;
            best = i;
        }
    }
    if (best < 0)
        return std::nullopt;
    const QRectF face = faces[best];
    if (!(face.width() > 0 && face.height() > 0))
        return std::nullopt;
    const bool back = config.duplex_mode && best == 1;
    const double top = back ? h / 2.0 : 0.0;
    const double height = config.duplex_mode ? (back ? h - h / 2.0 : h / 2.0) : double(h);
    QTransform t;
    t.translate(0, top);
    t.scale(w / face.width(), height / face.height());
    t.translate(-face.left(), -face.top());
    return t;
}

QList<QRectF> sheet_rect_in_row(const LabelConfig &config, const QRectF &sheet_rect, int dpi)
{
    const std::optional<QTransform> to_dots = sheet_to_label_dots(config, sheet_rect, dpi);
    if (!to_dots)
        return {};
    const int w = mm_to_dots(config.width_mm, dpi);
    const int h = mm_to_dots(config.height_mm, dpi);
    const QRectF in_label = to_dots->mapRect(sheet_rect);
    const QRectF label_area = in_label.intersected(QRectF(0, 0, w, h));
    const row_layout::RowDots layout = row_layout::row_dots(config, dpi);
    const QRectF row(0, 0, layout.row_width, h);
    QList<QRectF> placed;
    for (const int x : layout.column_x) {
        const QRectF r = label_area.translated(double(x), 0).intersected(row);
        if (!r.isEmpty())
            placed << r;
    }
    return placed;
}

QList<int> dark_runs(const QImage &grey, int y, int x0, int x1)
{
    QList<int> runs;
    if (y < 0 || y >= grey.height())
        return runs;
    x0 = std::max(0, x0);
    x1 = std::min(grey.width(), x1);
    const uchar *line = grey.constScanLine(y);
    int run = 0;
    for (int x = x0; x < x1; ++x) {
        if (line[x] < GFA_THRESHOLD) {
            ++run;
        } else if (run > 0) {
            runs << run;
            run = 0;
        }
    }
    if (run > 0)
        runs << run;
    return runs;
}

Measurements measure(const LabelRenderer &renderer, int dpi)
{
    const LabelConfig &config = renderer.config();
    const std::vector<std::unique_ptr<DesignShape>> &shapes = renderer.shapes();
    const double dpu = dots_per_unit(config, dpi);
    // The label as it prints, for the bars; only when there are bars to measure.
    QImage label_grey;
    if (dpi > 0) {
        for (const auto &shape : shapes) {
            if (shape && shape->kind() == Kind::Barcode) {
                try {
                    label_grey = renderer.label_image(dpi).convertToFormat(QImage::Format_Grayscale8);
                } catch (const NvxError &) {
                    // Too large to render: the bars are judged by their size alone.
                }
                break;
            }
        }
    }
    Measurements measurements(qsizetype(shapes.size()));
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const DesignShape *shape = shapes[i].get();
        if (!shape)
            continue;
        ItemMeasurement &m = measurements[qsizetype(i)];
        m.scene_rect = shape->scene_content_rect();
        switch (shape->kind()) {
        case Kind::Text: {
            const auto *text = static_cast<const TextShape *>(shape);
            measure_text(text, m);
            measure_line_contact(text, config, dpi, m);
            break;
        }
        case Kind::Image:
            m.picture_unreadable = picture_unreadable(static_cast<const ImageShape *>(shape));
            break;
        case Kind::Barcode: {
            const auto *barcode = static_cast<const BarcodeShape *>(shape);
            measure_barcode(barcode, dpu, dpi, m);
            if (dpi > 0)
                measure_printed_bars(barcode, config, label_grey, dpi, m);
            break;
        }
        case Kind::QRCode:
            measure_qr(static_cast<const QRCodeShape *>(shape), dpu, m);
            break;
        case Kind::LaundrySymbols:
            measure_symbols(static_cast<const LaundrySymbolsShape *>(shape), dpu, m);
            break;
        case Kind::Frame:
            if (dpu > 0) {
                const FrameFields &frame = static_cast<const FrameShape *>(shape)->fields();
                m.frame_line_dots = std::min(std::max(frame_painter::MIN_LINE_WIDTH, frame.line_width_h),
                                             std::max(frame_painter::MIN_LINE_WIDTH, frame.line_width_v))
                                    * dpu * item_scale(shape);
            }
            break;
        }
    }
    return measurements;
}

std::vector<Finding> check_document(const Document &document, const CheckSettings &settings)
{
    std::vector<Finding> unbuilt;
    std::vector<design_shapes::BuiltShape> built = design_shapes::from_records(document.items);
    std::vector<std::unique_ptr<DesignShape>> shapes(document.items.size());
    for (size_t i = 0; i < document.items.size(); ++i) {
        try {
            if (built[i].error)
                std::rethrow_exception(built[i].error);
            shapes[i] = std::move(built[i].shape);
            if (!shapes[i])
                unbuilt.push_back({Severity::Aviso,
                                   QStringLiteral("O item %1 é de um tipo desconhecido e não será impresso.").arg(i + 1),
                                   {int(i)}});
        } catch (const NvxError &error) {
            unbuilt.push_back(
                {Severity::Erro, QStringLiteral("O item %1 não pode ser montado: %2").arg(i + 1).arg(error.message()), {int(i)}});
        }
    }
    const LabelRenderer renderer(document.config, std::move(shapes));
    const Measurements measurements = measure(renderer, settings.dpi);
    std::vector<Finding> found = check_label(document, settings, &measurements);
    found.insert(found.begin(), unbuilt.begin(), unbuilt.end());
    return found;
}

} // namespace label_measure
