/*
 * Tests the text item of the label editor from its record of properties to the pixels it prints.
 * The first tests feed text and values in and read them back through the item's record. The layout
 * tests compare the item's box with the font metrics and the document of its rich-text child. The
 * last ones work in a scene: they drag the item by the mouse, look for ink on the canvas and in
 * the decoded ZPL, and compare the canvas with the label pixel by pixel. A slot ending in _data
 * fills the table for the slot of the same name, which Qt Test then runs once per row.
 */
#include "base/nvx_error.h"
#include "base/units.h"
#include "dialogs/dialog_style.h"
#include "editor/canvas_view.h"
#include "editor/label_rasterizer.h"
#include "editor/label_scene.h"
#include "editor/text_item.h"
#include "rules/text_rules.h"
#include "support/zpl_decode.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <memory>

namespace {

Record json(const char *text) { return Record::parse(text); }

// Records compare as their JSON text, so that a failure shows both.
QString dump(const Record &record) { return QString::fromStdString(record.dump()); }

// Applies `text` and `values` to a new item in one set_properties call. The text is stored after
// parsing, so it replaces a "text" given in `values`; members left out keep the new item's
// defaults.
std::unique_ptr<TextItem> text_item(const QString &text, const char *values = "{}")
{
    auto item = std::make_unique<TextItem>();
    Record record = json(values);
    record["text"] = text.toStdString();
    item->set_properties(record);
    return item;
}

// The font is read from the child, so expected widths are measured with the font the item really
// lays out, whatever size or family it was given.
QFontMetricsF metrics_of(const TextItem &item) { return QFontMetricsF(item._text_item->font()); }

// Dark pixels of `image` in the rows [top, bottom) and the columns [left, right).
// `widest_row` receives the largest count found in one row.
int dark_pixels(const QImage &image, int top, int bottom, int left, int right, int *widest_row = nullptr)
{
    // One grey level per pixel makes the cut at 128 apply evenly: an antialiased edge pixel
    // lighter than half is not counted as ink.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int total = 0;
    int widest = 0;
    // The band is clamped to the image, so a caller may pass limits beyond its edges: top -3
    // starts at row 0. A band wholly outside, or with bottom not above top, counts 0.
    for (int y = std::max(0, top); y < std::min(grey.height(), bottom); ++y) {
        int in_row = 0;
        for (int x = std::max(0, left); x < std::min(grey.width(), right); ++x)
            in_row += qGray(grey.pixel(x, y)) < 128 ? 1 : 0;
        total += in_row;
        // This is a count of dark pixels in a row, not an unbroken run: dark pixels at columns 3
        // and 9 give 2.
        widest = std::max(widest, in_row);
    }
    if (widest_row)
        *widest_row = widest;
    return total;
}

} // namespace

// Qt Test runs the test slots in the order declared here, with initTestCase before them.
class TestTextItem : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void cleaning_data();
    void cleaning();
    void set_properties_data();
    void set_properties();
    void bad_value_fails_and_changes_nothing_data();
    void bad_value_fails_and_changes_nothing();

    void record_keys_in_order();
    void from_dict_defaults_and_round_trip();

    void layout_of_the_child();
    void box_is_widest_line_plus_eight();
    void runs_of_spaces_keep_their_width();
    void markup_characters_are_shown_literally();
    void empty_text_is_one_space_wide_and_one_line_high();
    void line_separators_data();
    void line_separators();
    void line_spacing_reaches_the_layout();
    void bounds_and_shape();
    void last_line_keeps_its_descenders_data();
    void last_line_keeps_its_descenders();

    void dragging_a_handle_moves_without_resizing();

    void canvas_and_label_show_the_same_text_data();
    void canvas_and_label_show_the_same_text();
};

// The family set here is also what a text without a family falls back to, which
// from_dict_defaults_and_round_trip relies on.
void TestTextItem::initTestCase()
{
    // Metric-stable fonts make widths comparable between runs.
    QGuiApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 10));
}

// --- Cleaning and properties ----------------------------------------------------

void TestTextItem::cleaning_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("cleaned");

    // CR LF must become one line break and a lone CR another. Turning CR and LF into breaks
    // separately would leave a blank line between A and B.
    QTest::newRow("CR LF and CR") << "A\r\nB\rC"
                                  << "A\nB\nC";
    // A line holding nothing but blanks and non-breaking spaces becomes empty. The entity counts
    // in capitals too, and so does the character U+00A0 itself.
    QTest::newRow("&NBSP; between blanks") << QString::fromUtf8(" \t&NBSP;\u00a0 ") << "";
    // Only the content of the entity's line goes; the breaks around it stay, so three lines remain
    // three.
    QTest::newRow("&#160; line") << "x\n&#160;\ny"
                                 << "x\n\ny";
    // Next to other text the entity is left as typed, here and in the following row.
    QTest::newRow("a&nbsp;b kept") << "a&nbsp;b"
                                   << "a&nbsp;b";
    QTest::newRow("&nbsp; with text kept") << "&nbsp;x"
                                           << "&nbsp;x";
    // A line of plain spaces is not emptied: without a non-breaking space in it the rule does not
    // apply.
    QTest::newRow("blank line kept") << "a\n  \nb"
                                     << "a\n  \nb";
    // The final break stays in the text although the layout opens no line for it, as
    // line_separators checks.
    QTest::newRow("trailing LF kept") << "A\n"
                                      << "A\n";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTextItem::cleaning()
{
    // The same input goes through the rule itself, the dialogs' helper and the item's constructor.
    // All three must agree, or a text would change between the dialog and the item.
    QFETCH(QString, input);
    QFETCH(QString, cleaned);

    QCOMPARE(text_rules::clean_text(input), cleaned);
    // The dialogs clean the texts they show by the same rule.
    QCOMPARE(dialog_style::_clean_nbsp_lines(input), cleaned);
    QCOMPARE(TextItem(input).text, cleaned);
}

void TestTextItem::set_properties_data()
{
    // Values applied to a new item ("Texto", size 12, no role), and the
    // members of its record expected afterwards.
    QTest::addColumn<QString>("values");
    // This column names just the members a row is about; set_properties compares those and ignores
    // the rest of the record.
    QTest::addColumn<QString>("expected");

    QTest::newRow("composition upper-cased") << R"({"custom_role": "composition", "text": "100% algodão"})"
                                             << R"({"text": "100% ALGODÃO", "custom_role": "composition", "font_size": 12})";
    // Upper case may lengthen the text: ß becomes SS and the ligature becomes F and I, so 9
    // characters turn into 11. A conversion that maps one character to one character would fail
    // here.
    QTest::newRow("full case mapping") << R"({"custom_role": "special_message", "text": "straße ﬁo"})"
                                       << R"({"text": "STRASSE FIO"})";
    // A field keeps its name where upper case would make it another field.
    QTest::newRow("upper case and fields") << R"({"custom_role": "special_message",
                                                  "text": "lote {{lote}} {{straße}} {{Ref_1}} {{ fim}}"})"
                                           << R"({"text": "LOTE {{LOTE}} {{straße}} {{REF_1}} {{ FIM}}"})";
    // The record carries no text, so setting the role alone must convert the text the item already
    // holds.
    QTest::newRow("role upper-cases the current text") << R"({"custom_role": "product_origin"})"
                                                       << R"({"text": "TEXTO"})";
    QTest::newRow("cnpj role") << R"({"custom_role": "manufacturer_cnpj", "text": "ç"})"
                               << R"({"text": "Ç"})";
    // This role neither changes the case nor raises the size: 5 stays 5, unlike in the next row.
    QTest::newRow("grade keeps case") << R"({"custom_role": "grade", "text": "pmg", "font_size": 5})"
                                      << R"({"text": "pmg", "font_size": 5})";
    // The minimum size depends on the role: 5 is raised to 8 here, stays 5 without a role, and
    // without a role 0 is raised to 1.
    QTest::newRow("special_message size 5 -> 8") << R"({"custom_role": "special_message", "font_size": 5})"
                                                 << R"({"font_size": 8})";
    QTest::newRow("free size 5") << R"({"font_size": 5})"
                                 << R"({"font_size": 5})";
    QTest::newRow("free size 0 -> 1") << R"({"font_size": 0})"
                                      << R"({"font_size": 1})";
    // Digits in a string are read as a number, and a real rotation is cut, not rounded: 90.7 gives
    // 90, not 91.
    QTest::newRow("size as text, real truncated") << R"({"font_size": "14", "rotation": 90.7})"
                                                  << R"({"font_size": 14, "rotation": 90})";
    // Line spacing is held between 0.7 and 1.0. A value outside moves to the nearer end and is no
    // error.
    QTest::newRow("line spacing 0.5 -> 0.7") << R"({"line_spacing": 0.5})"
                                             << R"({"line_spacing": 0.7})";
    QTest::newRow("line spacing 1.5 -> 1.0") << R"({"line_spacing": 1.5})"
                                             << R"({"line_spacing": 1.0})";
    QTest::newRow("line spacing as text") << R"({"line_spacing": "0.9"})"
                                          << R"({"line_spacing": 0.9})";
    QTest::newRow("alignment Right") << R"({"text_alignment": "Right"})"
                                     << R"({"text_alignment": "right"})";
    QTest::newRow("alignment LEFT") << R"({"text_alignment": "LEFT"})"
                                    << R"({"text_alignment": "left"})";
    // An alignment that is not known falls back to "center" instead of failing, unlike an
    // unreadable number. The known words match in any letter case.
    QTest::newRow("alignment justify") << R"({"text_alignment": "justify"})"
                                       << R"({"text_alignment": "center"})";
    QTest::newRow("alignment empty") << R"({"text_alignment": ""})"
                                     << R"({"text_alignment": "center"})";
    // A string is true when it is not empty, whatever it says, so the text "false" turns bold on.
    // The number 1 is true and the empty string is false.
    QTest::newRow("truth values") << R"({"bold": "false", "italic": 1, "underline": ""})"
                                  << R"({"bold": true, "italic": true, "underline": false})";
    QTest::newRow("sequence number") << R"({"custom_sequence": 3})"
                                     << R"({"custom_sequence": 3})";
    // Empty and null both read as sequence 0, while "1.5" is refused in
    // bad_value_fails_and_changes_nothing.
    QTest::newRow("sequence empty") << R"({"custom_sequence": ""})"
                                    << R"({"custom_sequence": 0})";
    QTest::newRow("sequence null") << R"({"custom_sequence": null})"
                                   << R"({"custom_sequence": 0})";
    // In a raw string the backslash escapes reach the JSON parser as written, and it is the parser
    // that turns them into CR and LF.
    QTest::newRow("text CR LF / CR") << R"({"text": "A\r\nB\rC"})"
                                     << R"({"text": "A\nB\nC"})";
    // The family is stored without checking that such a font is installed, so a record keeps its
    // family on a machine that lacks it.
    QTest::newRow("family taken as it stands") << R"({"font_family": "No Such Family"})"
                                               << R"({"font_family": "No Such Family"})";
}

void TestTextItem::set_properties()
{
    QFETCH(QString, values);
    QFETCH(QString, expected);

    // Each row starts from a new item, so members missing from `values` have their defaults and no
    // row depends on another.
    TextItem item;
    item.set_properties(Record::parse(values.toStdString()));
    const Record record = item.to_dict();
    const Record wanted = Record::parse(expected.toStdString());
    for (auto it = wanted.begin(); it != wanted.end(); ++it)
        QCOMPARE(dump(record.at(it.key())), dump(it.value()));
}

void TestTextItem::bad_value_fails_and_changes_nothing_data()
{
    // Every row pairs a valid new text with one unreadable value. An item that applied members one
    // by one could already hold "novo" when the bad one fails.
    QTest::addColumn<QString>("values");

    QTest::newRow("font_size abc") << R"({"text": "novo", "font_size": "abc"})";
    QTest::newRow("rotation not a number") << R"({"text": "novo", "rotation": "noventa"})";
    QTest::newRow("line_spacing not a number") << R"({"text": "novo", "line_spacing": "x"})";
    QTest::newRow("sequence not whole") << R"({"text": "novo", "custom_sequence": "1.5"})";
}

void TestTextItem::bad_value_fails_and_changes_nothing()
{
    QFETCH(QString, values);
    Record record = Record::parse(values.toStdString());

    TextItem item;
    // The whole record is kept, not just the text, so a partial change of another recorded member
    // shows as well.
    const Record before = item.to_dict();
    QVERIFY_THROWS_EXCEPTION(NvxError, item.set_properties(record));
    QCOMPARE(dump(item.to_dict()), dump(before));

    // Loading must refuse the same values: from_dict has to fail rather than return an item with a
    // default in place of the bad member.
    record["type"] = "text";
    QVERIFY_THROWS_EXCEPTION(NvxError, TextItem::from_dict(record));
}

// --- Records ---------------------------------------------------------------------

void TestTextItem::record_keys_in_order()
{
    TextItem item(QStringLiteral("Olá"));
    // The y is a whole number on purpose of the checks below: it must still be written as a real
    // number, like 10.5.
    item.setPos(10.5, 20);
    const Record record = item.to_dict();

    QStringList keys;
    for (auto it = record.begin(); it != record.end(); ++it)
        keys << QString::fromStdString(it.key());
    // The whole list is compared, so a key that is added, dropped or moved fails the test.
    // Iterating the record gives the order in which the keys are stored.
    QCOMPARE(keys, QStringList({"type", "x", "y", "text", "font_family", "font_size", "bold", "italic", "underline", "rotation",
                                "line_spacing", "text_alignment", "custom_role", "custom_sequence"}));
    QCOMPARE(dump(record.at("type")), QStringLiteral("\"text\""));
    QVERIFY(record.at("x").is_number_float());
    QVERIFY(record.at("y").is_number_float());
    QCOMPARE(record.at("x").get<double>(), 10.5);
    QCOMPARE(QString::fromStdString(record.at("text").get<std::string>()), QStringLiteral("Olá"));
    QVERIFY(record.at("font_size").is_number_integer());
    QVERIFY(record.at("rotation").is_number_integer());
    QVERIFY(record.at("custom_sequence").is_number_integer());
    QVERIFY(record.at("bold").is_boolean());
    QVERIFY(record.at("line_spacing").is_number_float());
}

void TestTextItem::from_dict_defaults_and_round_trip()
{
    std::unique_ptr<TextItem> bare(TextItem::from_dict(json(R"({"type": "text"})")));
    QCOMPARE(bare->pos(), QPointF(0, 0));
    Record expected = json(R"({"type": "text", "x": 0.0, "y": 0.0, "text": "Texto", "font_family": "",
        "font_size": 12, "bold": false, "italic": false, "underline": false, "rotation": 0, "line_spacing": 0.8,
        "text_alignment": "center", "custom_role": "", "custom_sequence": 0})");
    // The default family is the application font's, which is known only at run time, so it is
    // filled in here rather than written in the literal.
    expected["font_family"] = QGuiApplication::font().family().toStdString();
    QCOMPARE(dump(bare->to_dict()), dump(expected));

    // A missing size reads as 12 and is then raised to the role's minimum only when needed.
    std::unique_ptr<TextItem> role(TextItem::from_dict(json(R"({"custom_role": "composition", "x": 3, "y": 4.5})")));
    QCOMPARE(role->pos(), QPointF(3, 4.5));
    QCOMPARE(role->font_size, 12);
    // The missing text first takes its default "Texto", and the role then puts it in capitals.
    QCOMPARE(role->text, QStringLiteral("TEXTO"));

    // Apart from the type, each member differs from its default, so one lost on the way in or out
    // is noticed. The text is already in capitals because the composition role would otherwise
    // change it and the records would differ.
    const Record full = json(R"({"type": "text", "x": 12.25, "y": -3.5, "text": "LINHA 1\nLINHA 2",
        "font_family": "Liberation Serif", "font_size": 9, "bold": true, "italic": true, "underline": true,
        "rotation": 270, "line_spacing": 0.95, "text_alignment": "right", "custom_role": "composition",
        "custom_sequence": 4})");
    std::unique_ptr<TextItem> item(TextItem::from_dict(full));
    QCOMPARE(dump(item->to_dict()), dump(full));
    QCOMPARE(item->rotation(), 270.0);
}

// --- Layout ------------------------------------------------------------------------

void TestTextItem::layout_of_the_child()
{
    auto item = text_item(QStringLiteral("Texto"), R"({"font_family": "Liberation Serif", "font_size": 20,
        "bold": true, "italic": true, "underline": true, "text_alignment": "right", "rotation": 90})");
    QGraphicsTextItem *child = item->_text_item;

    // The child belongs to the item and sits at its origin, so positions in the child's document
    // are also positions in the item. last_line_keeps_its_descenders relies on this.
    QCOMPARE(child->parentItem(), item.get());
    QCOMPARE(child->pos(), QPointF(0, 0));
    QCOMPARE(child->defaultTextColor(), QColor(Qt::black));
    QCOMPARE(child->font().family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(child->font().pointSize(), 20);
    QVERIFY(child->font().bold());
    QVERIFY(child->font().italic());
    QVERIFY(child->font().underline());
    // Qt gives a text document a margin of its own by default. With it the lines would start
    // inside the box and the document's height would exceed that of its lines.
    QCOMPARE(child->document()->documentMargin(), 0.0);
    QCOMPARE(child->document()->defaultTextOption().wrapMode(), QTextOption::NoWrap);
    QCOMPARE(child->document()->defaultTextOption().alignment(), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(item->rotation(), 90.0);

    // Only the alignment is passed: an existing text must be realigned, not just one that is being
    // created.
    item->set_properties(json(R"({"text_alignment": "center"})"));
    QCOMPARE(child->document()->defaultTextOption().alignment(), Qt::Alignment(Qt::AlignCenter));
    // The block is checked besides the document's default option. Qt::AlignCenter also holds a
    // vertical flag, so the mask keeps the horizontal part for the comparison.
    QCOMPARE(child->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::Alignment(Qt::AlignHCenter));
}

void TestTextItem::box_is_widest_line_plus_eight()
{
    // The widest line is neither the first nor the last, and one line is empty, so a width taken
    // from a fixed line would be wrong.
    auto item = text_item(QStringLiteral("a\nwwwww\n\nb"));
    const QFontMetricsF metrics = metrics_of(*item);
    QCOMPARE(item->content_rect().topLeft(), QPointF(0, 0));
    QCOMPARE(item->content_rect().width(), metrics.horizontalAdvance(QStringLiteral("wwwww")) + 8);
    QCOMPARE(item->content_rect().height(), item->_text_item->document()->size().height());
}

void TestTextItem::runs_of_spaces_keep_their_width()
{
    auto one = text_item(QStringLiteral("a b"));
    auto two = text_item(QStringLiteral("a  b"));
    const double space = metrics_of(*one).horizontalAdvance(QLatin1Char(' '));
    QVERIFY(space > 0);

    // Both boxes contain the same 8 extra units, which cancel out and leave exactly one space of
    // difference.
    QCOMPARE(two->content_rect().width() - one->content_rect().width(), space);
    // The laid-out line itself keeps the second space (HTML would collapse it).
    QVERIFY(qAbs(two->_text_item->document()->idealWidth() - one->_text_item->document()->idealWidth() - space) < 0.5);
    // The document holds the run of spaces as U+00A0. toRawText shows them as they are, whereas
    // toPlainText would turn them back into ordinary spaces.
    QCOMPARE(two->_text_item->document()->toRawText(), QString::fromUtf8("a\u00a0\u00a0b"));
}

void TestTextItem::markup_characters_are_shown_literally()
{
    auto item = text_item(QStringLiteral("x<y & z>w &amp; <b>n</b>"));
    // The text must come back character for character: a parser of markup would shorten "&amp;" to
    // "&" and drop the tags.
    QCOMPARE(item->_text_item->toPlainText(), QStringLiteral("x<y & z>w &amp; <b>n</b>"));
    QVERIFY(!item->_text_item->document()->firstBlock().begin().fragment().charFormat().font().bold());
}

void TestTextItem::empty_text_is_one_space_wide_and_one_line_high()
{
    auto empty = text_item(QString());
    auto one_line = text_item(QStringLiteral("X"));
    const QFontMetricsF metrics = metrics_of(*empty);

    // An empty text is measured as if it held one space, so its box keeps a width and a line's
    // height.
    QCOMPARE(empty->content_rect().width(), metrics.horizontalAdvance(QLatin1Char(' ')) + 8);
    QVERIFY(empty->content_rect().height() > 0);
    QCOMPARE(empty->content_rect().height(), one_line->content_rect().height());
    // The space that gives the box its size must not leak into the text or the record, which both
    // stay empty.
    QCOMPARE(empty->text, QString());
    QCOMPARE(dump(empty->to_dict().at("text")), QStringLiteral("\"\""));
}

void TestTextItem::line_separators_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");

    QTest::newRow("one line") << "A" << 1;
    // A separator at the end closes its line and opens no other. An empty line in the middle does
    // count, so "A", an empty line and "B" make 3.
    QTest::newRow("final LF opens no line") << "A\n" << 1;
    QTest::newRow("LF") << "A\nB" << 2;
    QTest::newRow("empty middle line") << "A\n\nB" << 3;
    QTest::newRow("CR LF") << "A\r\nB" << 2;
    QTest::newRow("VT") << "A\vB" << 2;
    QTest::newRow("FF") << "A\fB" << 2;
    // The literal is split because a hexadecimal escape takes every hex digit that follows:
    // written together, the B would become part of the character code.
    QTest::newRow("FS") << "A\x1c"
                           "B"
                        << 2;
    QTest::newRow("GS") << "A\x1d"
                           "B"
                        << 2;
    QTest::newRow("RS") << "A\x1e"
                           "B"
                        << 2;
    QTest::newRow("NEL") << QString::fromUtf8("A\u0085B") << 2;
    QTest::newRow("LS") << QString::fromUtf8("A\u2028B") << 2;
    QTest::newRow("PS") << QString::fromUtf8("A\u2029B") << 2;
    // The rule for a final separator is the same for the Unicode ones as for LF.
    QTest::newRow("PS final") << QString::fromUtf8("A\u2029") << 1;
}

void TestTextItem::line_separators()
{
    QFETCH(QString, text);
    QFETCH(int, lines);

    // Lines are counted through the height: the item must be as tall as a text of `lines` lines
    // joined by plain LF. For 3 the reference is three lines of "A".
    QStringList reference_lines;
    for (int i = 0; i < lines; ++i)
        reference_lines << QStringLiteral("A");
    auto reference = text_item(reference_lines.join(QLatin1Char('\n')));
    auto item = text_item(text);

    QCOMPARE(item->content_rect().height(), reference->content_rect().height());
    // The stored text keeps its separators; only the layout splits at them.
    QCOMPARE(item->text, text_rules::clean_text(text));
}

void TestTextItem::line_spacing_reaches_the_layout()
{
    // These are the two ends of the accepted range. With three lines there are two pitches to
    // shorten, so the box must come out lower.
    auto tight = text_item(QStringLiteral("A\nB\nC"), R"({"line_spacing": 0.7})");
    auto loose = text_item(QStringLiteral("A\nB\nC"), R"({"line_spacing": 1.0})");
    QVERIFY2(tight->content_rect().height() < loose->content_rect().height(),
             qPrintable(QStringLiteral("%1 vs %2").arg(tight->content_rect().height()).arg(loose->content_rect().height())));
}

void TestTextItem::bounds_and_shape()
{
    auto item = text_item(QStringLiteral("Texto"));
    const QRectF box = item->content_rect();
    // Qt expects an item to paint within its bounding rectangle, so the 8 units on each side are
    // the room for what is drawn around the box.
    QCOMPARE(item->boundingRect(), box.adjusted(-8, -8, 8, 8));

    // Qt uses the shape to decide what a click hits. The corners' circles must belong to it, but
    // the empty margin between them must not.
    const QPainterPath shape = item->shape();
    QVERIFY(shape.contains(box.center()));
    // Inside the handle circles just outside each corner.
    QVERIFY(shape.contains(box.topLeft() + QPointF(-2, -2)));
    QVERIFY(shape.contains(box.bottomRight() + QPointF(2, 2)));
    // Outside both the box and the circles, though within the bounding rectangle.
    QVERIFY(!shape.contains(box.topLeft() + QPointF(-6, -6)));
    QVERIFY(!shape.contains(QPointF(box.center().x(), box.top() - 5)));
}

// A line height factor below 1 shortens the pitch of the lines, not the
// glyphs: the box must still hold the last line's descenders and underline,
// on the canvas and on the printed label alike.
void TestTextItem::last_line_keeps_its_descenders_data()
{
    QTest::addColumn<double>("line_spacing");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("underline");

    // The lower limit, the default and the upper limit of the spacing; three texts at each make
    // nine rows.
    for (const double spacing : {0.7, 0.8, 1.0}) {
        const QByteArray factor = QByteArray::number(spacing, 'f', 1);
        QTest::newRow("descenders " + factor) << spacing << QStringLiteral("Fabricado no Brasil - gjpqy") << false;
        QTest::newRow("descenders, second line " + factor) << spacing << QStringLiteral("ABC\ngjpqy") << false;
        // The letter m has nothing below the baseline, so ink found there can only be the
        // underline.
        QTest::newRow("underline " + factor) << spacing << QStringLiteral("mmmmmm") << true;
    }
}

void TestTextItem::last_line_keeps_its_descenders()
{
    QFETCH(double, line_spacing);
    QFETCH(QString, text);
    QFETCH(bool, underline);

    CanvasView view;
    view.resize(500, 300);
    auto created = std::make_unique<TextItem>();
    Record values = Record::object();
    values["text"] = text.toStdString();
    values["font_size"] = 12;
    values["line_spacing"] = line_spacing;
    values["underline"] = underline;
    created->set_properties(values);
    created->setPos(30, 60);
    // The scene takes ownership of the item, and the returned pointer is used from here on because
    // `created` is empty after the move.
    TextItem *item = static_cast<TextItem *>(view.scene_obj->add_design_item(std::move(created)));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Baseline and descent of the last line, in scene units.
    QTextDocument *document = item->_text_item->document();
    const QTextBlock block = document->lastBlock();
    const QTextLine line = block.layout()->lineAt(block.layout()->lineCount() - 1);
    // The line's position is relative to its block's layout, and the layout's to the document,
    // whose origin is the item's. Adding up the three and the ascent gives the baseline in the
    // scene, which holds because the item is not rotated.
    const double baseline = item->y() + block.layout()->position().y() + line.y() + line.ascent();
    const double descent = line.descent();
    const double left = item->x();
    const double right = item->x() + item->content_rect().width();
    // The box holds the line whole.
    QVERIFY2(item->y() + item->content_rect().bottom() >= baseline + descent,
             qPrintable(QStringLiteral("box ends at %1, the line at %2")
                            .arg(item->y() + item->content_rect().bottom())
                            .arg(baseline + descent)));

    // Descenders reach well below the baseline; an underline lies just under it.
    const double band_top = underline ? baseline + 0.2 : baseline + descent * 0.4;
    // For descenders the band starts at 40% of the descent, clear of letters that dip slightly
    // under the baseline: with a descent of 5 it runs from 2 to 5 units below.
    const double band_bottom = baseline + descent;
    const double underline_share = 0.8;
    // Takes off the 8 units that the box adds to its widest line, so the share of 0.8 is measured
    // against the text alone.
    const double text_width = right - left - 8;

    // The canvas at zoom 1: one scene unit per pixel.
    const QImage canvas = view.viewport()->grab().toImage();
    // The view may place the scene away from its corner, so each scene position needs this offset
    // before it becomes a pixel of the grabbed image.
    const QPoint offset = view.mapFromScene(QPointF(0, 0));
    int widest = 0;
    // Rounding outwards takes in rows the band covers in part: a band from 75.2 to 78.6 counts
    // rows 75 to 78, since the lower limit 79 is excluded.
    const int canvas_ink = dark_pixels(canvas, int(std::floor(band_top)) + offset.y(), int(std::ceil(band_bottom)) + offset.y(),
                                       int(left) + offset.x(), int(std::ceil(right)) + offset.x(), &widest);
    // An underline is thin but long, so its widest row is measured. Descenders are short and
    // scattered, so their ink is summed over the band.
    if (underline)
        QVERIFY2(widest >= underline_share * text_width, qPrintable(QStringLiteral("canvas: %1 pixels in a row").arg(widest)));
    else
        QVERIFY2(canvas_ink >= 8, qPrintable(QStringLiteral("canvas: %1 dark pixels").arg(canvas_ink)));

    // The printed bitmap as the ZPL program carries it, at 203 dpi.
    ZplProgram program;
    QString problem;
    QVERIFY2(decode_zpl(build_zpl_from_canvas(*view.scene_obj, 203), &program, &problem), qPrintable(problem));
    // Dots per scene unit: 203 / 25.4 is about 7.99 dots per millimetre, divided by the scene
    // units in a millimetre. No offset is added as on the canvas, so the bitmap is taken to start
    // at the scene's origin.
    const double dots = 203 / 25.4 / MM_TO_PX;
    // This call overwrites `widest`, so the check below sees the printed dots and no longer the
    // canvas.
    const int printed_ink = dark_pixels(program.bitmap, int(std::floor(band_top * dots)), int(std::ceil(band_bottom * dots)),
                                        int(left * dots), int(std::ceil(right * dots)), &widest);
    if (underline)
        QVERIFY2(widest >= underline_share * text_width * dots, qPrintable(QStringLiteral("ZPL: %1 dots in a row").arg(widest)));
    else
        QVERIFY2(printed_ink >= 8, qPrintable(QStringLiteral("ZPL: %1 dots").arg(printed_ink)));
}

// --- Handles ---------------------------------------------------------------------------

// A text has no resize rule: its corner handles never resize it, and a drag
// that starts on one moves the text like a drag from its middle.
void TestTextItem::dragging_a_handle_moves_without_resizing()
{
    QGraphicsScene scene(0, 0, 400, 300);
    QGraphicsView view(&scene);
    view.setSceneRect(scene.sceneRect());
    // The view is 40 pixels larger than the scene each way, so the whole scene fits and the points
    // computed below need no scrolling.
    view.resize(440, 340);
    auto *item = new TextItem(QStringLiteral("Arraste"));
    scene.addItem(item);
    item->setPos(100, 100);
    item->setSelected(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QRectF box = item->content_rect();
    const QPointF corner = item->mapToScene(box.bottomRight());

    // Asks for the resize directly, without the mouse: a text must ignore it, keeping both its box
    // and its position.
    item->resize_with_handle(Handle::BottomRight, box.bottomRight() + QPointF(50, 40));
    QCOMPARE(item->content_rect(), box);
    QCOMPARE(item->pos(), QPointF(100, 100));

    // A real drag by the bottom-right handle.
    const QPoint press = view.mapFromScene(corner + QPointF(1, 1));
    // The press lands one unit outside the corner, within the handle's circle but not in the box,
    // so it tests the handle and not the text.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, press);
    QVERIFY(!item->_resize_handle);
    // The five steps of 10 and 8 pixels end at (50, 40), where the button is released, so the item
    // must go from (100, 100) to (150, 140).
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(view.viewport(), press + QPoint(10 * step, 8 * step));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, press + QPoint(50, 40));

    QCOMPARE(item->content_rect(), box);
    QCOMPARE(item->pos(), QPointF(150, 140));
    QVERIFY(!item->_resize_handle);

    // The same drag from the middle of the text.
    const QPoint middle = view.mapFromScene(item->mapToScene(box.center()));
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(view.viewport(), middle + QPoint(10 * step, 8 * step));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, middle + QPoint(50, 40));
    // The second drag begins where the first ended: 150 + 50 and 140 + 40.
    QCOMPARE(item->pos(), QPointF(200, 180));
    QCOMPARE(item->content_rect(), box);
}

// --- One painter for the canvas and the label ----------------------------------

void TestTextItem::canvas_and_label_show_the_same_text_data()
{
    QTest::addColumn<QString>("values");
    QTest::newRow("centred") << QStringLiteral(R"({"text":"Algodão 100%"})");
    QTest::newRow("left, two lines, bold") << QStringLiteral(
        R"({"text":"Lavar à mão\nNão torcer","text_alignment":"left","bold":true})");
    QTest::newRow("right, underlined, tight lines")
        << QStringLiteral(R"({"text":"gjpqy\ngjpqy","text_alignment":"right","underline":true,"line_spacing":0.7})");
    QTest::newRow("rotated, italic") << QStringLiteral(R"({"text":"Made in Brasil","italic":true,"rotation":90})");
    // The one row that may leave both pictures blank; the check on dark pixels below makes an
    // exception for it.
    QTest::newRow("empty") << QStringLiteral(R"({"text":""})");
}

void TestTextItem::canvas_and_label_show_the_same_text()
{
    // The canvas shows the text through the rich-text child; the label paints
    // it through the text painter. Both must give the very same pixels.
    QFETCH(QString, values);
    LabelScene scene;
    LabelConfig config;
    config.width_mm = 100;
    config.height_mm = 80;
    scene.set_config(config);
    auto item = TextItem::from_dict(Record::parse(values.toStdString()));
    // The records hold no x or y, so from_dict leaves the item at the origin and it is placed
    // here.
    item->setPos(120, 120);
    BaseDesignItem *text = scene.add_design_item(std::move(item));
    // Taken in scene coordinates, so the rotated row is framed whole, and fixed before the first
    // render so that both pictures show the same area.
    const QRectF source = text->sceneBoundingRect().adjusted(-4, -4, 4, 4);

    const auto render = [&scene, &source] {
        // Three pixels per scene unit, after rounding the size to whole units: a width of 61.4
        // gives 183 pixels. Ignoring the aspect ratio below stretches the area to fit, equally for
        // both pictures.
        QImage image(source.size().toSize() * 3, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        scene.render(&painter, QRectF(image.rect()), source, Qt::IgnoreAspectRatio);
        return image;
    };
    const QImage canvas = render();
    QImage label;
    {
        // Both renders use the same lambda and the same area, so this object, alive during the
        // second one, is the only difference between them. Rendering after the block would compare
        // the canvas with itself.
        const LabelScene::OutputRender output(&scene);
        label = render();
    }
    // Two blank pictures would be equal as well, so the label must show some ink unless the text
    // is empty.
    QVERIFY(dark_pixels(label, 0, label.height(), 0, label.width()) > 0 || values.contains(QLatin1String("\"\"")));
    QCOMPARE(label, canvas);
}

// Supplies the main function with the application object that fonts, views and scenes need. The
// class is declared in a source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestTextItem)
#include "test_text_item.moc"
