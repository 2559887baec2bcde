/*
 * Builds the approval proof of a label as an A4 PDF: the label in real size, or reduced where it
 * does not fit, an enlarged copy where there is room, and the label's facts and check findings in
 * words. pdf_bytes drives the work: sections_of collects the words, layout places the faces and
 * says where the words begin, draw_copy paints each copy through ProofPainter, and the words then
 * flow through two columns and onto further pages. Places are planned in millimetres and turned
 * into dots, so layout, ProofPainter and the PDF writer must share one dpi. sections gives the
 * same words without drawing anything.
 */
#include "output/proof_sheet.h"

#include "base/nvx_error.h"
#include "model/content_role.h"
#include "render/label_fonts.h"
#include "render/label_measure.h"
#include "render/label_renderer.h"
#include "render/laundry_symbol_files.h"
#include "render/laundry_symbols_shape.h"
#include "render/row_layout.h"
#include "render/text_shape.h"
#include "rules/care_symbol_rules.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace proof_sheet {

namespace {

// The page and its parts, in millimetres.
constexpr double PAGE_WIDTH_MM = 210.0;
constexpr double PAGE_HEIGHT_MM = 297.0;
constexpr double MARGIN_MM = 15.0;
constexpr double CONTENT_WIDTH_MM = PAGE_WIDTH_MM - 2 * MARGIN_MM;
constexpr double HEADER_MM = 14.0;
constexpr double FOOT_MM = 16.0;
// Room the drawings leave at least for the words on the first page.
constexpr double MIN_WORDS_MM = 50.0;
constexpr double DRAWINGS_TOP_MM = MARGIN_MM + HEADER_MM;
// 297 - 15 - 16 - 29 - 50 leaves 187 mm. A block needs 23 mm besides its face, so a face up to 164
// mm high can stand in real size.
constexpr double DRAWINGS_HEIGHT_MM = PAGE_HEIGHT_MM - MARGIN_MM - FOOT_MM - DRAWINGS_TOP_MM - MIN_WORDS_MM;
// Around the faces of one copy: the height's dimension line on the left, the
// face and band names above, the width's dimension line and the caption below.
constexpr double DIMENSION_ROOM_MM = 9.0;
constexpr double NAME_ROOM_MM = 5.0;
constexpr double CAPTION_ROOM_MM = 9.0;
// Between the front and the back face, and between two copies.
constexpr double FACE_GAP_MM = 10.0;
constexpr double COPY_GAP_MM = 10.0;
constexpr int ENLARGEMENT = 2;

const QString FONT_FAMILY = QStringLiteral("Arial");

// In duplex mode height_mm covers front and back together: a 100 mm duplex label has two faces of
// 50 mm.
double face_height_mm(const LabelConfig &config) { return config.duplex_mode ? config.height_mm / 2 : config.height_mm; }
int face_count(const LabelConfig &config) { return config.duplex_mode ? 2 : 1; }

// The faces of one copy side by side at `scale` page millimetres per label millimetre.
double faces_width_mm(const LabelConfig &config, double scale)
{
    // Only the faces grow with the scale, the gap does not: a 40 mm wide duplex label takes 90 mm
    // at 1 and 170 mm at 2.
    return face_count(config) * config.width_mm * scale + (face_count(config) - 1) * FACE_GAP_MM;
}
double block_width_mm(const LabelConfig &config, double scale) { return DIMENSION_ROOM_MM + faces_width_mm(config, scale); }
double block_height_mm(const LabelConfig &config, double scale)
{
    // As with the width, only the face scales: a 60 mm face needs 83 mm at 1 and 143 mm at 2.
    // layout relies on this when it subtracts the fixed rooms before working out a reduction.
    return NAME_ROOM_MM + face_height_mm(config) * scale + DIMENSION_ROOM_MM + CAPTION_ROOM_MM;
}

// A length as the proof writes it: with a decimal comma, one or two decimals.
QString mm_text(double mm)
{
    // Two decimals are written first and one closing zero is dropped, so 40 becomes "40,0", 12.5
    // becomes "12,5" and 12.25 stays "12,25".
    QString text = QString::number(mm, 'f', 2);
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString print_mode_words(PrintMode mode)
{
    switch (mode) {
    case PrintMode::Zpl203:
        return QStringLiteral("ZPL 203 dpi");
    case PrintMode::Zpl305:
        return QStringLiteral("ZPL 305 dpi");
    case PrintMode::Driver:
        break;
    }
    // The caption of the real-size copy keeps only what stands before the "(", so a change to this
    // wording or its bracket changes that caption too.
    return QStringLiteral("Impressão por driver (na resolução da impressora, até 300 dpi)");
}

// Millimetres to the page's dots and back.
struct PageUnits {
    int dpi;
    // An inch is 25.4 mm, so 24 mm at 300 dpi are about 283.46 dots. The result is not rounded;
    // layout rounds where whole dots matter.
    double dots(double mm) const { return mm / 25.4 * dpi; }
    double mm(double dots) const { return dots * 25.4 / dpi; }
};

QFont font_of(double points, bool bold = false)
{
    // Sizes are given in points, which the device's resolution turns into dots, so the words keep
    // their size on paper whatever dpi the print mode brings.
    QFont font(label_fonts::printing_family(FONT_FAMILY));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The mapping from a face of the sheet (scene units) onto its place on the page.
QPointF on_page(const QRectF &source, const QRectF &target, const QPointF &point)
{
    // Both axes are scaled on their own, from the source's top left corner: with a source 320 wide
    // and a target 640 wide, a point 80 units in lands 160 dots in. The source must have a width
    // and a height, as both are divisors.
    return QPointF(target.left() + (point.x() - source.left()) * target.width() / source.width(),
                   target.top() + (point.y() - source.top()) * target.height() / source.height());
}

// Drawing helpers that take line widths in millimetres but points and boxes in page dots. It only
// refers to the painter, which must outlive it, and the dpi must be the one the device was set to,
// or sizes on paper come out wrong.
class ProofPainter {
public:
    ProofPainter(QPainter &painter, int dpi) : _painter(painter), _units{dpi} {}

    double dots(double mm) const { return _units.dots(mm); }

    void text(const QRectF &box, int flags, const QString &text, const QFont &font, const QColor &colour = Qt::black)
    {
        // The label renderer draws with this same painter, so font and pen are put back after each
        // text.
        _painter.save();
        _painter.setFont(font);
        _painter.setPen(colour);
        _painter.drawText(box, flags, text);
        _painter.restore();
    }

    double text_height(double width, const QString &text, const QFont &font) const
    {
        // Measured against the painter's own device, because metrics for the screen would give
        // heights at another resolution. The box is practically endless in height, so only the
        // width makes the text wrap, as it does when drawn with TextWordWrap.
        const QFontMetricsF metrics(font, _painter.device());
        return metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, text).height();
    }

    void line(const QPointF &a, const QPointF &b, double width_mm, const QColor &colour = Qt::black,
              Qt::PenStyle style = Qt::SolidLine)
    {
        _painter.save();
        // A flat cap ends the stroke exactly at its end points; a square one would lengthen the
        // dimension and extension lines by half their width.
        QPen pen(colour, dots(width_mm), style, Qt::FlatCap);
        _painter.setPen(pen);
        _painter.drawLine(a, b);
        _painter.restore();
    }

    // An arrowhead with its point at `tip`, pointing along `direction`.
    void arrow(const QPointF &tip, const QPointF &direction)
    {
        const double length = dots(1.6);
        const double half = dots(0.45);
        const QPointF back = tip - direction * length;
        // The direction turned by 90 degrees gives the half width to each side, so the head is 1.6
        // mm long and 0.9 mm wide. This holds only for a direction of length 1, which dimension
        // passes.
        const QPointF across(-direction.y() * half, direction.x() * half);
        QPainterPath path;
        path.moveTo(tip);
        path.lineTo(back + across);
        path.lineTo(back - across);
        path.closeSubpath();
        _painter.fillPath(path, Qt::black);
    }

    // A dimension line from `a` to `b` (horizontal or vertical), its
    // extension lines reaching from `reach_from` (a distance along the normal
    // back to the measured edge) and the length in words beside it.
    void dimension(const QPointF &a, const QPointF &b, const QPointF &edge_offset, const QString &words)
    {
        // Made a unit vector for the arrowheads. The two ends must differ and edge_offset must not
        // be zero, since both are divided by their length.
        const QPointF along = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
        const double edge_length = std::hypot(edge_offset.x(), edge_offset.y());
        const QPointF normal = edge_offset / edge_length; // from the line towards the edge
        // Each extension line starts 1 mm short of the measured edge and runs 1.5 mm past the
        // dimension line. With the 4 mm offset that draw_copy uses, it spans from 1 mm to 5.5 mm
        // off the face.
        for (const QPointF &end : {a, b})
            line(end + normal * (edge_length - dots(1.0)), end - normal * dots(1.5), 0.15);
        line(a, b, 0.2);
        arrow(a, -along);
        arrow(b, along);

        const QFont font = font_of(7);
        const QPointF middle = (a + b) / 2;
        _painter.save();
        _painter.translate(middle);
        // A vertical line is read from the left, as drawings are.
        if (std::abs(along.y()) > std::abs(along.x()))
            _painter.rotate(-90);
        // The box is centred on the middle of the line and begins 0.6 mm below it. After the turn
        // by -90 degrees "below" points right on the page, so the words of the height stand
        // between its line and the label.
        const double width = dots(40);
        text(QRectF(-width / 2, dots(0.6), width, dots(4)), Qt::AlignHCenter | Qt::AlignTop, words, font);
        _painter.restore();
    }

    void fill(const QRectF &rect, const QColor &colour) { _painter.fillRect(rect, colour); }

    QPainter &painter() { return _painter; }

private:
    QPainter &_painter;
    PageUnits _units;
};

// The thin outline just outside a face: the label's edge on white paper,
// kept off the face's own dots.
void draw_face_edge(ProofPainter &page, const QRectF &face)
{
    // The pen is 0.1 mm wide and centred on the rectangle, so 0.3 mm of white stays between the
    // face and the outline.
    const double out = page.dots(0.35);
    QPainter &painter = page.painter();
    painter.save();
    painter.setPen(QPen(QColor(150, 150, 150), page.dots(0.1)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(face.adjusted(-out, -out, out, out));
    painter.restore();
}

// The seam-margin bands: shaded over the faces, or, on a copy that must stay
// as it prints, marked by a bar beside each face's right edge.
enum class BandMark { Over, Beside };

void draw_seam_bands(ProofPainter &page, const LabelConfig &config, const QList<QRectF> &faces, BandMark mark)
{
    // Band i belongs to face i in both the scene and page lists, and the loop stops at the
    // shortest of the three. The bands come in scene units, so they are mapped through their face,
    // which makes one routine serve the real, reduced and enlarged copies.
    const QList<QRectF> scene_faces = label_check::face_rects(config);
    const QList<QRectF> bands = label_check::seam_bands(config);
    const QColor band_colour(255, 122, 0, 70);
    const QColor edge_colour(200, 80, 0);
    for (int i = 0; i < bands.size() && i < faces.size() && i < scene_faces.size(); ++i) {
        const QRectF band = QRectF(on_page(scene_faces[i], faces[i], bands[i].topLeft()),
                                   on_page(scene_faces[i], faces[i], bands[i].bottomRight()))
                                .intersected(faces[i]);
        if (band.isEmpty())
            continue;
        // Half a dot of tolerance absorbs the rounding of the mapping. The answer decides which
        // edge of the band is the sewing line and whether the name goes above or below the face.
        const bool at_top = band.top() <= faces[i].top() + 0.5;
        if (mark == BandMark::Over) {
            page.fill(band, band_colour);
            // The line along which the label is sewn.
            const double seam_y = at_top ? band.bottom() : band.top();
            page.line(QPointF(band.left(), seam_y), QPointF(band.right(), seam_y), 0.2, edge_colour, Qt::DashLine);
        } else {
            const double x = faces[i].right() + page.dots(1.2);
            page.fill(QRectF(x, band.top(), page.dots(1.2), band.height()), edge_colour);
        }
        const QString words = QStringLiteral("Margem de Costura (%1 mm)").arg(mm_text(config.seam_margin_mm));
        // Above the face the name shares its strip with "Frente" or "Verso", which stand at the
        // left, so it is aligned right.
        const QRectF name_box =
            at_top ? QRectF(faces[i].left(), faces[i].top() - page.dots(NAME_ROOM_MM), faces[i].width(),
                            page.dots(NAME_ROOM_MM - 0.6))
                   : QRectF(faces[i].left(), faces[i].bottom() + page.dots(0.8), faces[i].width(), page.dots(NAME_ROOM_MM));
        page.text(name_box, Qt::AlignRight | (at_top ? Qt::AlignBottom : Qt::AlignTop), words, font_of(6.5), edge_colour);
    }
}

// One copy of the label: its faces, their names, the dimension lines of the
// front face and the caption below.
void draw_copy(ProofPainter &page, const LabelRenderer &renderer, const QList<QRectF> &faces, double scale_dots_per_mm,
               const QString &caption, std::optional<BandMark> bands)
{
    // Preconditions: faces holds at least one rectangle, front first, and scale_dots_per_mm is the
    // scale those rectangles were made with, as the dimension lines are computed from it. Without
    // a value in bands no seam mark is drawn.
    const LabelConfig &config = renderer.config();
    const QList<QRectF> scene_faces = label_check::face_rects(config);
    for (int i = 0; i < faces.size() && i < scene_faces.size(); ++i) {
        // The faces are painted before the names, bands and dimensions, so that the shading of
        // BandMark::Over lies on top of the label and is not covered by it.
        renderer.render_area(page.painter(), faces[i], scene_faces[i]);
        draw_face_edge(page, faces[i]);
    }
    if (config.duplex_mode) {
        const QStringList names{QStringLiteral("Frente"), QStringLiteral("Verso")};
        for (int i = 0; i < faces.size() && i < names.size(); ++i)
            page.text(QRectF(faces[i].left(), faces[i].top() - page.dots(NAME_ROOM_MM), faces[i].width(),
                             page.dots(NAME_ROOM_MM - 0.6)),
                      Qt::AlignLeft | Qt::AlignBottom, names[i], font_of(7, true));
    }
    if (bands)
        draw_seam_bands(page, config, faces, *bands);

    const QRectF &front = faces.first();
    // Taken from the configured millimetres, not from the face's rectangle, so the line has the
    // length its words state even where the face was laid out in the printer's dots.
    const double width = config.width_mm * scale_dots_per_mm;
    const double height = face_height_mm(config) * scale_dots_per_mm;
    const double line_y = front.bottom() + page.dots(4.0);
    page.dimension(QPointF(front.left(), line_y), QPointF(front.left() + width, line_y), QPointF(0, front.bottom() - line_y),
                   mm_text(config.width_mm) + QStringLiteral(" mm"));
    const double line_x = front.left() - page.dots(4.0);
    // Runs from bottom to top, with the edge to the right of the line; in duplex mode the height
    // is that of one face, not of the whole label.
    page.dimension(QPointF(line_x, front.top() + height), QPointF(line_x, front.top()), QPointF(front.left() - line_x, 0),
                   mm_text(face_height_mm(config)) + QStringLiteral(" mm"));

    // Within the copy's own width, on two lines where it needs them.
    const double right = faces.last().right();
    // At least 40 mm wide, so that the caption of a 20 mm label does not break into many short
    // lines. The box starts 8 mm below the face and ends at 17 mm, within the 18 mm that
    // block_height_mm keeps there.
    page.text(
        QRectF(front.left(), line_y + page.dots(4.0), std::max(right - front.left(), page.dots(40)), page.dots(CAPTION_ROOM_MM)),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption, font_of(8, true));
}

} // namespace

int page_dpi(PrintMode mode)
{
    // A mode without a fixed resolution gives no positive dpi here; 300 then stands in, since the
    // page needs a real number to turn millimetres into dots.
    const int dpi = print_mode_dpi(mode);
    return dpi > 0 ? dpi : 300;
}

ProofLayout layout(const LabelConfig &config, int dpi)
{
    ProofLayout result;
    result.dpi = dpi;
    const PageUnits units{dpi};
    // These lower bounds serve only as divisors for the reduction, so a label with a side of zero
    // does not cause a division by zero.
    const double width_mm = std::max(config.width_mm, 0.01);
    const double face_mm = std::max(face_height_mm(config), 0.01);

    double scale = 1.0;
    // A copy is reduced only if its whole block, names and dimension lines included, is too large.
    // A single face of 190 x 100 mm needs 199 mm of the 180 mm width: across is 171 / 190 = 0.9,
    // down is 164 / 100 = 1.64, and the smaller, 0.9, becomes the scale.
    if (block_width_mm(config, 1.0) > CONTENT_WIDTH_MM || block_height_mm(config, 1.0) > DRAWINGS_HEIGHT_MM) {
        const double across =
            (CONTENT_WIDTH_MM - DIMENSION_ROOM_MM - (face_count(config) - 1) * FACE_GAP_MM) / (face_count(config) * width_mm);
        const double down = (DRAWINGS_HEIGHT_MM - NAME_ROOM_MM - DIMENSION_ROOM_MM - CAPTION_ROOM_MM) / face_mm;
        scale = std::min({across, down, 1.0});
    }
    result.real_scale = scale;

    // Starting on a whole dot keeps the real-size copy on the page's dot grid: at 300 dpi 24 mm
    // become dot 283 and 34 mm become dot 402.
    const double left = std::round(units.dots(MARGIN_MM + DIMENSION_ROOM_MM));
    const double top = std::round(units.dots(DRAWINGS_TOP_MM + NAME_ROOM_MM));
    // The exact comparison holds because scale is either the literal 1.0 or a minimum capped at
    // 1.0.
    if (scale == 1.0) {
        // As the printer prints it: the label's own dots, front over back
        // split at half the height.
        const double label_width = mm_to_dots(config.width_mm, dpi);
        const double label_height = mm_to_dots(config.height_mm, dpi);
        // Halved as a double, and the back takes the remainder, so the two faces add up to the
        // label's full height even when it is an odd number of dots.
        const double front_height = config.duplex_mode ? label_height / 2 : label_height;
        result.real_faces << QRectF(left, top, label_width, front_height);
        if (config.duplex_mode)
            result.real_faces << QRectF(left + label_width + std::round(units.dots(FACE_GAP_MM)), top, label_width,
                                        label_height - front_height);
    } else {
        const double w = units.dots(config.width_mm * scale);
        const double h = units.dots(face_height_mm(config) * scale);
        result.real_faces << QRectF(left, top, w, h);
        if (config.duplex_mode)
            result.real_faces << QRectF(left + w + units.dots(FACE_GAP_MM), top, w, h);
    }
    double drawings_bottom = DRAWINGS_TOP_MM + block_height_mm(config, scale);

    if (scale == 1.0) {
        const double width2 = block_width_mm(config, ENLARGEMENT);
        const double height2 = block_height_mm(config, ENLARGEMENT);
        std::optional<QPointF> corner_mm;
        // Beside the real copy first, below it second, otherwise no enlargement. A 40 x 60 mm
        // label needs 49 + 10 + 89 = 148 mm across and 143 mm down, so it goes beside. An 80 x 40
        // mm one would need 268 mm across, but 63 + 103 = 166 mm fit below. At 80 x 50 mm neither
        // fits.
        if (block_width_mm(config, 1.0) + COPY_GAP_MM + width2 <= CONTENT_WIDTH_MM && height2 <= DRAWINGS_HEIGHT_MM) {
            corner_mm = QPointF(MARGIN_MM + block_width_mm(config, 1.0) + COPY_GAP_MM, DRAWINGS_TOP_MM);
            drawings_bottom = std::max(drawings_bottom, DRAWINGS_TOP_MM + height2);
        } else if (width2 <= CONTENT_WIDTH_MM && block_height_mm(config, 1.0) + height2 <= DRAWINGS_HEIGHT_MM) {
            corner_mm = QPointF(MARGIN_MM, drawings_bottom);
            drawings_bottom += height2;
        }
        if (corner_mm) {
            result.enlargement = ENLARGEMENT;
            const double x = units.dots(corner_mm->x() + DIMENSION_ROOM_MM);
            const double y = units.dots(corner_mm->y() + NAME_ROOM_MM);
            const QRectF &front = result.real_faces.first();
            // Sized from the real faces in dots, not anew from millimetres, so both copies have
            // the same proportions and each dot of the first covers 2 x 2 dots here.
            result.enlarged_faces << QRectF(x, y, front.width() * ENLARGEMENT, front.height() * ENLARGEMENT);
            if (config.duplex_mode) {
                const QRectF &back = result.real_faces.last();
                result.enlarged_faces << QRectF(x + front.width() * ENLARGEMENT + units.dots(FACE_GAP_MM), y,
                                                back.width() * ENLARGEMENT, back.height() * ENLARGEMENT);
            }
        }
    }
    // In dots, unlike the millimetres summed above. The drawings end at 216 mm at the latest, so
    // the words start no lower than 218 mm.
    result.words_top = units.dots(drawings_bottom + 2.0);
    return result;
}

QString symbol_meaning(const QString &path)
{
    QString name = care_symbol_rules::file_name_of(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is not taken for the start of an extension, as cutting there would
    // leave an empty name.
    if (dot > 0)
        name.truncate(dot);
    static const QRegularExpression order_number(QStringLiteral("^\\s*\\d+\\s*[-–—.]\\s*"));
    // Digits go only when a dash or a dot follows: "03 - Lavar à mão" becomes "Lavar à mão", while
    // "30 graus" stays whole. A name made of nothing but the number and its dash would end up
    // empty, so it is returned unstripped.
    const QString meaning = QString(name).remove(order_number).trimmed();
    return meaning.isEmpty() ? name.trimmed() : meaning;
}

namespace {

// Texts of one role in the design's order, each line of a block on its own.
QStringList role_lines(const LabelRenderer &renderer, ContentRole role)
{
    QStringList lines;
    for (const std::unique_ptr<DesignShape> &shape : renderer.shapes()) {
        const auto *text = dynamic_cast<const TextShape *>(shape.get());
        if (!text || !has_role(text->fields().custom_role, role))
            continue;
        // Blank lines are dropped and the rest trimmed, so a text holding only spaces adds nothing
        // and the section can still fall back to "Não informada."
        for (const QString &line : text->fields().text.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
    }
    return lines;
}

// The care symbols that print, group by group, in their order on the label.
QStringList printed_symbol_paths(const LabelRenderer &renderer)
{
    QStringList paths;
    for (const std::unique_ptr<DesignShape> &shape : renderer.shapes()) {
        const auto *group = dynamic_cast<const LaundrySymbolsShape *>(shape.get());
        if (!group)
            continue;
        const LaundrySymbolsFields &fields = group->fields();
        // Goes by the places the layout gives out, not by the list of paths, so a symbol without a
        // place is left out. An index outside the list is skipped, and a symbol used twice appears
        // twice.
        for (const auto &[index, box] : fields.layout_geometry())
            if (index >= 0 && index < fields.symbol_paths.size())
                paths << fields.symbol_paths[index];
    }
    return paths;
}

QList<ProofSection> sections_of(const LabelRenderer &renderer, const ProofDetails &details,
                                const std::vector<label_check::Finding> &findings, QStringList *symbol_paths)
{
    // Fills symbol_paths, if given, with one path for each line of the symbols section, in the
    // same order; pdf_bytes pairs pictures and lines by that index. It is left untouched when
    // there are no symbols, so the "Nenhum" line gets no picture.
    const LabelConfig &config = renderer.config();
    QList<ProofSection> result;
    result << ProofSection{
        QStringLiteral("Projeto"),
        {details.project_name.isEmpty() ? QStringLiteral("Sem título (projeto não salvo)") : details.project_name}};
    result << ProofSection{QStringLiteral("Data e hora"), {details.made_at.toString(QStringLiteral("dd/MM/yyyy HH:mm"))}};

    ProofSection size{QStringLiteral("Tamanho da etiqueta"), {}};
    QString size_line = QStringLiteral("%1 × %2 mm (largura × altura)").arg(mm_text(config.width_mm), mm_text(config.height_mm));
    if (config.duplex_mode)
        size_line += QStringLiteral(", frente e verso: cada face %1 × %2 mm")
                         .arg(mm_text(config.width_mm), mm_text(face_height_mm(config)));
    size.lines << size_line;
    if (config.seam_margin_mm > 0)
        size.lines << QStringLiteral("Margem de Costura: %1 mm (não é impressa)").arg(mm_text(config.seam_margin_mm));
    if (config.columns > 1)
        size.lines << QStringLiteral("%1 colunas por linha na impressora").arg(config.columns);
    result << size;

    result << ProofSection{QStringLiteral("Impressão"), {print_mode_words(details.mode)}};

    const QStringList paths = printed_symbol_paths(renderer);
    ProofSection symbols{QStringLiteral("Símbolos de cuidado"), {}};
    for (const QString &path : paths)
        symbols.lines << symbol_meaning(path);
    if (symbols.lines.isEmpty())
        symbols.lines << QStringLiteral("Nenhum símbolo de cuidado.");
    else if (symbol_paths)
        *symbol_paths = paths;
    result << symbols;

    ProofSection composition{QStringLiteral("Composição"), role_lines(renderer, ContentRole::Composition)};
    if (composition.lines.isEmpty())
        composition.lines << QStringLiteral("Não informada.");
    result << composition;

    ProofSection grade{QStringLiteral("Grade"), role_lines(renderer, ContentRole::Grade)};
    if (grade.lines.isEmpty())
        grade.lines << QStringLiteral("Não informada.");
    result << grade;

    ProofSection check{QStringLiteral("Conferência da etiqueta"), {}};
    // simplified() turns line breaks and runs of spaces into single spaces, so each finding stays
    // one entry of the section.
    for (const label_check::Finding &finding : findings)
        check.lines << label_check::finding_line(finding).simplified();
    if (check.lines.isEmpty())
        check.lines << QStringLiteral("Nenhum problema encontrado.");
    result << check;
    return result;
}

} // namespace

QList<ProofSection> sections(const Document &document, const ProofDetails &details,
                             const std::vector<label_check::Finding> &findings)
{
    const LabelRenderer renderer(document);
    return sections_of(renderer, details, findings, nullptr);
}

QByteArray pdf_bytes(const Document &document, const ProofDetails &details)
{
    const LabelRenderer renderer(document);
    // The check gets the mode's own dpi, which may be zero or less, while the page below uses the
    // value page_dpi puts in its place.
    const std::vector<label_check::Finding> findings =
        label_measure::check_document(document, label_check::CheckSettings{print_mode_dpi(details.mode)});
    QStringList symbol_paths;
    const QList<ProofSection> words = sections_of(renderer, details, findings, &symbol_paths);
    const int dpi = page_dpi(details.mode);
    const ProofLayout placed = layout(document.config, dpi);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Without page margins the painter's origin is the corner of the paper, which the millimetre
    // constants count from. Layout and resolution are set before the painter begins, so that it
    // works in dots of this dpi from the start.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setResolution(dpi);
    writer.setCreator(QStringLiteral("Norvix"));
    writer.setTitle(QStringLiteral("Prova da etiqueta")
                    + (details.project_name.isEmpty() ? QString() : QStringLiteral(" ") + details.project_name));

    QPainter painter;
    if (!painter.begin(&writer))
        throw NvxError(QStringLiteral("Não foi possível montar o PDF da prova."));
    ProofPainter page(painter, dpi);
    const double left = page.dots(MARGIN_MM);
    const double content_width = page.dots(CONTENT_WIDTH_MM);
    // 297 - 15 - 16 puts the end of the words at 266 mm on each page, clear of the approval line,
    // which can land on any of them.
    const double words_bottom = page.dots(PAGE_HEIGHT_MM - MARGIN_MM - FOOT_MM);

    const auto header = [&](bool first) {
        const QString title = first ? QStringLiteral("Prova da etiqueta para aprovação")
                                    : QStringLiteral("Prova da etiqueta para aprovação (continuação)");
        page.text(QRectF(left, page.dots(MARGIN_MM), content_width, page.dots(8)), Qt::AlignLeft | Qt::AlignTop, title,
                  font_of(first ? 15 : 11, true));
        page.line(QPointF(left, page.dots(MARGIN_MM + 10)), QPointF(left + content_width, page.dots(MARGIN_MM + 10)), 0.3);
    };
    header(true);

    const QString real_caption = placed.real_scale == 1.0
                                     ? QStringLiteral("Tamanho real (1 : 1), como imprime em %1")
                                           .arg(print_mode_words(details.mode).section('(', 0, 0).trimmed())
                                     : QStringLiteral("Reduzida a %1 % do tamanho real: a etiqueta não cabe na folha A4 em 1 : 1")
                                           .arg(QString::number(placed.real_scale * 100, 'f', 0));
    // The copy as it prints shows the seam only beside it, and only when no
    // enlarged copy shows it over the label.
    draw_copy(page, renderer, placed.real_faces, page.dots(1.0) * placed.real_scale, real_caption,
              placed.enlargement > 0 ? std::nullopt : std::optional<BandMark>(BandMark::Beside));
    if (placed.enlargement > 0)
        draw_copy(page, renderer, placed.enlarged_faces, page.dots(1.0) * placed.enlargement,
                  document.config.seam_margin_mm > 0
                      ? QStringLiteral("Ampliada %1 : 1, com a Margem de Costura").arg(placed.enlargement)
                      : QStringLiteral("Ampliada %1 : 1").arg(placed.enlargement),
                  BandMark::Over);

    // The words, in two columns read one after the other: each heading
    // above its lines, a care symbol's picture beside its meaning.
    const double column_gap = page.dots(8);
    const double column_width = (content_width - column_gap) / 2;
    const double indent = page.dots(2);
    const double icon = page.dots(4.5);
    const double icon_room = page.dots(6.0);
    const double line_gap = page.dots(0.8);
    const QFont heading_font = font_of(9, true);
    const QFont value_font = font_of(9);
    double top = placed.words_top;
    double y = top;
    int column = 0;
    // Makes room for something of the given height: it stays if it fits, else moves to the second
    // column, else to a new page, where the columns start right under the header as no drawings
    // stand there. It changes y and column, so callers must work out their x afterwards. Something
    // taller than a whole column is not split.
    const auto room_for = [&](double height) {
        if (y + height <= words_bottom)
            return;
        if (++column > 1) {
            writer.newPage();
            header(false);
            column = 0;
            top = page.dots(DRAWINGS_TOP_MM);
        }
        y = top;
    };
    for (const ProofSection &section : words) {
        // Recognised by its heading, so this text must match the one in sections_of; if only one
        // of them changes, the pictures vanish from the proof.
        const bool with_icons = section.heading == QStringLiteral("Símbolos de cuidado") && !symbol_paths.isEmpty();
        const double text_width = column_width - indent - (with_icons ? icon_room : 0.0);
        // Measured before anything is placed. Both columns have the same width, so the heights
        // still hold when a line moves to the next one.
        QList<double> heights;
        for (const QString &line : section.lines)
            heights << std::max(page.text_height(text_width, line, value_font), with_icons ? icon : 0.0);
        const double heading_height = page.text_height(column_width, section.heading, heading_font);
        // A heading stays with its first line.
        room_for(heading_height + line_gap + (heights.isEmpty() ? 0.0 : heights.first()));
        const double x0 = left + column * (column_width + column_gap);
        page.text(QRectF(x0, y, column_width, heading_height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                  section.heading + QLatin1Char(':'), heading_font);
        y += heading_height + line_gap;
        for (int i = 0; i < section.lines.size(); ++i) {
            room_for(heights[i]);
            // Worked out anew for each line, since room_for may just have changed the column.
            double x = left + column * (column_width + column_gap) + indent;
            if (with_icons && i < symbol_paths.size()) {
                const QRectF box(x, y, icon, icon);
                // The vector drawing is preferred because it stays sharp at any dpi; without one a
                // picture is used, and a placeholder if that is null too, so the line keeps its
                // icon.
                if (const std::optional<QByteArray> svg = load_symbol_svg(symbol_paths[i])) {
                    QSvgRenderer drawing(*svg);
                    drawing.setAspectRatioMode(Qt::KeepAspectRatio);
                    drawing.render(&painter, box);
                } else {
                    const QImage picture = load_symbol_pixmap(symbol_paths[i], 128);
                    painter.drawImage(box, picture.isNull() ? laundry_symbol_placeholder() : picture);
                }
                x += icon_room;
            }
            // The box is at least as high as the icon, so a meaning of one line is centred beside
            // its picture.
            page.text(QRectF(x, y, text_width, heights[i]), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, section.lines[i],
                      value_font);
            y += heights[i] + line_gap;
        }
        y += page.dots(2.0);
    }

    // Drawn after the last section, so the approval line stands once, on the last page, from 274
    // to 282 mm.
    const double foot_y = page.dots(PAGE_HEIGHT_MM - MARGIN_MM - 8);
    page.text(QRectF(left, foot_y, content_width, page.dots(8)), Qt::AlignLeft | Qt::AlignBottom,
              QStringLiteral("Aprovado por: ______________________________________    Data: ____/____/________"), font_of(11));
    // Ending the painter completes the PDF in the buffer, so bytes may be returned only after it;
    // a failure throws instead of handing out a partial document.
    if (!painter.end())
        throw NvxError(QStringLiteral("Não foi possível montar o PDF da prova."));
    return bytes;
}

} // namespace proof_sheet
