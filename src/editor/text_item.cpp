#include "editor/text_item.h"

#include "model/content_role.h"
#include "rules/text_rules.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace record_values;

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

double clamped_line_spacing(double value)
{
    return std::clamp(value, MIN_LINE_SPACING, MAX_LINE_SPACING);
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

} // namespace

TextItem::TextItem(const QString &text, QGraphicsItem *parent) : TextItem(text, parent, LayoutLater{})
{
    _apply_font();
}

TextItem::TextItem(const QString &text, QGraphicsItem *parent, LayoutLater)
    : BaseDesignItem(parent), text(text_rules::clean_text(text)), font_family(QGuiApplication::font().family())
{
    _text_item = new QGraphicsTextItem(this);
    _text_item->setDefaultTextColor(Qt::black);
}

QRectF TextItem::content_rect() const
{
    return QRectF(0.0, 0.0, _text_item->textWidth(), _text_item->document()->size().height());
}

QRectF TextItem::boundingRect() const { return _content_bounds(); }

void TextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The child paints the text; the item adds only the selection decoration.
    draw_handles(painter);
}

void TextItem::set_properties(const Record &values)
{
    // Everything is converted before anything is assigned, so that a value
    // that cannot be converted leaves the item as it was.
    const QString role = text_or(values, "custom_role", custom_role);
    const bool uppercase = is_upper_case_role(role);
    const int min_size = uppercase ? 8 : 1;

    QString new_text = text_rules::clean_text(text_at_most_or(values, "text", text, MAX_TEXT_CHARS));
    if (uppercase)
        new_text = new_text.toUpper();
    const QString new_family = text_or(values, "font_family", font_family);
    const int new_size = std::max(min_size, int_at_most_or(values, "font_size", font_size, MAX_FONT_POINTS));
    const bool new_bold = bool_or(values, "bold", bold);
    const bool new_italic = bool_or(values, "italic", italic);
    const bool new_underline = bool_or(values, "underline", underline);
    const int new_rotation = int_or(values, "rotation", rotation_value);
    const double new_spacing = clamped_line_spacing(real_or(values, "line_spacing", line_spacing));
    const QString new_alignment = text_rules::normalised_alignment(text_or(values, "text_alignment", text_alignment));
    const int new_sequence = sequence_or(values, custom_sequence);

    text = new_text;
    font_family = new_family;
    font_size = new_size;
    bold = new_bold;
    italic = new_italic;
    underline = new_underline;
    rotation_value = new_rotation;
    line_spacing = new_spacing;
    text_alignment = new_alignment;
    custom_role = role;
    custom_sequence = new_sequence;

    _apply_font();
}

void TextItem::_apply_font()
{
    QFont font(font_family);
    font.setPointSize(font_size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);

    prepareGeometryChange();
    text = text_rules::clean_text(text);
    const QString shown = text.isEmpty() ? QStringLiteral(" ") : text;

    // A new document is filled in whole before anything lays it out: every
    // change to a document that has been laid out lays all of it out again.
    auto *document = new QTextDocument(_text_item);
    document->setDefaultFont(font);
    document->setDocumentMargin(0);
    const QString alignment_key = text_rules::normalised_alignment(text_alignment);
    Qt::Alignment alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    if (alignment_key == QStringLiteral("left"))
        alignment = Qt::AlignLeft;
    else if (alignment_key == QStringLiteral("right"))
        alignment = Qt::AlignRight;
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    document->setDefaultTextOption(option);

    const QStringList lines = layout_lines(shown);
    const QFontMetricsF metrics(font);
    double width = 0.0;
    QStringList html_lines;
    for (const QString &line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line.isEmpty() ? QStringLiteral(" ") : line));
        html_lines.append(line.isEmpty() ? QString() : escaped_line(line));
    }

    const double factor = line_spacing == 0.0 ? DEFAULT_LINE_SPACING : clamped_line_spacing(line_spacing);
    const QString style = QStringLiteral("text-align:") + alignment_key + QStringLiteral("; line-height:")
                          + QString::number(factor, 'f', 2) + QStringLiteral("; margin:0; padding:0;");
    document->setHtml(QStringLiteral("<div style=\"") + style + QStringLiteral("\">")
                      + html_lines.join(QStringLiteral("<br/>")) + QStringLiteral("</div>"));
    document->setTextWidth(width + TEXT_WIDTH_PADDING);

    // The child paints only within its document, so the document is lengthened
    // below the last line until that line fits whole. Lines keep their pitch and
    // the first baseline stays where it is; the box, the handles and centring
    // follow the lengthened document. Measuring the last line lays the
    // document out.
    QTextFrame *root = document->rootFrame();
    QTextFrameFormat root_format = root->frameFormat();
    root_format.setBottomMargin(0.0);
    root->setFrameFormat(root_format);
    // The layout rounds frame margins to whole units: rounding up keeps the line whole.
    const double overhang = std::ceil(last_line_overhang(document, font));
    if (overhang > 0.0) {
        root_format.setBottomMargin(overhang);
        root->setFrameFormat(root_format);
    }

    // The child's first document belongs to its text control, which deletes it
    // when it is replaced; the documents made here belong to the child.
    QTextDocument *previous = _text_item->document();
    const bool previous_is_ours = previous->parent() == _text_item;
    _text_item->setDocument(document);
    if (previous_is_ours)
        delete previous;
    _text_item->setPos(0.0, 0.0);
    setRotation(rotation_value);
    _notify_visual_change();
}

Record TextItem::to_dict() const
{
    Record record = _record_head();
    record["text"] = text.toStdString();
    record["font_family"] = font_family.toStdString();
    record["font_size"] = font_size;
    record["bold"] = bold;
    record["italic"] = italic;
    record["underline"] = underline;
    record["rotation"] = rotation_value;
    record["line_spacing"] = line_spacing;
    record["text_alignment"] = text_alignment.toStdString();
    record["custom_role"] = custom_role.toStdString();
    record["custom_sequence"] = custom_sequence;
    return record;
}

std::unique_ptr<TextItem> TextItem::from_dict(const Record &record)
{
    // Checked before the item lays the text out.
    // Laid out once, by set_properties, with every value of the record.
    std::unique_ptr<TextItem> item(
        new TextItem(text_at_most_or(record, "text", QStringLiteral("Texto"), MAX_TEXT_CHARS), nullptr, LayoutLater{}));
    item->_place_from_record(record);
    item->set_properties(record);
    return item;
}
