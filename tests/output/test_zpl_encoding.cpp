#include "base/nvx_error.h"
#include "output/deflate_encoder.h"
#include "output/zpl_encoding.h"
#include "support/zpl_decode.h"

#include <QColorSpace>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThreadPool>
#include <QtTest>
#include <zlib.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

struct Field {
    int first_row;
    int byte_count;
    int field_count;
    int bytes_per_row;
    QByteArray hex;
};

QList<Field> graphic_fields(const QByteArray &line)
{
    static const QRegularExpression field(QStringLiteral("\\^FO0,(\\d+)\\^GFA,(\\d+),(\\d+),(\\d+),([0-9A-F]*)\\^FS"));
    QList<Field> fields;
    const QString text = QString::fromLatin1(line);
    qsizetype consumed = 0;
    auto it = field.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() != consumed)
            break;
        consumed = m.capturedEnd();
        fields.append({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                       m.captured(5).toLatin1()});
    }
    if (consumed != text.size())
        fields.clear();
    return fields;
}

// What the printer would get: each field's rows placed at its ^FO row.
QList<QByteArray> decoded_rows(const QList<Field> &fields, int height)
{
    QList<QByteArray> rows(height);
    for (const Field &f : fields) {
        const QByteArray bytes = QByteArray::fromHex(f.hex);
        for (int r = 0; r * f.bytes_per_row < bytes.size(); ++r)
            rows[f.first_row + r] = bytes.mid(r * f.bytes_per_row, f.bytes_per_row);
    }
    return rows;
}

// Straightforward reference: the toolkit's Grayscale8 conversion of the whole
// image, one dot at a time.
QByteArray reference_bits(const QImage &image, int threshold = 180)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int bpr = (image.width() + 7) / 8;
    QByteArray bytes(bpr * image.height(), '\0');
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            if (grey.constScanLine(y)[x] < threshold)
                bytes[y * bpr + x / 8] = char(uchar(bytes[y * bpr + x / 8]) | (0x80 >> (x % 8)));
    return bytes;
}

// The zlib stream of Z64 data inflated to `expected_size` bytes (qUncompress
// wants the size in front of the stream).
QByteArray inflate(const QByteArray &compressed, qsizetype expected_size)
{
    QByteArray framed(4, '\0');
    framed[0] = char(expected_size >> 24);
    framed[1] = char(expected_size >> 16);
    framed[2] = char(expected_size >> 8);
    framed[3] = char(expected_size);
    return qUncompress(framed + compressed);
}

QImage filled_image(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage noise_image(int width, int height, quint32 seed)
{
    QImage image = filled_image(width, height, Qt::white);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            if (random.bounded(2))
                px[x] = qRgb(0, 0, 0);
    }
    return image;
}

QImage white_image(int width, int height) { return filled_image(width, height, Qt::white); }

} // namespace

class TestZplEncoding : public QObject {
    Q_OBJECT

private slots:
    void mm_to_dots_rounds_ties_to_even_data();
    void mm_to_dots_rounds_ties_to_even();
    void mm_to_dots_out_of_range();
    void total_width_mm_data();
    void total_width_mm();
    void worked_example_program();
    void rows_are_padded_to_whole_bytes_data();
    void rows_are_padded_to_whole_bytes();
    void threshold_is_strict_data();
    void threshold_is_strict();
    void matches_toolkit_grey_conversion_data();
    void matches_toolkit_grey_conversion();
    void copies_data();
    void copies();
    void print_rows_data();
    void print_rows();
    void bands_at_the_field_limit_data();
    void bands_at_the_field_limit();
    void row_wider_than_one_field_is_refused();
    void size_guard_data();
    void size_guard();
    void crc16_data();
    void crc16();
    void z64_keeps_the_program_and_the_bitmap_data();
    void z64_keeps_the_program_and_the_bitmap();
    void z64_bands_inflate_to_the_packed_bytes_data();
    void z64_bands_inflate_to_the_packed_bytes();
    void deflate_stream_inflates_to_its_bytes_data();
    void deflate_stream_inflates_to_its_bytes();
    void repacked_area_matches_a_whole_pack_data();
    void repacked_area_matches_a_whole_pack();
};

void TestZplEncoding::mm_to_dots_rounds_ties_to_even_data()
{
    QTest::addColumn<double>("mm");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("dots");
    QTest::newRow("100 mm @203") << 100.0 << 203 << 799;
    QTest::newRow("60 mm @203") << 60.0 << 203 << 480;
    QTest::newRow("100 mm @305") << 100.0 << 305 << 1201;
    QTest::newRow("60 mm @305") << 60.0 << 305 << 720;
    QTest::newRow("12.7 mm @203 (101.5 up)") << 12.7 << 203 << 102;
    QTest::newRow("12.7 mm @305 (152.5 down)") << 12.7 << 305 << 152;
    QTest::newRow("94 mm @203") << 94.0 << 203 << 751;
    QTest::newRow("0 mm") << 0.0 << 203 << 1;
    QTest::newRow("negative") << -12.0 << 305 << 1;
    QTest::newRow("a fraction of a dot") << 0.05 << 203 << 1;
}

void TestZplEncoding::mm_to_dots_rounds_ties_to_even()
{
    QFETCH(double, mm);
    QFETCH(int, dpi);
    QFETCH(int, dots);
    QCOMPARE(mm_to_dots(mm, dpi), dots);
}

void TestZplEncoding::mm_to_dots_out_of_range()
{
    QCOMPARE(mm_to_dots(1e15, 305), INT_MAX);
    QCOMPARE(mm_to_dots(std::numeric_limits<double>::infinity(), 203), INT_MAX);
    QCOMPARE(mm_to_dots(std::nan(""), 203), 1);
}

void TestZplEncoding::total_width_mm_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("total");
    QTest::newRow("one label") << 1 << 100.0 << 5.0 << 0.0 << 0.0 << 100.0;
    QTest::newRow("two columns, margins") << 2 << 100.0 << 3.0 << 2.0 << 2.0 << 207.0;
    QTest::newRow("three columns") << 3 << 30.0 << 2.0 << 0.0 << 0.0 << 94.0;
    QTest::newRow("columns 0 counts as 1") << 0 << 50.0 << 4.0 << 1.0 << 1.0 << 52.0;
    QTest::newRow("negative margin shortens") << 2 << 40.0 << 0.0 << -5.0 << 0.0 << 75.0;
}

void TestZplEncoding::total_width_mm()
{
    QFETCH(int, columns);
    QFETCH(double, width);
    QFETCH(double, spacing);
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(double, total);
    LabelConfig config;
    config.columns = columns;
    config.width_mm = width;
    config.column_spacing_mm = spacing;
    config.margin_left_mm = left;
    config.margin_right_mm = right;
    QCOMPARE(::total_width_mm(config), total);
}

void TestZplEncoding::worked_example_program()
{
    QImage image = white_image(10, 2);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 0));
    image.setPixel(9, 1, qRgb(0, 0, 0));

    const GfaData gfa = qimage_to_gfa_hex(image);
    QCOMPARE(gfa.binary_byte_count, 4);
    QCOMPARE(gfa.graphic_field_count, 4);
    QCOMPARE(gfa.bytes_per_row, 2);
    QCOMPARE(gfa.hex, QByteArray("C0000040"));

    const QByteArray program = build_zpl_program(image, 1);
    QCOMPARE(program, QByteArray("^XA\n^PW10\n^LL2\n^LH0,0\n^FO0,0^GFA,4,4,2,C0000040^FS\n"
                                 "^PQ1\n^XZ\n"));
    QCOMPARE(program.size(), 60);
}

void TestZplEncoding::rows_are_padded_to_whole_bytes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bytes_per_row");
    QTest::addColumn<QByteArray>("all_black_row");
    QTest::newRow("8 dots") << 8 << 1 << QByteArray("FF");
    QTest::newRow("9 dots") << 9 << 2 << QByteArray("FF80");
    QTest::newRow("10 dots") << 10 << 2 << QByteArray("FFC0");
    QTest::newRow("1 dot") << 1 << 1 << QByteArray("80");
    QTest::newRow("17 dots") << 17 << 3 << QByteArray("FFFF80");
}

void TestZplEncoding::rows_are_padded_to_whole_bytes()
{
    QFETCH(int, width);
    QFETCH(int, bytes_per_row);
    QFETCH(QByteArray, all_black_row);
    QImage image(width, 3, QImage::Format_RGB32);
    image.fill(Qt::black);
    const GfaData gfa = qimage_to_gfa_hex(image);
    QCOMPARE(gfa.bytes_per_row, bytes_per_row);
    QCOMPARE(gfa.binary_byte_count, 3 * bytes_per_row);
    QCOMPARE(gfa.hex, all_black_row + all_black_row + all_black_row);
    QCOMPARE(qimage_to_gfa_bytes(image), QByteArray::fromHex(gfa.hex));
}

void TestZplEncoding::threshold_is_strict_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("printed");
    QTest::newRow("0") << 0 << true;
    QTest::newRow("179") << 179 << true;
    QTest::newRow("180") << 180 << false;
    QTest::newRow("255") << 255 << false;
}

void TestZplEncoding::threshold_is_strict()
{
    QFETCH(int, level);
    QFETCH(bool, printed);
    const QByteArray expected = printed ? "80" : "00";

    QImage rgb = white_image(8, 1);
    rgb.setPixel(0, 0, qRgb(level, level, level));
    QCOMPARE(qimage_to_gfa_hex(rgb).hex, expected);

    QImage grey(8, 1, QImage::Format_Grayscale8);
    grey.fill(255);
    grey.scanLine(0)[0] = uchar(level);
    QCOMPARE(qimage_to_gfa_hex(grey).hex, expected);
    QCOMPARE(qimage_to_gfa_bytes(rgb), QByteArray::fromHex(expected));
    QCOMPARE(qimage_to_gfa_bytes(grey), QByteArray::fromHex(expected));
}

void TestZplEncoding::matches_toolkit_grey_conversion_data()
{
    QTest::addColumn<QImage>("image");

    // Grey bands, colour bands and white, in strips of different heights, so
    // that both the direct grey path and the converted path are taken.
    QRandomGenerator random(20240605);
    QImage mixed(203, 150, QImage::Format_RGB32);
    for (int y = 0; y < mixed.height(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(mixed.scanLine(y));
        const int kind = (y / 20) % 3;
        for (int x = 0; x < mixed.width(); ++x) {
            const int v = int(random.bounded(256));
            if (kind == 0)
                px[x] = qRgb(v, v, v);
            else if (kind == 1)
                px[x] = 0xFF000000u | random.bounded(0x1000000u);
            else
                px[x] = (x + y) % 7 == 0 ? qRgb(v, v / 2, 255 - v) : qRgb(255, 255, 255);
        }
    }
    QTest::newRow("RGB32 grey and colour") << mixed;

    QImage every_grey(256, 2, QImage::Format_RGB32);
    for (int v = 0; v < 256; ++v) {
        every_grey.setPixel(v, 0, qRgb(v, v, v));
        every_grey.setPixel(v, 1, qRgb(v, v, v));
    }
    QTest::newRow("every grey level") << every_grey;

    QImage srgb = mixed.copy();
    srgb.setColorSpace(QColorSpace(QColorSpace::SRgb));
    QTest::newRow("RGB32 tagged sRGB") << srgb;

    QImage other_space = mixed.copy();
    other_space.setColorSpace(QColorSpace(QColorSpace::ProPhotoRgb));
    QTest::newRow("RGB32 in another colour space") << other_space;

    QTest::newRow("ARGB32") << mixed.convertToFormat(QImage::Format_ARGB32);
    QTest::newRow("RGB888") << mixed.convertToFormat(QImage::Format_RGB888);
}

void TestZplEncoding::matches_toolkit_grey_conversion()
{
    QFETCH(QImage, image);
    const GfaData gfa = qimage_to_gfa_hex(image);
    QCOMPARE(gfa.hex, reference_bits(image).toHex().toUpper());
    QCOMPARE(qimage_to_gfa_bytes(image), reference_bits(image));
}

void TestZplEncoding::copies_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("0 prints once") << 0 << QByteArray("^PQ1");
    QTest::newRow("negative prints once") << -4 << QByteArray("^PQ1");
    QTest::newRow("1") << 1 << QByteArray("^PQ1");
    QTest::newRow("3 rows") << 3 << QByteArray("^PQ3");
}

void TestZplEncoding::copies()
{
    QFETCH(int, copies);
    QFETCH(QByteArray, line);
    const QList<QByteArray> lines = build_zpl_program(white_image(16, 4), copies).split('\n');
    QCOMPARE(lines.size(), 8); // seven lines, each ended by LF
    QCOMPARE(lines.at(5), line);
    QCOMPARE(lines.at(6), QByteArray("^XZ"));
    QCOMPARE(lines.at(7), QByteArray());
}

void TestZplEncoding::print_rows_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("effective_request");
    QTest::addColumn<int>("rows");
    QTest::addColumn<long long>("total");
    QTest::newRow("7 on 3 columns") << 3 << 7 << 7 << 3 << 9LL;
    QTest::newRow("5 on 2 columns") << 2 << 5 << 5 << 3 << 6LL;
    QTest::newRow("6 on 3 columns") << 3 << 6 << 6 << 2 << 6LL;
    QTest::newRow("0 requested counts as 1") << 4 << 0 << 1 << 1 << 4LL;
    QTest::newRow("columns 0 counts as 1") << 0 << 4 << 4 << 4 << 4LL;
    QTest::newRow("largest request") << 20 << INT_MAX << INT_MAX << 107374183 << 2147483660LL;
}

void TestZplEncoding::print_rows()
{
    QFETCH(int, columns);
    QFETCH(int, requested);
    QFETCH(int, effective_request);
    QFETCH(int, rows);
    QFETCH(long long, total);
    LabelConfig config;
    config.columns = columns;
    const PrintRows result = requested_labels_to_print_rows(config, requested);
    QCOMPARE(result.requested, effective_request);
    QCOMPARE(result.rows, rows);
    QCOMPARE(result.total, total);
}

void TestZplEncoding::bands_at_the_field_limit_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("band_rows");
    QTest::newRow("99,000 bytes: one field") << 8000 << 99 << QList<int>{99};
    QTest::newRow("100,000 bytes: 99 rows + 1") << 8000 << 100 << QList<int>{99, 1};
    QTest::newRow("exactly 99,999 bytes") << 24 << 33333 << QList<int>{33333};
    QTest::newRow("100,002 bytes") << 24 << 33334 << QList<int>{33333, 1};
    QTest::newRow("151 × 720 (100 × 60 mm @305)") << 1201 << 720 << QList<int>{662, 58};
    QTest::newRow("three bands") << 8000 << 250 << QList<int>{99, 99, 52};
}

void TestZplEncoding::bands_at_the_field_limit()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<int>, band_rows);

    // A diagonal and a border, so that every band carries rows that differ.
    QImage image = white_image(width, height);
    for (int y = 0; y < height; ++y) {
        auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        px[(y * 7) % width] = qRgb(0, 0, 0);
        px[width - 1] = qRgb(0, 0, 0);
        if (y == 0 || y == height - 1)
            std::fill(px, px + width, qRgb(0, 0, 0));
    }

    const QByteArray program = build_zpl_program(image, 2);
    const QList<QByteArray> lines = program.split('\n');
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.at(0), QByteArray("^XA"));
    QCOMPARE(lines.at(1), "^PW" + QByteArray::number(width));
    QCOMPARE(lines.at(2), "^LL" + QByteArray::number(height));
    QCOMPARE(lines.at(3), QByteArray("^LH0,0"));
    QCOMPARE(lines.at(5), QByteArray("^PQ2"));
    QCOMPARE(lines.at(6), QByteArray("^XZ"));

    const QList<Field> fields = graphic_fields(lines.at(4));
    QCOMPARE(fields.size(), band_rows.size());
    const int bpr = (width + 7) / 8;
    int next_row = 0;
    for (int i = 0; i < fields.size(); ++i) {
        const Field &f = fields.at(i);
        QCOMPARE(f.first_row, next_row);
        QCOMPARE(f.bytes_per_row, bpr);
        QCOMPARE(f.byte_count, band_rows.at(i) * bpr);
        QCOMPARE(f.field_count, f.byte_count);
        QVERIFY(f.byte_count <= 99999);
        QCOMPARE(f.hex.size(), 2 * f.byte_count);
        next_row += band_rows.at(i);
    }
    QCOMPARE(next_row, height);

    const QByteArray expected = reference_bits(image);
    const QList<QByteArray> rows = decoded_rows(fields, height);
    for (int y = 0; y < height; ++y)
        QCOMPARE(rows.at(y), expected.mid(y * bpr, bpr));
}

void TestZplEncoding::row_wider_than_one_field_is_refused()
{
    GfaData gfa;
    gfa.bytes_per_row = 100000;
    gfa.binary_byte_count = gfa.graphic_field_count = 100000;
    gfa.hex = QByteArray(200000, '0');
    QVERIFY_THROWS_EXCEPTION(NvxError, build_zpl_program(800000, 1, gfa, 1));

    gfa.bytes_per_row = gfa.binary_byte_count = gfa.graphic_field_count = 99999;
    gfa.hex = QByteArray(199998, '0');
    QCOMPARE(graphic_fields(build_zpl_program(799992, 1, gfa, 1).split('\n').at(4)).size(), 1);
}

void TestZplEncoding::size_guard_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("refused");
    QTest::newRow("20 columns of 100 × 60 mm @305") << 24016 << 720 << false;
    QTest::newRow("exactly the limit") << 8192 << 8192 << false;
    QTest::newRow("one row over the limit") << 8192 << 8193 << true;
    // 20 columns of 1000 mm, 1000 mm spacing and margins, 1000 mm high, at 305 dpi.
    QTest::newRow("largest configuration") << mm_to_dots(41000, 305) << mm_to_dots(1000, 305) << true;
    QTest::newRow("product beyond 32 bits") << INT_MAX << INT_MAX << true;
}

void TestZplEncoding::size_guard()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, refused);
    try {
        ensure_print_image_fits(width, height);
        QVERIFY(!refused);
    } catch (const NvxError &error) {
        QVERIFY(refused);
        QVERIFY2(error.message().startsWith(QStringLiteral("A etiqueta é grande demais")), qPrintable(error.message()));
        QVERIFY(error.message().contains(QStringLiteral("67.108.864")));
    }
}

// A Z64 field as a printer program carries it (2,560 bytes of a 160-dot-wide
// graphic), with the CRC that came with it: the check that the CRC is taken
// over the base64 text with the polynomial 0x1021 and initial value 0.
const QByteArray PRINTER_Z64_EXAMPLE =
    "eJztVT2OEzEUtmMiF1OMkEApKHyEbRFI6xQcYA+AlCtwAjwl0l5ia66wRYYbQEFviSalkSIxSiZ+vGfP2J6ZQEFFsY6SsT5/+d57fj/D2H+1"
    "ni0+f118B9/nWAUAzYxmEOuXNPBT4g6+Pd+Bm2BwwJ/HroQkvMPfDWwLrD5F9kOBmai0KwX30WJVCEqIzzUU2HhehKJGHdUm7O14XNlsdvRL"
    "HhPmx41Ihnm6EH5ZnrLb5Ep2PynX2Vo9ehC82rI79iI7SO6tLLPsNRPjXwx+N1a6dZ8d/IhfbW+s6JML5B43zjjVZ1fxjO8tON2HfeA5usFf"
    "4EwfdSgMtFXDD3DgUyACeQoww4BGdebp7tVJnNFPNYSLvpujOYasDFiNGFht6y4HjBiH1rQhK0PAdAQNNNpmniIeh62xg3g8Ep57FngyXgya"
    "kj0HZtrMU5QR4WMRiIInEWvzf2+pYGY8HXikOAQfeXWHF1zyMB31VR6WILCJHmIDj0fem1GPTfSyXVnq/cG/ZmJ3EUfUgyHexBNeDHdQ3Atc"
    "uT/Ph3yINvPWmDk3yQcPeSOsbnPevkCr+oyF/D5M6yDUizPHGliqg1hXmkLOdUX1d1EgyekBI151vkfTh3CZtNbHWM8XgFTPVOsCTtBpn1o5"
    "9Af8NL2C3B/0JMOVT/0R+m3nNj2Ol9TK1BOiW3W4SX2pMB7+gb1nm8yrGsbmW2kTlvpcZEyPm2K+mHTaXdmlU5lHtB6tFZNGfZ1virGXBmGW"
    "KefpeGvCZ4ibqKPK4a4P4bG3BRYnfUhcWisgxk0hR4KXO/Zy9v6ozqfPj+dmgq3p3TN5fZAWQnYKEfHCFuvTEnpaT+uf1m+WdlzV";

void TestZplEncoding::crc16_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    QTest::newRow("nothing") << QByteArray() << 0x0000;
    QTest::newRow("A") << QByteArray("A") << 0x58E5;
    QTest::newRow("check value 123456789") << QByteArray("123456789") << 0x31C3;
    QTest::newRow("a printer's Z64 field") << PRINTER_Z64_EXAMPLE << 0xD069;
}

void TestZplEncoding::crc16()
{
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QCOMPARE(int(zpl_crc16(data)), crc);
}

void TestZplEncoding::z64_keeps_the_program_and_the_bitmap_data()
{
    QTest::addColumn<QImage>("image");
    QImage example = white_image(10, 2);
    example.setPixel(0, 0, qRgb(0, 0, 0));
    example.setPixel(1, 0, qRgb(0, 0, 0));
    example.setPixel(9, 1, qRgb(0, 0, 0));
    QTest::newRow("worked example 10 × 2") << example;
    QTest::newRow("empty 100 × 60 mm @203") << white_image(799, 480);
    QImage black(64, 40, QImage::Format_RGB32);
    black.fill(Qt::black);
    QTest::newRow("all black") << black;

    // Noise does not compress: the field grows, and must still read back.
    QImage noise = white_image(203, 97);
    QRandomGenerator random(20260);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            if (random.bounded(2))
                noise.setPixel(x, y, qRgb(0, 0, 0));
    QTest::newRow("noise") << noise;

    // Three bands: each is compressed on its own and keeps its rows.
    QImage banded = white_image(8000, 250);
    for (int y = 0; y < banded.height(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(banded.scanLine(y));
        px[(y * 31) % banded.width()] = qRgb(0, 0, 0);
        px[banded.width() - 1 - y] = qRgb(40, 40, 40);
    }
    QTest::newRow("three bands") << banded;
}

// The Z64 program differs from the hex one only in the data of each field,
// and that data inflates to the very bytes of the hex field.
void TestZplEncoding::z64_keeps_the_program_and_the_bitmap()
{
    QFETCH(QImage, image);
    const QByteArray hex = build_zpl_program(image, 3);
    const QByteArray z64 = build_zpl_program(image, 3, ZplBitmapEncoding::Z64);

    const QList<QByteArray> hex_lines = hex.split('\n');
    const QList<QByteArray> z64_lines = z64.split('\n');
    QCOMPARE(z64_lines.size(), hex_lines.size());
    for (int i = 0; i < hex_lines.size(); ++i)
        if (i != 4)
            QCOMPARE(z64_lines.at(i), hex_lines.at(i));

    const QList<QByteArray> hex_fields = hex_lines.at(4).split('^');
    const QList<QByteArray> z64_fields = z64_lines.at(4).split('^');
    QCOMPARE(z64_fields.size(), hex_fields.size());
    for (int i = 0; i < hex_fields.size(); ++i) {
        if (!hex_fields.at(i).startsWith("GFA,")) {
            QCOMPARE(z64_fields.at(i), hex_fields.at(i));
            continue;
        }
        // "GFA,{n},{n},{bpr}," then the data.
        const qsizetype data_at = hex_fields.at(i).lastIndexOf(',') + 1;
        QCOMPARE(z64_fields.at(i).left(data_at), hex_fields.at(i).left(data_at));
        const QByteArray data = z64_fields.at(i).mid(data_at);
        QVERIFY(data.startsWith(":Z64:"));
        const QByteArray base64 = data.mid(5, data.size() - 10);
        QCOMPARE(data.mid(data.size() - 5, 1), QByteArray(":"));
        QCOMPARE(data.right(4), QByteArray::number(zpl_crc16(base64), 16).toUpper().rightJustified(4, '0'));
        const QByteArray compressed = QByteArray::fromBase64(base64);
        QCOMPARE(uchar(compressed.at(0)), uchar(0x78)); // a zlib stream
        const QByteArray bytes = QByteArray::fromHex(hex_fields.at(i).mid(data_at));
        QCOMPARE(inflate(compressed, bytes.size()), bytes);
    }

    // Read back as a printer would, the two programs print the same dots.
    ZplProgram plain, compressed;
    QString problem;
    QVERIFY2(decode_zpl(hex, &plain, &problem), qPrintable(problem));
    QVERIFY2(decode_zpl(z64, &compressed, &problem), qPrintable(problem));
    QVERIFY(!plain.z64);
    QVERIFY(compressed.z64);
    QCOMPARE(compressed.fields, plain.fields);
    QCOMPARE(compressed.bitmap, plain.bitmap);
    QCOMPARE(count_differing_dots(compressed.bitmap, threshold_to_dots(image)), qint64(0));
}

void TestZplEncoding::z64_bands_inflate_to_the_packed_bytes_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("bands");
    QTest::newRow("all white, one band") << white_image(799, 480) << 1;
    QTest::newRow("all black, one band") << filled_image(64, 40, Qt::black) << 1;
    QTest::newRow("10 dots wide") << filled_image(10, 3, Qt::black) << 1;
    QTest::newRow("noise 203 dots wide") << noise_image(203, 97, 41) << 1;
    QTest::newRow("all white, five bands, the last of 4 rows") << white_image(2000, 1600) << 5;
    QTest::newRow("all black 1203 dots wide, two bands") << filled_image(1203, 700, Qt::black) << 2;
    QTest::newRow("noise 1001 dots wide, two bands") << noise_image(1001, 900, 7) << 2;
}

// Each band's Z64 data carries its CRC and inflates to that band's rows of
// the packed bitmap, whether the bands are compressed on one core or many.
void TestZplEncoding::z64_bands_inflate_to_the_packed_bytes()
{
    QFETCH(QImage, image);
    QFETCH(int, bands);
    const QByteArray packed = qimage_to_gfa_bytes(image);
    const int bpr = (image.width() + 7) / 8;
    QCOMPARE(packed.size(), qsizetype(bpr) * image.height());

    const QByteArray program = build_zpl_program(image, 1, ZplBitmapEncoding::Z64);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    const QByteArray one_core = build_zpl_program(image, 1, ZplBitmapEncoding::Z64);
    pool->setMaxThreadCount(threads);
    QCOMPARE(one_core, program);

    static const QRegularExpression field(
        QStringLiteral("\\^FO0,(\\d+)\\^GFA,(\\d+),(\\d+),(\\d+),:Z64:([A-Za-z0-9+/=]*):([0-9A-F]{4})\\^FS"));
    const QString line = QString::fromLatin1(program.split('\n').at(4));
    qsizetype consumed = 0;
    qsizetype next_byte = 0;
    int fields = 0;
    for (auto it = field.globalMatch(line); it.hasNext(); ++fields) {
        const auto m = it.next();
        QCOMPARE(m.capturedStart(), consumed);
        consumed = m.capturedEnd();
        const int first_row = m.captured(1).toInt();
        const int byte_count = m.captured(2).toInt();
        QCOMPARE(m.captured(3).toInt(), byte_count);
        QCOMPARE(m.captured(4).toInt(), bpr);
        QCOMPARE(qsizetype(first_row) * bpr, next_byte);
        QVERIFY(byte_count <= GFA_MAX_FIELD_BYTES);

        const QByteArray base64 = m.captured(5).toLatin1();
        QCOMPARE(m.captured(6).toUShort(nullptr, 16), zpl_crc16(base64));
        const auto compressed = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(compressed);
        QCOMPARE(inflate(*compressed, byte_count), packed.mid(next_byte, byte_count));
        QCOMPARE(z64_field_data(packed.mid(next_byte, byte_count)), ":Z64:" + base64 + ':' + m.captured(6).toLatin1());
        next_byte += byte_count;
    }
    QCOMPARE(consumed, line.size());
    QCOMPARE(fields, bands);
    QCOMPARE(next_byte, packed.size());
}

QByteArray random_bytes(int count, quint32 seed)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

void TestZplEncoding::deflate_stream_inflates_to_its_bytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one byte") << QByteArray::fromHex("80");
    QTest::newRow("four bytes") << QByteArray::fromHex("C0000040");
    QTest::newRow("blank, 48,000 bytes") << QByteArray(48000, '\0');
    QTest::newRow("black, 70,000 bytes") << QByteArray(70000, char(0xFF));
    // Noise is stored, in more than one block past 65,535 bytes.
    QTest::newRow("noise, 70,000 bytes") << random_bytes(70000, 3);

    // Rows of 100 bytes: a bar that moves a byte every ten rows, and rows
    // of short random strokes that the next rows repeat, as text does.
    QByteArray rows(100 * 300, '\0');
    QRandomGenerator random(11);
    for (int y = 0; y < 300; ++y) {
        rows[y * 100 + y / 10] = char(0xF0);
        if (y % 7 == 0)
            for (int x = 40; x < 90; x += 1 + int(random.bounded(6)))
                rows[y * 100 + x] = char(random.bounded(256));
        else if (y > 0)
            for (int x = 40; x < 90; ++x)
                rows[y * 100 + x] = rows[(y - 1) * 100 + x];
    }
    QTest::newRow("rows like a label's") << rows;

    // Byte frequencies that grow like Fibonacci's numbers, shuffled: their
    // Huffman code is deeper than the 15 bits deflate allows.
    QByteArray skewed;
    for (int symbol = 0, a = 1, b = 1; symbol < 24; ++symbol, b = a + b, a = b - a)
        skewed.append(QByteArray(a, char(symbol * 7)));
    for (qsizetype i = skewed.size() - 1; i > 0; --i)
        std::swap(skewed[i], skewed[qsizetype(random.bounded(quint32(i + 1)))]);
    QTest::newRow("skewed byte frequencies") << skewed;

    // Past a mebibyte the input is cut into blocks; noise across the cut.
    QByteArray long_input(1100000, '\0');
    long_input.replace(1040000, 20000, random_bytes(20000, 5));
    QTest::newRow("1,100,000 bytes, noise across the first mebibyte") << long_input;
}

// Whole or in pieces (each matching into the bytes before it), at any
// level, the stream inflates to the very bytes; what does not compress
// grows by a few bytes only.
void TestZplEncoding::deflate_stream_inflates_to_its_bytes()
{
    QFETCH(QByteArray, bytes);
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (const int level : {1, 6, 9, 0}) {
        std::vector<uchar> stream;
        append_zlib_stream(data, n, level, stream);
        QCOMPARE(stream.size() > 2 ? (stream[0] * 256 + stream[1]) % 31 : -1, 0);
        QCOMPARE(stream[0] & 0x0F, 8); // deflate
        const QByteArray compressed(reinterpret_cast<const char *>(stream.data()), qsizetype(stream.size()));
        QCOMPARE(inflate(compressed, n), bytes);
        QVERIFY2(qsizetype(stream.size()) <= n + 5 * (n / 65535 + 1) + 6, qPrintable(QString::number(stream.size())));

        for (const qsizetype history : {qsizetype(0), qsizetype(1024), qsizetype(40000)}) {
            const std::array<uchar, 2> header = zlib_stream_header(level);
            std::vector<uchar> pieces(header.begin(), header.end());
            const qsizetype size = n / 3 + 1;
            for (qsizetype start = 0; start < n; start += size)
                append_deflate_blocks(data + start, std::min(start, history), std::min(size, n - start), level, start + size >= n,
                                      pieces);
            const uLong adler = adler32(adler32(0, nullptr, 0), data, uInt(n));
            for (int shift = 24; shift >= 0; shift -= 8)
                pieces.push_back(uchar(adler >> shift));
            const QByteArray joined(reinterpret_cast<const char *>(pieces.data()), qsizetype(pieces.size()));
            QCOMPARE(inflate(joined, n), bytes);
        }
    }
}

void TestZplEncoding::repacked_area_matches_a_whole_pack_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("colour");
    QTest::newRow("inside, off the byte boundaries") << QSize(203, 40) << QRect(13, 5, 30, 10) << false;
    QTest::newRow("one dot") << QSize(203, 40) << QRect(7, 7, 1, 1) << false;
    QTest::newRow("over the padded last byte and the edge") << QSize(203, 40) << QRect(190, 30, 40, 20) << false;
    QTest::newRow("whole image") << QSize(64, 12) << QRect(0, 0, 64, 12) << false;
    QTest::newRow("outside the image") << QSize(203, 40) << QRect(300, 0, 10, 10) << false;
    QTest::newRow("colour in the area") << QSize(203, 40) << QRect(40, 3, 50, 20) << true;
    QTest::newRow("two bands") << QSize(1203, 700) << QRect(600, 300, 400, 100) << false;
}

// Packing again only the area where an image changed gives the data, and the
// program appended from it, of the changed image packed whole.
void TestZplEncoding::repacked_area_matches_a_whole_pack()
{
    QFETCH(QSize, size);
    QFETCH(QRect, area);
    QFETCH(bool, colour);
    const QImage before = noise_image(size.width(), size.height(), 3);
    QImage after = before.copy();
    const QRect inside = area.intersected(after.rect());
    QRandomGenerator random(11);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            after.setPixel(x, y,
                           colour              ? qRgb(int(random.bounded(256)), 40, 200)
                           : random.bounded(2) ? qRgb(0, 0, 0)
                                               : qRgb(255, 255, 255));

    GfaData gfa = qimage_to_gfa_hex(before);
    repack_gfa_area(gfa, after, area);
    const GfaData whole = qimage_to_gfa_hex(after);
    QCOMPARE(gfa.hex, whole.hex);

    ZplFormat format;
    format.setting_lines = "^MD5\n";
    QByteArray program = "^XA^XZ\n";
    append_zpl_program(program, after.width(), after.height(), gfa, 2, ZplBitmapEncoding::Hex, format);
    QCOMPARE(program, "^XA^XZ\n" + build_zpl_program(after, 2, ZplBitmapEncoding::Hex, format));
}

QTEST_APPLESS_MAIN(TestZplEncoding)
#include "test_zpl_encoding.moc"
