// The test label by its dots: the frame on the label's very edges, the
// millimetre ticks where the millimetres are, the cross at the centre, a
// label in every column of the row, and the program that carries it with
// the printer settings, read back by the test ZPL reader.
#include "support/zpl_decode.h"

#include "output/test_label.h"
#include "render/row_layout.h"

#include <QtTest>

#include <cmath>

namespace {

bool black(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 180; }

int at_mm(double mm, int dpi) { return int(std::lround(mm * dpi / 25.4)); }

} // namespace

class TestTestLabel : public QObject {
    Q_OBJECT

private slots:
    void frame_ticks_and_cross_data()
    {
        QTest::addColumn<double>("width_mm");
        QTest::addColumn<double>("height_mm");
        QTest::addColumn<int>("dpi");
        QTest::newRow("care label, 203 dpi") << 30.0 << 40.0 << 203;
        QTest::newRow("wide label, 305 dpi") << 100.0 << 30.0 << 305;
        QTest::newRow("narrow ribbon, 203 dpi") << 15.0 << 60.0 << 203;
    }

    void frame_ticks_and_cross()
    {
        QFETCH(double, width_mm);
        QFETCH(double, height_mm);
        QFETCH(int, dpi);
        LabelConfig config;
        config.width_mm = width_mm;
        config.height_mm = height_mm;
        PrinterSettings printer;
        printer.darkness = 20;
        const QImage label = test_label_image(config, printer, dpi);
        QCOMPARE(label.size(), QSize(mm_to_dots(width_mm, dpi), mm_to_dots(height_mm, dpi)));
        const int w = label.width(), h = label.height();
        for (int x = 0; x < w; ++x) {
            QVERIFY2(black(label, x, 0) && black(label, x, h - 1), qPrintable(QString::number(x)));
        }
        for (int y = 0; y < h; ++y)
            QVERIFY2(black(label, 0, y) && black(label, w - 1, y), qPrintable(QString::number(y)));
        // 0.25 mm of frame: 2 dots at 203 dpi, 3 at 305; inside it, white.
        const int line = std::max(1, int(std::lround(0.25 * dpi / 25.4)));
        QVERIFY(!black(label, at_mm(std::floor(width_mm / 3) + 0.5, dpi), line));
        // Ticks: 1 mm long each millimetre, 3 mm every ten.
        QVERIFY(black(label, at_mm(1, dpi), at_mm(0.8, dpi)));
        QVERIFY(!black(label, at_mm(1, dpi), at_mm(1.5, dpi)));
        QVERIFY(black(label, at_mm(10, dpi), at_mm(2.5, dpi)));
        QVERIFY(black(label, at_mm(0.8, dpi), at_mm(10, dpi)));
        QVERIFY(black(label, at_mm(2.5, dpi), at_mm(10, dpi)));
        QVERIFY(!black(label, at_mm(1.5, dpi), at_mm(1, dpi)));
        // The cross, through the centre both ways.
        QVERIFY(black(label, w / 2, h / 2));
        QVERIFY(black(label, w / 2 - at_mm(1.5, dpi), h / 2));
        QVERIFY(black(label, w / 2, h / 2 + at_mm(1.5, dpi)));
    }

    void program_prints_a_test_label_in_every_column()
    {
        LabelConfig config;
        config.width_mm = 30;
        config.height_mm = 20;
        config.columns = 3;
        config.column_spacing_mm = 2;
        config.margin_left_mm = 1.5;
        PrinterSettings printer;
        printer.media = MediaTracking::Continuous;
        printer.after_printing = AfterPrinting::CutEach;
        printer.top_offset_mm = 0.5;
        const QByteArray program = build_test_label_zpl(config, printer, 203, ZplBitmapEncoding::Z64);
        ZplProgram read;
        QString problem;
        QVERIFY2(decode_zpl(program, &read, &problem), qPrintable(problem));
        QCOMPARE(read.copies, 1);
        QCOMPARE(read.media, 'N');
        QCOMPARE(read.print_mode, 'C');
        QCOMPARE(read.label_top, std::optional<int>(4));
        QCOMPARE(read.label_length, read.height + 24);
        const row_layout::RowDots row = row_layout::row_dots(config, 203);
        QCOMPARE(read.width, row.row_width);
        QCOMPARE(row.column_x.size(), 3);
        // Each column's left edge is framed; the first one's right edge too
        // (the last one may be cut at the row's edge).
        for (int x : row.column_x)
            QCOMPARE(qGray(read.bitmap.pixel(x, read.height / 2)), 0);
        QCOMPARE(qGray(read.bitmap.pixel(row.column_x[0] + row.label_width - 1, read.height / 2)), 0);
        // The left margin stays white.
        QCOMPARE(qGray(read.bitmap.pixel(0, read.height / 2)), 255);
    }
};

QTEST_MAIN(TestTestLabel)
#include "test_test_label.moc"
