#include "render/text_painter.h"

#include "render/label_fonts.h"
#include "rules/text_rules.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

constexpr double MIN_LINE_SPACING = 0.7;
constexpr double MAX_LINE_SPACING = 1.0;
constexpr double DEFAULT_LINE_SPACING = 0.8;
// Room added to the widest line: 4 units on each side of a centred line.
constexpr double TEXT_WIDTH_PADDING = 8.0;

bool is_line_break(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: // LF
    case 0x000B: // VT
    case 0x000C: // FF
    case 0x001C: // FS
    case 0x001D: // GS
    case 0x001E: // RS
    case 0x0085: // NEL
    case 0x2028: // LS
    case 0x2029: // PS
        return true;
    default:
        return false;
    }
}

// Lines as they are laid out: every line separator ends a line, and a final
// separator opens no further line.
QStringList layout_lines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!is_line_break(text.at(i)))
            continue;
        lines.append(text.mid(start, i - start));
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QString escaped_line(QString line)
{
    line.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    line.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    line.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    line.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    return line;
}

// Whether a line holds characters that the rich-text import does not keep as
// they are: white space other than the space and the no-break space (a tab,
// a carriage return, the wide spaces) collapses there into one space or
// none, and the frame markers would open blocks of their own when inserted.
bool needs_markup(const QString &line)
{
    for (const QChar c : line) {
        if (c == QChar(0xFDD0) || c == QChar(0xFDD1))
            return true;
        if (c.isSpace() && c != QLatin1Char(' ') && c != QChar(QChar::Nbsp))
            return true;
    }
    return false;
}

// Fills an empty document with the lines as one paragraph of its own markup:
// every space a no-break space, the lines joined by line breaks, aligned and
// spaced by the paragraph's style.
void fill_from_markup(QTextDocument *document, const QStringList &lines, const QString &alignment_key, const QString &line_height)
{
    QStringList html_lines;
    for (const QString &line : lines)
        html_lines.append(line.isEmpty() ? QString() : escaped_line(line));
    const QString style = QStringLiteral("text-align:") + alignment_key + QStringLiteral("; line-height:") + line_height
                          + QStringLiteral("; margin:0; padding:0;");
    document->setHtml(QStringLiteral("<div style=\"") + style + QStringLiteral("\">") + html_lines.join(QStringLiteral("<br/>"))
                      + QStringLiteral("</div>"));
}

// Fills the document with the paragraph the markup above imports to, without
// parsing any markup: the same text (no-break spaces, line separators between
// the lines), the same paragraph format (the alignment, the proportional line
// height read back from its two decimals) and no character format of its own.
// The document is cleared and filled in one edit without undo steps, as the
// import does, so that even its table of formats is in the same order.
void fill_directly(QTextDocument *document, const QStringList &lines, Qt::Alignment alignment, const QString &line_height)
{
    QString text = lines.join(QChar(QChar::LineSeparator));
    text.replace(QLatin1Char(' '), QChar(QChar::Nbsp));

    QTextBlockFormat paragraph;
    paragraph.setAlignment(alignment);
    paragraph.setLineHeight(line_height.toDouble() * 100.0, QTextBlockFormat::ProportionalHeight);

    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setBlockFormat(paragraph);
    cursor.insertText(text);
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
}

// How far the last line's ink (its descenders and its underline) reaches
// below the laid-out document. A line height factor below 1 shortens the
// pitch of the lines and with it the document, but not the glyphs: the last
// line hangs out of the box by up to 30 % of its height.
double last_line_overhang(QTextDocument *document, const QFont &font)
{
    // The document's size is known once all of it has been laid out.
    const double document_height = document->size().height();
    const QTextBlock block = document->lastBlock();
    const QTextLayout *layout = block.layout();
    if (!block.isValid() || !layout || layout->lineCount() == 0)
        return 0.0;
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    const QFontMetricsF metrics(font);
    const double below_baseline = std::max(line.descent(), metrics.underlinePos() + metrics.lineWidth());
    const double block_top = document->documentLayout()->blockBoundingRect(block).top();
    const double ink_bottom = block_top + line.y() + line.ascent() + below_baseline;
    return std::max(0.0, ink_bottom - document_height);
}

// The palette a text is painted with: the default one, its text colour
// black. Making it copies every colour of the palette, a good part of
// painting a short text, so each thread keeps the one it made for as long as
// the default palette it was made from stays the same.
const QPalette &black_text_palette()
{
    thread_local bool made = false;
    thread_local QPalette from;
    thread_local QPalette palette;
    const QPalette current;
    if (!made || current.cacheKey() != from.cacheKey()) {
        from = current;
        palette = current;
        palette.setColor(QPalette::Text, Qt::black);
        made = true;
    }
    return palette;
}

} // namespace

namespace text_painter {

QFont font(const TextLook &look)
{
    QFont font(label_fonts::printing_family(look.font_family));
    font.setPointSize(look.font_size);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    font.setUnderline(look.underline);
    return font;
}

std::unique_ptr<QTextDocument> build_document(const TextLook &look)
{
    const QFont text_font = font(look);
    const QString shown = look.text.isEmpty() ? QStringLiteral(" ") : look.text;

    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(text_font);
    document->setDocumentMargin(0);
    const QString alignment_key = text_rules::normalised_alignment(look.text_alignment);
    Qt::Alignment alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    if (alignment_key == QStringLiteral("left"))
        alignment = Qt::AlignLeft;
    else if (alignment_key == QStringLiteral("right"))
        alignment = Qt::AlignRight;
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    document->setDefaultTextOption(option);

    const QStringList lines = layout_lines(shown);
    const QFontMetricsF metrics(text_font);
    double width = 0.0;
    bool markup = false;
    for (const QString &line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line.isEmpty() ? QStringLiteral(" ") : line));
        markup = markup || needs_markup(line);
    }

    const double factor =
        look.line_spacing == 0.0 ? DEFAULT_LINE_SPACING : std::clamp(look.line_spacing, MIN_LINE_SPACING, MAX_LINE_SPACING);
    const QString line_height = QString::number(factor, 'f', 2);
    // Parsing markup is the larger part of building a text: only a text that
    // the import would change on its way in goes through it.
    if (markup)
        fill_from_markup(document.get(), lines, alignment_key, line_height);
    else
        fill_directly(document.get(), lines, alignment, line_height);
    document->setTextWidth(width + TEXT_WIDTH_PADDING);
    // A block's layout throws its shaped glyphs away once laid out, and
    // painting would shape the text again: they are kept for painting.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);

    // Painting stays within the document, so the document is lengthened below
    // the last line until that line fits whole. Lines keep their pitch and the
    // first baseline stays where it is; the item's box, its handles and
    // centring follow the lengthened document. Measuring the last line lays
    // the document out.
    QTextFrame *root = document->rootFrame();
    QTextFrameFormat root_format = root->frameFormat();
    root_format.setBottomMargin(0.0);
    root->setFrameFormat(root_format);
    // The layout rounds frame margins to whole units: rounding up keeps the line whole.
    const double overhang = std::ceil(last_line_overhang(document.get(), text_font));
    if (overhang > 0.0) {
        root_format.setBottomMargin(overhang);
        root->setFrameFormat(root_format);
    }
    return document;
}

void paint(QPainter *painter, QTextDocument *document, EditingAids)
{
    // QGraphicsTextItem paints its whole box (the exposed rectangle of a
    // rendering is the item's bounding rectangle), clipped to it, with its
    // default text colour as the palette's text colour and no cursor.
    const QRectF box(QPointF(0.0, 0.0), document->size());
    painter->save();
    if (box.isValid())
        painter->setClipRect(box, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = box;
    context.cursorPosition = -1;
    context.palette = black_text_palette();
    document->documentLayout()->draw(painter, context);
    painter->restore();
}

} // namespace text_painter
