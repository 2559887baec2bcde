#include "base/nvx_error.h"
#include "output/row_bitmap.h"
#include "output/zpl_encoding.h"
#include "render/label_renderer.h"
#include "render/print_image.h"
#include "support/care_label_fixture.h"

#include <QImage>
#include <QtTest>

#include <cstring>
#include <tuple>

namespace {

Record item(std::initializer_list<std::pair<const char *, Record>> members)
{
    Record r = Record::object();
    for (const auto &member : members)
        r[member.first] = member.second;
    return r;
}

Record care_symbols_at(double x, double y, int rotation)
{
    Record group = item({{"type", "laundry_symbols"}, {"x", x}, {"y", y}, {"rotation", rotation}});
    Record paths = Record::array();
    for (const QString &path : five_care_symbols())
        paths.push_back(path.toStdString());
    group["symbol_paths"] = paths;
    return group;
}

// Texts, barcodes with their digits, QR codes, frames and care symbols,
// upright and turned by quarter turns, over the band edges of small bands;
// slanted frames and a text in the upper part, care symbols upright and
// upside down in the lower part. On a square label (the same scale across
// and down) the toolkit draws a slanted line from where the clip lets it
// start, so the bands' edges must keep off them.
std::vector<Record> mixed_items()
{
    return {
        item({{"type", "frame"}, {"x", 3.0}, {"y", 3.0}, {"w", 370.0}, {"h", 370.0}, {"line_width_h", 2}, {"line_width_v", 3}}),
        item({{"type", "frame"}, {"x", 60.0}, {"y", 40.0}, {"w", 208.93}, {"h", 78.44}, {"line_width_h", 2}, {"rotation", 330}}),
        item({{"type", "frame"}, {"x", 150.0}, {"y", 30.0}, {"w", 120.0}, {"h", 50.0}, {"line_width_v", 5}, {"rotation", 15}}),
        item({{"type", "text"}, {"x", 200.0}, {"y", 90.0}, {"text", "LAVAR À MÃO"}, {"font_size", 10}, {"rotation", 15}}),
        item({{"type", "text"},
              {"x", 12.0},
              {"y", 150.5},
              {"text", "COMPOSIÇÃO\n100% ALGODÃO gjpqy"},
              {"font_size", 11},
              {"underline", true}}),
        item({{"type", "text"}, {"x", 330.0}, {"y", 160.0}, {"text", "FEITO NO BRASIL"}, {"font_size", 9}, {"rotation", 90}}),
        item({{"type", "text"}, {"x", 200.0}, {"y", 150.0}, {"text", "Tg"}, {"font_size", 48}, {"italic", true}}),
        item({{"type", "barcode"},
              {"x", 20.0},
              {"y", 200.0},
              {"w", 150.0},
              {"h", 70.0},
              {"barcode_kind", "EAN13"},
              {"value", "789123456789"}}),
        item({{"type", "barcode"},
              {"x", 330.0},
              {"y", 300.0},
              {"w", 140.0},
              {"h", 40.0},
              {"barcode_kind", "Code128Auto"},
              {"value", "NVX-0042"},
              {"rotation", 180}}),
        item({{"type", "qrcode"}, {"x", 250.0}, {"y", 200.0}, {"w", 80.0}, {"h", 80.0}, {"value", "https://example.com/42"}}),
        item({{"type", "qrcode"},
              {"x", 110.0},
              {"y", 350.0},
              {"w", 60.0},
              {"h", 60.0},
              {"value", "https://example.com/43"},
              {"rotation", 270}}),
        care_symbols_at(20.0, 290.0, 0),
        care_symbols_at(250.0, 370.0, 180),
    };
}

Document design(int columns, bool duplex)
{
    Document document;
    document.config.width_mm = 100.0;
    document.config.height_mm = duplex ? 200.0 : 100.0;
    document.config.columns = columns;
    document.config.margin_left_mm = columns > 1 ? 1.7 : 0.0;
    document.config.margin_right_mm = columns > 1 ? 0.9 : 0.0;
    document.config.column_spacing_mm = columns > 1 ? 2.3 : 0.0;
    document.config.duplex_mode = duplex;
    document.items = mixed_items();
    if (duplex) {
        // The same items on the back face.
        for (Record record : mixed_items()) {
            record["x"] = record["x"].get<double>() + 100.0 * 3.78 + 12.0 * 3.78;
            document.items.push_back(record);
        }
    }
    return document;
}

} // namespace

class TestRowBitmap : public QObject {
    Q_OBJECT

private slots:
    void bands_paint_the_row_image_data();
    void bands_paint_the_row_image();
    void program_is_the_one_of_the_row_image_data();
    void program_is_the_one_of_the_row_image();
    void row_beyond_the_bitmap_limit_is_refused();
};

void TestRowBitmap::bands_paint_the_row_image_data()
{
    QTest::addColumn<Document>("document");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("band_rows");
    QTest::addColumn<bool>("cut"); // whether some band edge is free to pass
    // A slanted frame from the top of the label to below its bottom leaves
    // no row to cut: the row is painted as one band.
    Document slanted = design(1, false);
    slanted.items.push_back(
        item({{"type", "frame"}, {"x", 30.0}, {"y", 2.0}, {"w", 300.0}, {"h", 390.0}, {"line_width_h", 2}, {"rotation", 3}}));
    const std::tuple<const char *, Document, bool> designs[] = {
        {"one label", design(1, false), true},
        {"two columns", design(2, false), true},
        {"duplex, three columns", design(3, true), true},
        {"care label", complete_care_label("CNPJ 12.345.678/0001-90"), true},
        {"slanted frame over the whole label", slanted, false},
    };
    for (const auto &[name, document, cut] : designs)
        for (const int dpi : {203, 305})
            for (const int rows : {5, 64})
                QTest::addRow("%s @%d, bands of %d rows", name, dpi, rows) << document << dpi << rows << cut;
}

// Every pixel of every band is the pixel of the whole row image, and the
// packed bitmap is the one of the whole image: band edges run through
// texts, barcodes, turned and slanted items and care symbols.
void TestRowBitmap::bands_paint_the_row_image()
{
    QFETCH(Document, document);
    QFETCH(int, dpi);
    QFETCH(int, band_rows);
    QFETCH(bool, cut);
    const LabelRenderer renderer(document);
    const QImage row = renderer.row_image(dpi);

    int next_top = 0;
    int bands = 0;
    QString fault;
    renderer.render_row_bands(dpi, band_rows, [&](const QImage &band, int top) {
        if (!fault.isEmpty())
            return;
        if (top != next_top || band.width() != row.width() || band.format() != QImage::Format_RGB32) {
            fault = QStringLiteral("the band at %1 is not the next one of the row").arg(top);
            return;
        }
        for (int y = 0; y < band.height() && fault.isEmpty(); ++y)
            if (std::memcmp(band.constScanLine(y), row.constScanLine(top + y), size_t(row.width()) * 4) != 0)
                fault = QStringLiteral("row %1 (row %2 of the band at %3) differs").arg(top + y).arg(y).arg(top);
        next_top = top + band.height();
        ++bands;
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(next_top, row.height());
    QCOMPARE(bands > 1, cut);

    QCOMPARE(row_gfa_bytes(renderer, dpi, band_rows), qimage_to_gfa_bytes(row));
}

void TestRowBitmap::program_is_the_one_of_the_row_image_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("settings");
    // At 305 dpi the two-column row holds more than one ^GFA field.
    for (const int columns : {1, 2})
        for (const int dpi : {203, 305})
            for (const ZplBitmapEncoding encoding : {ZplBitmapEncoding::Hex, ZplBitmapEncoding::Z64})
                for (const bool settings : {false, true})
                    QTest::addRow("%d column(s) @%d %s%s", columns, dpi, encoding == ZplBitmapEncoding::Hex ? "hex" : "Z64",
                                  settings ? ", printer settings" : "")
                        << columns << dpi << int(encoding) << settings;
}

void TestRowBitmap::program_is_the_one_of_the_row_image()
{
    QFETCH(int, columns);
    QFETCH(int, dpi);
    QFETCH(int, encoding);
    QFETCH(bool, settings);
    const LabelRenderer renderer(design(columns, false));
    ZplFormat format;
    if (settings) {
        format.setting_lines = "~SD20\n^PR4\n";
        format.blank_length_dots = 25;
        format.cut_after_quantity = true;
    }
    const auto how = ZplBitmapEncoding(encoding);
    const QByteArray whole = build_zpl_program(renderer.row_image(dpi), 3, how, format);
    QCOMPARE(build_row_zpl_program(renderer, dpi, 3, how, format), whole);
}

void TestRowBitmap::row_beyond_the_bitmap_limit_is_refused()
{
    // 20 columns of 1 m at 203 dpi: about 1.26 G dots.
    Document document;
    document.config.width_mm = 1000.0;
    document.config.height_mm = 1000.0;
    document.config.columns = 20;
    const LabelRenderer renderer(document);
    try {
        (void)row_gfa_bytes(renderer, 203);
        QFAIL("a row beyond the limit was painted");
    } catch (const NvxError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("A etiqueta é grande demais")), qPrintable(error.message()));
        QVERIFY(error.message().contains(QStringLiteral("268.435.456")));
    }
}

QTEST_MAIN(TestRowBitmap)
#include "test_row_bitmap.moc"
