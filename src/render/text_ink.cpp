#include "render/text_ink.h"

#include "render/print_image.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace text_ink {

namespace {

// Characters that put no ink on paper by their nature.
bool draws_nothing(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Whether laying out `text` in `font` (with the fonts it falls back on)
// gives any glyph that is the font's "missing glyph", or no glyph at all.
bool lays_out_a_missing_glyph(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool any = false;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0)
                return true;
            any = true;
        }
    }
    return !any;
}

// One character, by font: the check runs again after every change while
// the check's window is open.
bool character_is_missing(char32_t c, const QFont &font)
{
    static QHash<QString, bool> cache;
    const QString key = font.key() + QLatin1Char('|') + QString::number(uint(c));
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const bool missing = lays_out_a_missing_glyph(QString::fromUcs4(&c, 1), font);
    if (cache.size() > 8192)
        cache.clear();
    cache.insert(key, missing);
    return missing;
}

// The thresholded ink of `line` inside `area` (dots), one byte a dot,
// painted as the label's text is painted.
QImage printed_dots(const LineInk &line, const QTransform &to_dots, const QRect &area)
{
    QImage image(area.size(), QImage::Format_Grayscale8);
    if (image.isNull())
        return image;
    image.fill(255);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setTransform(to_dots * QTransform::fromTranslate(-area.left(), -area.top()));
    for (const QGlyphRun &run : line.glyphs)
        painter.drawGlyphRun(QPointF(0, 0), run);
    for (const QRectF &underline : line.underlines)
        painter.fillRect(underline, Qt::black);
    painter.end();
    return image;
}

bool inks_touch(const LineInk &upper, const LineInk &lower, const QTransform &to_dots)
{
    // Only where the two could meet; hinting may move a glyph by a dot.
    const QRectF meeting =
        to_dots.mapRect(upper.bounds).adjusted(-2, -2, 2, 2).intersected(to_dots.mapRect(lower.bounds).adjusted(-2, -2, 2, 2));
    // Larger than any label's dots, or far off it: nothing worth allocating.
    constexpr double MAX_SIDE = 4096.0;
    constexpr double FAR = 1e7;
    if (meeting.isEmpty() || !(meeting.width() <= MAX_SIDE && meeting.height() <= MAX_SIDE)
        || !(std::abs(meeting.left()) < FAR && std::abs(meeting.top()) < FAR))
        return false;
    const QRect area = meeting.toAlignedRect();
    const QImage a = printed_dots(upper, to_dots, area);
    const QImage b = printed_dots(lower, to_dots, area);
    if (a.isNull() || b.isNull())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *row = a.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            if (row[x] >= GFA_THRESHOLD)
                continue;
            for (int ny = std::max(0, y - 1); ny <= std::min(b.height() - 1, y + 1); ++ny) {
                const uchar *near = b.constScanLine(ny);
                for (int nx = std::max(0, x - 1); nx <= std::min(b.width() - 1, x + 1); ++nx)
                    if (near[nx] < GFA_THRESHOLD)
                        return true;
            }
        }
    }
    return false;
}

} // namespace

QList<char32_t> missing_glyphs(const QString &text, const QFont &font)
{
    QList<char32_t> missing;
    QString one_line = text;
    for (QChar &c : one_line)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    // Nearly every text draws whole: one layout says so.
    if (one_line.trimmed().isEmpty() || !lays_out_a_missing_glyph(one_line, font))
        return missing;
    QSet<char32_t> seen;
    for (const char32_t c : one_line.toUcs4()) {
        if (seen.contains(c) || draws_nothing(c))
            continue;
        seen.insert(c);
        if (character_is_missing(c, font))
            missing << c;
    }
    return missing;
}

QList<LineInk> line_ink(const QTextDocument *document)
{
    QList<LineInk> lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        const QPointF origin = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            LineInk ink;
            for (QGlyphRun run : layout->lineAt(i).glyphRuns()) {
                const QRawFont font = run.rawFont();
                const QList<quint32> glyphs = run.glyphIndexes();
                QList<QPointF> positions = run.positions();
                for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
                    positions[g] += origin;
                    ink.bounds |= font.boundingRect(glyphs[g]).translated(positions[g]);
                }
                run.setPositions(positions);
                if (run.underline() && !positions.isEmpty()) {
                    QRectF across;
                    for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g)
                        across |= QRectF(positions[g], QSizeF(font.advancesForGlyphIndexes({glyphs[g]}).value(0).x(), 1));
                    const double thickness = std::max(1.0, font.lineThickness());
                    const QRectF underline(across.left(), positions.first().y() + font.underlinePosition(), across.width(),
                                           thickness);
                    ink.underlines << underline;
                    ink.bounds |= underline;
                }
                run.setUnderline(false);
                run.setOverline(false);
                run.setStrikeOut(false);
                ink.glyphs << run;
            }
            lines << ink;
        }
    }
    return lines;
}

QList<int> touching_lines(const QList<LineInk> &lines, const QTransform &to_dots)
{
    QList<int> touching;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].glyphs.isEmpty() || lines[i + 1].glyphs.isEmpty())
            continue;
        if (inks_touch(lines[i], lines[i + 1], to_dots))
            touching << int(i);
    }
    return touching;
}

} // namespace text_ink
