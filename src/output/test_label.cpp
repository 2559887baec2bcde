#include "output/test_label.h"

#include "render/label_fonts.h"
#include "render/print_image.h"
#include "render/row_layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr double FRAME_MM = 0.25;
constexpr double TEXT_MM = 2.0;
constexpr double TICK_MM = 1.0;

int dots(double mm, double per_mm) { return std::max(1, int(std::lround(mm * per_mm))); }

QString mm_text(double mm) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(mm, 'g', 6); }

QFont label_font(double pixel_size)
{
    QFont font(label_fonts::printing_family(QString::fromLatin1(label_fonts::ARIAL)));
    font.setPixelSize(std::max(1, int(std::lround(pixel_size))));
    return font;
}

// The ticks along one edge: one a millimetre, longer every 5 and 10 mm.
void draw_ticks(QPainter &painter, double length_mm, double per_mm, int thickness, bool horizontal)
{
    for (int mm = 1; mm < int(std::floor(length_mm)); ++mm) {
        const double tick_mm = mm % 10 == 0 ? 3 * TICK_MM : mm % 5 == 0 ? 2 * TICK_MM : TICK_MM;
        const int at = int(std::lround(mm * per_mm));
        const int along = dots(tick_mm, per_mm);
        if (horizontal)
            painter.fillRect(at, 0, thickness, along, Qt::black);
        else
            painter.fillRect(0, at, along, thickness, Qt::black);
    }
}

// Writes `lines` into `area`, word-wrapped, as large as fits up to `pixel_size`.
void draw_fitting_text(QPainter &painter, const QRectF &area, const QString &text, double pixel_size)
{
    for (double size = pixel_size; size >= 4.0; size *= 0.85) {
        painter.setFont(label_font(size));
        const QRectF needed = painter.boundingRect(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
        if (needed.height() <= area.height() && needed.width() <= area.width() + 0.5) {
            painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
            return;
        }
    }
    painter.setFont(label_font(4.0));
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

} // namespace

QImage test_label_image(const LabelConfig &config, const PrinterSettings &printer, int dpi)
{
    const int width = mm_to_dots(config.width_mm, dpi);
    const int height = mm_to_dots(config.height_mm, dpi);
    QImage image = white_print_image(width, height);
    const double per_mm = dpi / 25.4;
    const int line = dots(FRAME_MM, per_mm);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    // The frame, on the label's very edges.
    painter.fillRect(0, 0, width, line, Qt::black);
    painter.fillRect(0, height - line, width, line, Qt::black);
    painter.fillRect(0, 0, line, height, Qt::black);
    painter.fillRect(width - line, 0, line, height, Qt::black);
    draw_ticks(painter, config.width_mm, per_mm, line, true);
    draw_ticks(painter, config.height_mm, per_mm, line, false);

    // The cross at the centre.
    const int cx = width / 2;
    const int cy = height / 2;
    const int arm = std::max(dots(2.0, per_mm), std::min(width, height) / 6);
    painter.fillRect(cx - arm, cy - line / 2, 2 * arm + 1, line, Qt::black);
    painter.fillRect(cx - line / 2, cy - arm, line, 2 * arm + 1, Qt::black);

    painter.setPen(Qt::black);
    const double margin = 4.0 * per_mm;
    // A line 2 mm high (the font's pixel size is its em height).
    const QRectF sample(margin, margin, std::max(1.0, width - 2 * margin), TEXT_MM * per_mm * 1.4);
    painter.setFont(label_font(TEXT_MM * per_mm));
    // The longest sample that fits the label's width.
    const QFontMetricsF metrics(painter.font(), &image);
    QString text;
    for (const QString &candidate : {QStringLiteral("Norvix 2 mm ABC abc 0123"), QStringLiteral("2 mm ABC abc"),
                                     QStringLiteral("2 mm Ab"), QStringLiteral("2 mm")}) {
        text = candidate;
        if (metrics.horizontalAdvance(candidate) <= sample.width())
            break;
    }
    painter.drawText(sample, Qt::AlignHCenter | Qt::AlignTop, text);

    const QString summary = printer_settings_summary(printer);
    const QStringList lines{
        QStringLiteral("%1 × %2 mm a %3 dpi").arg(mm_text(config.width_mm), mm_text(config.height_mm)).arg(dpi),
        summary.isEmpty() ? QStringLiteral("Nenhum ajuste da impressora") : summary, offset_direction_note()};
    const QRectF words(margin, cy + arm + line, std::max(1.0, width - 2 * margin),
                       std::max(1.0, height - cy - arm - line - margin / 2));
    draw_fitting_text(painter, words, lines.join(QLatin1Char('\n')), 1.6 * per_mm);
    painter.end();
    return image;
}

QImage test_label_row(const LabelConfig &config, const PrinterSettings &printer, int dpi)
{
    const row_layout::RowDots row = row_layout::row_dots(config, dpi);
    const QImage label = test_label_image(config, printer, dpi);
    QImage image = white_print_image(row.row_width, row.row_height);
    QPainter painter(&image);
    for (int x : row.column_x)
        painter.drawImage(x, 0, label);
    painter.end();
    return image;
}

QByteArray build_test_label_zpl(const LabelConfig &config, const PrinterSettings &printer, int dpi, ZplBitmapEncoding encoding)
{
    return build_zpl_program(test_label_row(config, printer, dpi), 1, encoding, zpl_format(printer, dpi));
}
