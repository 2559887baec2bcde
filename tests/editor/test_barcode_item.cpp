/*
 * Paints barcode and QR code items into images and judges them by the pixels: a scanner reads the
 * symbols back where the build has one, and otherwise dark or red pixels are located and compared
 * with expected positions. paint_item() and to_pixel() share one margin and scale, so a length in
 * item units can be looked up in any painted image. Further tests need no image and check resizing
 * by handles, the records the items read and write, and the errors raised for values that cannot
 * be read or encoded. Several tests look at internal members such as _drawing and _modules to tie
 * the picture to the state behind it.
 */
#include "base/nvx_error.h"
#include "editor/barcode_item.h"
#include "editor/item_kinds.h"
#include "editor/qr_code_item.h"
#include "support/barcode_scan.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// paint_item() and to_pixel() have to use the same offset, or every measured position shifts. The
// white strip also gives the scanner room beside symbols that bring no margin of their own, such
// as EAN-13.
constexpr double MARGIN = 20.0;

Record json(const char *text) { return Record::parse(text); }

// The item painted unselected on white, `scale` pixels per scene unit, with
// MARGIN units of white around its content rectangle: scene x maps to pixel
// (x + MARGIN) * scale.
QImage paint_item(BaseDesignItem *item, double scale)
{
    const QRectF content = item->content_rect();
    // Rounding up keeps a fraction of a pixel from cutting off the right or bottom edge. The
    // default barcode at scale 2 gives (220 + 40) * 2 = 520 by (90 + 40) * 2 = 260 pixels.
    QImage image(int(std::ceil((content.width() + 2 * MARGIN) * scale)), int(std::ceil((content.height() + 2 * MARGIN) * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    // Applied after the scaling, so the shift is in item units. It puts the corner of the content
    // rectangle at (20, 20); to_pixel() leaves out the rectangle's own offset and so relies on a
    // rectangle that starts at (0, 0).
    painter.translate(MARGIN - content.left(), MARGIN - content.top());
    // A default-built option carries no selected state, which keeps selection marks out of the
    // picture.
    QStyleOptionGraphicsItem option;
    item->paint(&painter, &option, nullptr);
    painter.end();
    return image;
}

// The middle of the grey scale: a blurred edge pixel counts as dark once about half of it is
// covered, which is why the measurements below allow one pixel of difference.
bool is_dark(QRgb pixel) { return qGray(pixel) < 128; }

// Pixel range [from, to) of item units [a, b) along one axis.
int to_pixel(double units, double scale) { return int(std::floor((units + MARGIN) * scale)); }

// The first and last dark pixel of a row (or -1, -1).
QPair<int, int> dark_span_in_row(const QImage &image, int y)
{
    // Both stay at -1 when the row has no dark pixel, a value far enough from any expected
    // position to fail the comparisons that use it.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (is_dark(image.pixel(x, y))) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

// The last dark pixel of a column from the top (or -1).
int last_dark_in_column(const QImage &image, int x, int from_y, int to_y)
{
    // Later hits overwrite earlier ones, so gaps within the column do not end the search. to_y
    // itself is not looked at.
    int last = -1;
    for (int y = from_y; y < to_y; ++y)
        if (is_dark(image.pixel(x, y)))
            last = y;
    return last;
}

// The bounding box, in pixels, of the dark pixels inside `area`.
QRect dark_box(const QImage &image, const QRect &area)
{
    // Starts as a null rectangle, which united() ignores, so the first dark pixel becomes the box.
    // If nothing is dark the result is empty, and callers can test for that.
    QRect box;
    // The area is cut to the image first, so callers may pass one that reaches past the edges.
    // QRect::bottom() and right() are the last coordinates inside, hence the comparisons with <=.
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (is_dark(image.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

class TestBarcodeItem : public QObject {
    Q_OBJECT

private slots:
    void underline_is_one_line();
    // Qt Test calls this before the test functions wherever it is declared. Items built without a
    // font take the application's family, so it has to be set before the first item exists.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 10)); }

    void painted_barcode_scans_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("normalized");

        // The check digit is added to the twelve digits: with weights 1 and 3 in turn,
        // 123456789012 sums to 26 + 3 * 22 = 92, and 8 more reach the next multiple of ten.
        QTest::newRow("EAN13") << "EAN13"
                               << "123456789012"
                               << "EAN-13"
                               << "1234567890128";
        // EAN-8 begins with weight 3: 3 * (1 + 3 + 5 + 7) + (2 + 4 + 6) = 60, already a multiple
        // of ten, so the check digit is 0.
        QTest::newRow("EAN8") << "EAN8"
                              << "1234567"
                              << "EAN-8"
                              << "12345670";
        QTest::newRow("UPCA") << "UPCA"
                              << "03600029145"
                              << "UPC-A"
                              << "036000291452";
        // The four Code 128 kinds differ in how characters are coded, but the scanner reports one
        // format for all of them.
        QTest::newRow("Code128A") << "Code128A"
                                  << "NORVIX-128A"
                                  << "Code128"
                                  << "NORVIX-128A";
        QTest::newRow("Code128B") << "Code128B"
                                  << "Norvix b-128"
                                  << "Code128"
                                  << "Norvix b-128";
        QTest::newRow("Code128C") << "Code128C"
                                  << "20240517"
                                  << "Code128"
                                  << "20240517";
        QTest::newRow("Code128Auto") << "Code128Auto"
                                     << "LOTE 0012345678"
                                     << "Code128"
                                     << "LOTE 0012345678";
        QTest::newRow("Standard39") << "Standard39"
                                    << "NVX-39"
                                    << "Code39"
                                    << "NVX-39";
        // Read back as interleaved 2 of 5, which codes digits in pairs; the sample has an even
        // number of digits.
        QTest::newRow("Code25") << "Code25"
                                << "12345678"
                                << "ITF"
                                << "12345678";
    }

    // Painted at its default size, at 2 pixels per scene unit (about what a
    // 203 dpi printer gets), each drawable kind reads back as its value.
    void painted_barcode_scans()
    {
        if (!barcode_scanner_available())
            QSKIP("this build has no barcode scanner");
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QString, normalized);

        BarcodeItem item(kind, value);
        // Checked before the scan, so that a value that could not be encoded shows its reason
        // instead of just an unreadable picture.
        QCOMPARE(item.error_message, QString());
        QCOMPARE(item.value, normalized);
        QCOMPARE(item.rect, QRectF(0, 0, 220, 90));
        // The scan is compared with the stored value and not with the text passed in, because the
        // bars also hold the check digit.
        QCOMPARE(scan_barcode(paint_item(&item, 2.0), format), item.value);
    }

    void giant_barcode_paints_its_bars_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSizeF>("size");
        // At 1000 / 20000 = 0.05 pixels per unit the image is 20040 * 0.05 = 1002 pixels wide and
        // 102 high, although the item itself is huge.
        QTest::newRow("Code 128, 20,000 units wide") << "Code128B"
                                                     << "GIGANTE"
                                                     << "Code128" << QSizeF(20000, 2000);
        QTest::newRow("EAN-13 at the size limit") << "EAN13"
                                                  << "789123456789"
                                                  << "EAN-13" << QSizeF(100000, 100000);
    }

    // Bars at sizes whose oversampled raster could not be allocated are still
    // drawn (painted at a scale that gives an image of about 1000 pixels).
    void giant_barcode_paints_its_bars()
    {
        if (!barcode_scanner_available())
            QSKIP("this build has no barcode scanner");
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QSizeF, size);
        BarcodeItem item(kind, value);
        // The rectangle is set directly, before the first paint, and not through a handle, so no
        // resizing rule plays a part.
        item.rect = QRectF(QPointF(0, 0), size);
        QCOMPARE(scan_barcode(paint_item(&item, 1000.0 / size.width()), format), item.value);
    }

    void painted_qr_code_scans_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("default address") << QRCodeItem::DEFAULT_VALUE << QRCodeItem::DEFAULT_VALUE;
        QTest::newRow("non-ASCII text") << QStringLiteral("Algodão 100% — https://example.com/ç")
                                        << QStringLiteral("Algodão 100% — https://example.com/ç");
        // An empty value is drawn as a symbol holding one blank, yet the record must still say
        // that the value is empty. That is why the test compares the scan with decoded and
        // to_dict() with value.
        QTest::newRow("empty is a space") << QString() << QStringLiteral(" ");
    }

    void painted_qr_code_scans()
    {
        if (!barcode_scanner_available())
            QSKIP("this build has no barcode scanner");
        QFETCH(QString, value);
        QFETCH(QString, decoded);

        QRCodeItem item(value);
        QCOMPARE(item.rect, QRectF(0, 0, 120, 120));
        QCOMPARE(scan_barcode(paint_item(&item, 2.0), QStringLiteral("QRCode")), decoded);
        QCOMPARE(QString::fromStdString(item.to_dict()["value"].get<std::string>()), value);
    }

    // A cached raster must not outlive the value or the size it was made for.
    void repainting_follows_value_and_size()
    {
        if (!barcode_scanner_available())
            QSKIP("this build has no barcode scanner");
        BarcodeItem item(QStringLiteral("Code128B"), QStringLiteral("PRIMEIRO"));
        // This first paint matters beyond its own check: it gives the item the chance to keep a
        // raster that the later steps must not show again.
        QCOMPARE(scan_barcode(paint_item(&item, 2.0), QStringLiteral("Code128")), QStringLiteral("PRIMEIRO"));
        // Only the value changes, and the kind has to remain Code128B, so the next scan still asks
        // for the same format.
        item.set_properties(json(R"({"value": "SEGUNDO"})"));
        QCOMPARE(scan_barcode(paint_item(&item, 2.0), QStringLiteral("Code128")), QStringLiteral("SEGUNDO"));
        item.resize_with_handle(Handle::BottomRight, QPointF(300, 120));
        QCOMPARE(item.rect, QRectF(0, 0, 300, 120));
        QCOMPARE(scan_barcode(paint_item(&item, 2.0), QStringLiteral("Code128")), QStringLiteral("SEGUNDO"));
        // Kind and value arrive together, so the value has to be checked against the new kind. As
        // EAN8 it gains the check digit 0.
        item.set_properties(json(R"({"barcode_kind": "EAN8", "value": "1234567"})"));
        QCOMPARE(scan_barcode(paint_item(&item, 2.0), QStringLiteral("EAN-8")), QStringLiteral("12345670"));
    }

    // The symbol is made again exactly when the text changes.
    void qr_code_follows_its_value()
    {
        if (!barcode_scanner_available())
            QSKIP("this build has no barcode scanner");
        QRCodeItem item(QStringLiteral("PRIMEIRO"));
        // Properties that leave out the value must leave the symbol alone; the scan that follows
        // has to find the first text.
        item.set_properties(json(R"({"rotation": 0, "custom_role": "x"})"));
        QCOMPARE(scan_barcode(paint_item(&item, 2.0), QStringLiteral("QRCode")), QStringLiteral("PRIMEIRO"));
        item.set_properties(json(R"({"value": "SEGUNDO"})"));
        QCOMPARE(scan_barcode(paint_item(&item, 2.0), QStringLiteral("QRCode")), QStringLiteral("SEGUNDO"));
        item.set_properties(json(R"({"value": ""})"));
        // Compares the modules themselves with a fresh encoding of one blank, which shows that
        // changing to an empty value follows the same rule as building an item with one.
        QVERIFY(item._modules == QRCodeItem::_encode(QStringLiteral(" ")));
    }

    // The dark modules are inside a two-module light border within the square.
    void qr_code_keeps_its_quiet_zone()
    {
        QRCodeItem item;
        const double scale = 4.0;
        const QImage image = paint_item(&item, scale);
        const QRect dark = dark_box(image, image.rect());
        // Modules along one side including the light border on both sides. The smallest QR symbol
        // has 21, which gives 21 + 2 * 2 = 25, the lower limit checked below; a module is then 120
        // / 25 = 4.8 units wide.
        const int modules = int(item._modules.size()) + 2 * QRCodeItem::QUIET_ZONE_MODULES;
        const double module = 120.0 / modules;
        QCOMPARE(item._modules.size(), item._modules.first().size());
        QVERIFY(modules >= 25);
        QVERIFY(std::abs(dark.left() - to_pixel(2 * module, scale)) <= 1);
        QVERIFY(std::abs(dark.top() - to_pixel(2 * module, scale)) <= 1);
        // right() is the last dark column itself, so 1 is added to compare it with the position
        // where the light border begins. The same holds for bottom().
        QVERIFY(std::abs(dark.right() + 1 - to_pixel(120 - 2 * module, scale)) <= 1);
        QVERIFY(std::abs(dark.bottom() + 1 - to_pixel(120 - 2 * module, scale)) <= 1);
    }

    void band_heights_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("show_text");
        QTest::addColumn<double>("bar_bottom");
        // The text band takes what the bars leave: 90 - 70.2 = 19.8, which is 22 percent of the
        // height. At a height of 30 that share would be just 6.6, but the band there is 10 high.
        QTest::newRow("default size") << 90.0 << true << 70.2;
        QTest::newRow("30 high") << 30.0 << true << 20.0;
        QTest::newRow("no text") << 90.0 << false << 90.0;
    }

    // Measured on the first bar (the EAN start guard, which reaches the
    // bottom of the bar band), which the centred text never reaches.
    void band_heights()
    {
        QFETCH(double, height);
        QFETCH(bool, show_text);
        QFETCH(double, bar_bottom);

        BarcodeItem item;
        item.rect = QRectF(0, 0, 220, height);
        item.set_properties(Record{{"show_text", show_text}});
        // Guards the expected numbers, which hold for a font whose line height plus 4 exceeds
        // 19.8. With a smaller font the test stops here and not at a puzzling band height.
        QVERIFY(QFontMetricsF(item._human_text_font()).lineSpacing() + 4 > 19.8);

        const QRectF bar_band = item._bar_band();
        QCOMPARE(bar_band.bottom(), bar_bottom);
        // Bars and text together fill the height exactly; without text the band has no height at
        // all.
        QCOMPARE(item._text_band(bar_band).height(), height - bar_bottom);

        const double scale = 10.0;
        const QImage image = paint_item(&item, scale);
        // An EAN-13 symbol is 95 modules wide, so one module here is 220 / 95, about 2.3 units.
        // Half a unit from the left edge therefore lies well within the first bar.
        const int column = to_pixel(0.5, scale);
        const int last = last_dark_in_column(image, column, 0, image.height());
        // last is the final dark row, so last + 1 is where the bars end. The column is searched
        // over the whole height, so a bar running on into the text band would be noticed.
        QVERIFY2(std::abs(last + 1 - to_pixel(bar_bottom, scale)) <= 1, qPrintable(QString::number(last)));
    }

    void code128_margins_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("margin");
        // The margin is 3 percent of the width, held between 2 and 8: 220 gives 6.6, 50 would give
        // 1.5 and gets 2, and 400 would give 12 and gets 8.
        QTest::newRow("Code 128, 220 wide") << "Code128B" << 220.0 << 6.6;
        QTest::newRow("Code 128, 50 wide") << "Code128Auto" << 50.0 << 2.0;
        QTest::newRow("Code 128, 400 wide") << "Code128C" << 400.0 << 8.0;
        QTest::newRow("EAN-13 has none") << "EAN13" << 220.0 << 0.0;
    }

    void code128_margins()
    {
        QFETCH(QString, kind);
        QFETCH(double, width);
        QFETCH(double, margin);

        // The value has to be valid for its kind, or no bars are drawn. Six digits suit all the
        // Code 128 kinds used here, including C, which needs an even count.
        BarcodeItem item(kind, kind == QStringLiteral("EAN13") ? QStringLiteral("123456789012") : QStringLiteral("123456"));
        item.rect = QRectF(0, 0, width, 90);
        QCOMPARE(item._drawing_box(item._bar_band()), QRectF(margin, 0, width - 2 * margin, item._bar_band().height()));

        const double scale = 10.0;
        const QImage image = paint_item(&item, scale);
        // Ten units from the top is inside the bar band, so the row crosses bars and not the text.
        // Code 128 starts and ends with a bar, which makes the outermost dark pixels the edges of
        // the drawing box.
        const auto span = dark_span_in_row(image, to_pixel(10, scale));
        QVERIFY2(std::abs(span.first - to_pixel(margin, scale)) <= 1, qPrintable(QString::number(span.first)));
        QVERIFY2(std::abs(span.second + 1 - to_pixel(width - margin, scale)) <= 1, qPrintable(QString::number(span.second)));
    }

    void human_text_fits_its_band_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("shrunk");
        QTest::newRow("short value keeps its size") << "ABC123" << 220.0 << 90.0 << false;
        // 40 by 30 is also the smallest size that the resize handles allow, so this is the
        // tightest room a user can drag an item to.
        QTest::newRow("long value in a narrow item") << "NORVIX-LOTE-2024-000123" << 40.0 << 30.0 << true;
    }

    void human_text_fits_its_band()
    {
        QFETCH(QString, value);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, shrunk);

        BarcodeItem item(QStringLiteral("Code128B"), value);
        item.rect = QRectF(0, 0, width, height);
        const double scale = 10.0;
        const QImage image = paint_item(&item, scale);
        const QRectF band = item._text_band(item._bar_band());

        // Nothing dark below the bar band but the text, and the text stays inside its band.
        const QRect below(0, to_pixel(band.top(), scale) + 1, image.width(), image.height());
        // The area begins one pixel below the top of the text band, so a blurred lower edge of the
        // bars is not taken for text. It reaches past the bottom of the image, and dark_box() cuts
        // it there.
        const QRect text = dark_box(image, below);
        QVERIFY(!text.isEmpty());
        QVERIFY(text.left() >= to_pixel(band.left(), scale));
        QVERIFY(text.right() < to_pixel(band.right(), scale));
        QVERIFY(text.bottom() < to_pixel(band.bottom(), scale));

        // The outline gives the size of the inked shapes at the unshrunk font, without the spacing
        // around them, so it can be compared with the box of dark pixels divided by the scale.
        QPainterPath outline;
        outline.addText(QPointF(0, 0), item._human_text_font(), value);
        const QRectF natural = outline.boundingRect();
        if (shrunk) {
            // One unit is ten pixels at this scale, so the text must be clearly narrower and not
            // just differently rounded.
            QVERIFY(text.width() / scale < natural.width() - 1.0);
        } else {
            QVERIFY(std::abs(text.width() / scale - natural.width()) <= 0.5);
            QVERIFY(std::abs(text.height() / scale - natural.height()) <= 0.5);
        }
    }

    void error_box_shows_the_reason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("EAN13 too few digits") << "EAN13"
                                              << "12345678901"
                                              << "EAN13 requer 12 dígitos para calcular o dígito verificador."
                                              << "12345678901";
        // The digit given is 7, but the first twelve digits call for 8. The value is kept as typed
        // and the digit is not corrected.
        QTest::newRow("EAN13 wrong check digit") << "EAN13"
                                                 << "1234567890127"
                                                 << "Dígito verificador inválido para EAN13. Esperado: 8."
                                                 << "1234567890127";
        QTest::newRow("Code128C odd length") << "Code128C"
                                             << "12345"
                                             << "Code 128 C aceita apenas números com quantidade par de dígitos."
                                             << "12345";
        // Blanks at both ends are removed before the check fails, so the stored value is the
        // trimmed one. A tab inside the value, as in the next row, stays.
        QTest::newRow("Code128A lower case") << "Code128A"
                                             << " abc "
                                             << "Code 128 A aceita apenas ASCII 0 a 95."
                                             << "abc";
        QTest::newRow("Code128B control character") << "Code128B"
                                                    << "A\tB"
                                                    << "Code 128 B aceita ASCII 32 a 127."
                                                    << "A\tB";
        // Completed and checked, but never drawn.
        QTest::newRow("UPCE valid base") << "UPCE"
                                         << "0123456"
                                         << "UPC-E ainda não foi suportado pelo mecanismo atual."
                                         << "01234565";
        // Number system 2 is refused before a check digit is worked out, so the seven digits are
        // stored alone. In the row above, 0123456 stands for 01234500006, whose weighted sum 3 *
        // 12 + 9 = 45 gives the digit 5.
        QTest::newRow("UPCE bad number system") << "UPCE"
                                                << "2123456"
                                                << "UPC-E exige número de sistema 0 ou 1."
                                                << "2123456";
        // "{{" that does not close on a name is plain text of the value.
        QTest::newRow("EAN13 field not closed") << "EAN13"
                                                << "{{EAN"
                                                << "EAN13 requer 12 dígitos para calcular o dígito verificador."
                                                << "{{EAN";
    }

    // The value as far as normalising got stays in the record; a later good
    // value draws bars again.
    void error_box_shows_the_reason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, stored);

        BarcodeItem item(kind, value);
        QCOMPARE(item.error_message, message);
        // No drawing may remain next to an error, since the item paints the box in place of the
        // bars.
        QVERIFY(!item._drawing);
        QCOMPARE(QString::fromStdString(item.to_dict()["value"].get<std::string>()), stored);

        const double scale = 4.0;
        QImage image = paint_item(&item, scale);
        const QRgb red = qRgb(180, 0, 0);
        // Samples the middle of each side of the 220 by 90 box. On the right and at the bottom 1
        // is subtracted, because the pixel at the full width or height already lies outside.
        QCOMPARE(image.pixel(to_pixel(0, scale), to_pixel(45, scale)), red);
        QCOMPARE(image.pixel(to_pixel(110, scale), to_pixel(0, scale)), red);
        QCOMPARE(image.pixel(to_pixel(220, scale) - 1, to_pixel(45, scale)), red);
        QCOMPARE(image.pixel(to_pixel(110, scale), to_pixel(90, scale) - 1), red);
        // The message is written inside the box in the same dark red; no bars are drawn.
        const QRect inside(to_pixel(6, scale), to_pixel(6, scale), int(208 * scale), int(78 * scale));
        // The area is set in by 6 units on each side (208 = 220 - 12, 78 = 90 - 12), which keeps
        // the outline out of the count. Pale pixels at the edges of letters match neither test and
        // count for nothing.
        int reddish = 0, blackish = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 120 && c.green() < 60 && c.blue() < 60)
                    ++reddish;
                else if (c.red() < 60 && c.green() < 60 && c.blue() < 60)
                    ++blackish;
            }
        }
        QVERIFY(reddish > 50);
        QCOMPARE(blackish, 0);

        // The error has to go away through set_properties() alone, on the same item, and not just
        // in a newly built one.
        item.set_properties(json(R"({"barcode_kind": "Code128B", "value": "OK 1"})"));
        QCOMPARE(item.error_message, QString());
        image = paint_item(&item, scale);
        // Code 128 leaves a light margin at the left, so this spot on the former outline must no
        // longer be red.
        QVERIFY(image.pixel(to_pixel(0, scale), to_pixel(45, scale)) != red);
    }

    void field_value_box_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("EAN13 field") << R"({"type": "barcode", "barcode_kind": "EAN13", "value": "{{EAN}}"})";
        // The digits 789 alone would be refused as too short for EAN-13. One field is enough to
        // exempt the whole value from the kind's rules, since its final text is not known yet.
        QTest::newRow("EAN13 digits and a field") << R"({"type": "barcode", "barcode_kind": "EAN13", "value": "789{{REF}}"})";
        QTest::newRow("Code 128 C two fields")
            << R"({"type": "barcode", "barcode_kind": "Code128C", "value": "{{REFERENCIA}}{{lote}}"})";
        // Turning the text off hides the human-readable line of a drawn barcode but not the field
        // names. UPCE is never drawn either, yet with a field it shows this box and no error.
        QTest::newRow("UPCE field, no text") << R"({"type": "barcode", "barcode_kind": "UPCE", "value": " {{UPC}} ",
                                                 "show_text": false})";
        QTest::newRow("QR address with a field") << R"({"type": "qrcode", "value": "https://exemplo.com.br/{{REF}}"})";
        QTest::newRow("small QR two fields") << R"({"type": "qrcode", "w": 40, "value": "{{REFERENCIA}} {{LOTE}}"})";
    }

    // A value with fields is filled row by row: the item keeps it as written
    // and paints a grey outline on a light fill with the fields named in
    // black inside, never the red box of a value that cannot be encoded.
    void field_value_box()
    {
        QFETCH(QString, record);
        // The UTF-8 buffer is a temporary that lives to the end of this statement, which is long
        // enough for the parser to read it.
        const Record data = json(record.toUtf8().constData());
        std::unique_ptr<BaseDesignItem> item = item_kinds::create_from_record(data);
        QVERIFY(item);
        QCOMPARE(item->to_dict()["value"], data["value"]);
        // QR items have no error text or drawing to look at, so the cast gives null for them and
        // the block is passed over; the pixel checks below apply to both types.
        if (auto *barcode = dynamic_cast<BarcodeItem *>(item.get())) {
            QCOMPARE(barcode->error_message, QString());
            QVERIFY(!barcode->_drawing);
        }

        const double scale = 4.0;
        const QImage image = paint_item(item.get(), scale);
        const QRectF rect = item->content_rect();
        const auto at = [&](double x, double y) { return image.pixelColor(to_pixel(x, scale), to_pixel(y, scale)); };
        const QColor edge = at(rect.center().x(), rect.top());
        // Equal red, green and blue make the outline a true grey, which rules out the dark red of
        // the error box as well as a tinted line.
        QVERIFY2(edge.lightness() < 128 && edge.red() == edge.green() && edge.green() == edge.blue(), qPrintable(edge.name()));
        QVERIFY(at(rect.left() + 2, rect.top() + 2).lightness() > 200);

        // Dark pixels are counted just inside an inset of 6 units, so the outline cannot pass for
        // field names. Red is looked for over the whole image, where none at all is allowed.
        int dark_inside = 0, reddish = 0;
        const QRect inside(to_pixel(rect.left() + 6, scale), to_pixel(rect.top() + 6, scale), int((rect.width() - 12) * scale),
                           int((rect.height() - 12) * scale));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > c.green() + 40)
                    ++reddish;
                else if (c.lightness() < 100 && inside.contains(x, y))
                    ++dark_inside;
            }
        }
        QCOMPARE(reddish, 0);
        QVERIFY2(dark_inside > 100, qPrintable(QString::number(dark_inside)));
    }

    void barcode_resize_data()
    {
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QRectF>("scene_rect");

        // The item stands at (100, 50) with its 220 x 90 rectangle.
        QTest::newRow("br out") << "br" << QPointF(300, 120) << QRectF(100, 50, 300, 120);
        // Pointer positions are in the item's own coordinates. A size of 10 by 5 is raised to the
        // minimum of 40 by 30, and the corner opposite the handle stays put.
        QTest::newRow("br below minimum") << "br" << QPointF(10, 5) << QRectF(100, 50, 40, 30);
        QTest::newRow("bl") << "bl" << QPointF(-20, 100) << QRectF(80, 50, 240, 100);
        // The pointer leaves 220 - 215 = 5 units of width, raised to 40. The right edge stays at
        // 100 + 220 = 320, so the left edge lands on 280 and not under the pointer.
        QTest::newRow("bl below minimum") << "bl" << QPointF(215, 10) << QRectF(280, 50, 40, 30);
        QTest::newRow("tr") << "tr" << QPointF(250, -10) << QRectF(100, 40, 250, 100);
        QTest::newRow("tl out") << "tl" << QPointF(-10, -20) << QRectF(90, 30, 230, 110);
        // The opposite corner is (320, 140) in the scene. Taking the minimum size away from it
        // gives (280, 110).
        QTest::newRow("tl below minimum") << "tl" << QPointF(200, 80) << QRectF(280, 110, 40, 30);
    }

    void barcode_resize()
    {
        QFETCH(QString, handle);
        QFETCH(QPointF, pointer);
        QFETCH(QRectF, scene_rect);

        BarcodeItem item;
        item.setPos(100, 50);
        // The result is dereferenced without a test, so the handle names in the rows have to be
        // ones that handle_from_name() knows.
        item.resize_with_handle(*handle_from_name(handle), pointer);
        // Dragging a left or top handle has to move the item's position and not the origin of its
        // rectangle, which stays at (0, 0).
        QCOMPARE(item.rect.topLeft(), QPointF(0, 0));
        QCOMPARE(QRectF(item.pos(), item.rect.size()), scene_rect);
    }

    void qr_resize_data()
    {
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QRectF>("scene_rect");

        // The item stands at (100, 50) with its 120 square.
        QTest::newRow("br 50 right, 10 down") << "br" << QPointF(170, 130) << QRectF(100, 50, 170, 170);
        // The square follows the larger outward movement: 10 to the right and 80 down make the
        // side 120 + 80 = 200.
        QTest::newRow("br farther down") << "br" << QPointF(130, 200) << QRectF(100, 50, 200, 200);
        // Both directions point inwards by 110, which would leave a side of 10; the smallest
        // square is 30.
        QTest::newRow("br inwards") << "br" << QPointF(10, 10) << QRectF(100, 50, 30, 30);
        QTest::newRow("bl") << "bl" << QPointF(-30, 100) << QRectF(70, 50, 150, 150);
        QTest::newRow("tr") << "tr" << QPointF(100, -40) << QRectF(100, 10, 160, 160);
        // 20 outwards to the left outweighs 60 inwards from the top, so the side is 140. The
        // bottom-right corner stays at (220, 170), which puts the top-left one at (80, 30).
        QTest::newRow("tl keeps bottom-right") << "tl" << QPointF(-20, 60) << QRectF(80, 30, 140, 140);
        QTest::newRow("tl inwards") << "tl" << QPointF(110, 110) << QRectF(190, 140, 30, 30);
    }

    void qr_resize()
    {
        QFETCH(QString, handle);
        QFETCH(QPointF, pointer);
        QFETCH(QRectF, scene_rect);

        QRCodeItem item;
        item.setPos(100, 50);
        item.resize_with_handle(*handle_from_name(handle), pointer);
        QCOMPARE(item.rect.topLeft(), QPointF(0, 0));
        QCOMPARE(QRectF(item.pos(), item.rect.size()), scene_rect);
    }

    void records_key_order_and_defaults_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        // Read when the rows are built, after initTestCase() has set the application font, so the
        // expected family matches what a new item picks up.
        const std::string family = QApplication::font().family().toStdString();
        Record barcode = Record::object();
        barcode["type"] = "barcode";
        // Positions and sizes are floating point and dump as 0.0, while rotation and font size are
        // integers and dump as 0 and 12. The text comparison would fail if an item wrote the other
        // type.
        barcode["x"] = 0.0;
        barcode["y"] = 0.0;
        barcode["w"] = 220.0;
        barcode["h"] = 90.0;
        barcode["value"] = "1234567890128";
        barcode["show_text"] = true;
        barcode["rotation"] = 0;
        barcode["line_spacing"] = 0.8;
        barcode["custom_role"] = "";
        barcode["barcode_kind"] = "EAN13";
        barcode["text_font_family"] = family;
        barcode["text_font_size"] = 12;
        barcode["text_bold"] = false;
        barcode["text_italic"] = false;
        barcode["text_underline"] = false;
        QTest::newRow("barcode") << "barcode" << QString::fromStdString(barcode.dump());

        Record qr = Record::object();
        qr["type"] = "qrcode";
        qr["x"] = 0.0;
        qr["y"] = 0.0;
        qr["w"] = 120.0;
        qr["h"] = 120.0;
        qr["value"] = QRCodeItem::DEFAULT_VALUE.toStdString();
        qr["rotation"] = 0;
        qr["line_spacing"] = 0.8;
        qr["custom_role"] = "";
        QTest::newRow("qrcode") << "qrcode" << QString::fromStdString(qr.dump());
    }

    // A record holding only its type reads every default, and the new item
    // writes them back in the record's key order (dump keeps the order).
    void records_key_order_and_defaults()
    {
        QFETCH(QString, type);
        QFETCH(QString, expected);
        Record record{{"type", type.toStdString()}};
        std::unique_ptr<BaseDesignItem> item(item_kinds::create_from_record(record));
        QVERIFY(item);
        QCOMPARE(QString::fromStdString(item->to_dict().dump()), expected);
    }

    void records_round_trip()
    {
        // Values differ from the defaults wherever the reader looks at them, so a key that was
        // skipped would show up. line_spacing has to be 0.8, because that is what items write
        // whatever they were given, and the EAN-8 value already carries its check digit.
        const Record barcode = json(R"({"type": "barcode", "x": 12.5, "y": -3.0, "w": 180.0, "h": 60.0,
            "value": "12345670", "show_text": false, "rotation": 90, "line_spacing": 0.8,
            "custom_role": "etiqueta", "barcode_kind": "EAN8", "text_font_family": "Liberation Serif",
            "text_font_size": 9, "text_bold": true, "text_italic": true, "text_underline": true})");
        const Record qr = json(R"({"type": "qrcode", "x": 5.0, "y": 6.0, "w": 80.0, "h": 80.0,
            "value": "texto livre", "rotation": 270, "line_spacing": 0.8, "custom_role": "site"})");
        for (const Record &record : {barcode, qr}) {
            std::unique_ptr<BaseDesignItem> item(item_kinds::create_from_record(record));
            QVERIFY(item);
            QCOMPARE(QString::fromStdString(item->to_dict().dump()), QString::fromStdString(record.dump()));
            // The angle must also reach the graphics item itself, not just come back in the
            // record.
            QCOMPARE(item->rotation(), double(record["rotation"].get<int>()));
        }
    }

    void records_reading_rules()
    {
        // line_spacing is written but never read: not even a bad value matters.
        std::unique_ptr<BarcodeItem> barcode(
            BarcodeItem::from_dict(json(R"({"type": "barcode", "line_spacing": "nada", "value": 123456789012, "text_font_size": 0,
                     "show_text": "false", "rotation": 90.7})")));
        const Record written = barcode->to_dict();
        QCOMPARE(written["line_spacing"].get<double>(), 0.8);
        // The number is turned into text and, with no kind given, completed as EAN13 with the
        // check digit 8.
        QCOMPARE(written["value"].get<std::string>(), std::string("1234567890128"));
        QCOMPARE(written["text_font_size"].get<int>(), 1);
        // The string "false" is not empty and therefore reads as true, while the size 0 above is
        // raised to 1 and the angle 90.7 below loses its fraction.
        QCOMPARE(written["show_text"].get<bool>(), true);
        QCOMPARE(written["rotation"].get<int>(), 90);

        std::unique_ptr<QRCodeItem> qr(
            QRCodeItem::from_dict(json(R"({"type": "qrcode", "w": 100, "h": 140, "line_spacing": null})")));
        // A QR code has to be square, so unequal sides are settled in favour of the larger one,
        // and both w and h are then written as 140.
        QCOMPARE(qr->rect, QRectF(0, 0, 140, 140));
        QCOMPARE(qr->to_dict()["w"].get<double>(), 140.0);
        QCOMPARE(qr->to_dict()["h"].get<double>(), 140.0);

        // Keys that are read have to hold a number or text that forms one. This is the opposite of
        // line_spacing above, where the word "nada" goes unnoticed.
        QVERIFY_THROWS_EXCEPTION(NvxError, BarcodeItem::from_dict(json(R"({"text_font_size": "doze"})")));
        QVERIFY_THROWS_EXCEPTION(NvxError, QRCodeItem::from_dict(json(R"({"rotation": "reto"})")));
    }

    // Opening a project with a value no QR symbol can hold fails with the encoder's message.
    void overlong_qr_value_fails_to_open()
    {
        Record record = json(R"({"type": "qrcode", "x": 0, "y": 0, "w": 120, "h": 120})");
        // The largest QR symbol holds 2953 bytes at most, and lower-case letters need the byte
        // mode, so 4000 of them cannot fit.
        record["value"] = std::string(4000, 'x');
        // Caught by hand because the message is checked as well. Only its beginning is compared,
        // which leaves the encoder free to add its own detail.
        try {
            item_kinds::create_from_record(record);
            QFAIL("an overlong QR value was read");
        } catch (const NvxError &error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Não foi possível gerar o QR code")));
        }

        // A failed change leaves the item as it was.
        QRCodeItem item(QStringLiteral("curto"));
        // A copy taken before the failing call. For value and modules to remain in step, the new
        // text has to be encoded before either of them is replaced.
        const qr_symbol::Modules before = item._modules;
        QVERIFY_THROWS_EXCEPTION(NvxError, item.set_properties(record));
        QCOMPARE(item.value, QStringLiteral("curto"));
        QVERIFY(item._modules == before);
    }
};

// "Sublinhado" adds one line under the human-readable text, not the font's
// own underline as well: the pixels that the option adds form one band.
void TestBarcodeItem::underline_is_one_line()
{
    // Two items that differ in a single option, so the pixels that differ between their pictures
    // come from the underline alone.
    BarcodeItem plain;
    BarcodeItem underlined;
    Record values = Record::object();
    values["text_font_size"] = 14;
    plain.set_properties(values);
    values["text_underline"] = true;
    underlined.set_properties(values);
    const QImage a = paint_item(&plain, 4);
    const QImage b = paint_item(&underlined, 4);
    // Needed before the loop, which uses the same coordinates in both images.
    QCOMPARE(a.size(), b.size());
    int bands = 0;
    bool in_band = false;
    for (int y = 0; y < a.height(); ++y) {
        int changed = 0;
        for (int x = 0; x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y);
        // The image is (220 + 40) * 4 = 1040 pixels wide, so more than 260 pixels of a row have to
        // differ. A few stray differences do not count as a line.
        const bool line = changed > a.width() / 4;
        if (line && !in_band)
            ++bands;
        // Neighbouring changed rows merge into one band, so a line several pixels thick counts
        // once, while a second underline with a gap above it would make two.
        in_band = line;
    }
    QCOMPARE(bands, 1);
}

QTEST_MAIN(TestBarcodeItem)
#include "test_barcode_item.moc"
