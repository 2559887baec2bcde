#include "editor/fixed_ruler.h"

#include <QImage>
#include <QtTest>

#include <cmath>

namespace {

const QRgb BACKGROUND = qRgb(245, 245, 245);
const QRgb TINT = qRgb(220, 235, 248);

QImage render_ruler(FixedRuler &ruler)
{
    QImage image(ruler.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    ruler.render(&image);
    return image;
}

// The pen colour (80, 80, 80) and the darker parts of the numbers.
bool dark(QRgb pixel) { return qRed(pixel) < 150 && qGreen(pixel) < 150 && qBlue(pixel) < 150; }

int round_even(double value) { return static_cast<int>(std::nearbyint(value)); }

QList<int> dark_columns(const QImage &image, int y)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (dark(image.pixel(x, y)))
            columns << x;
    return columns;
}

QList<int> dark_rows(const QImage &image, int x)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (dark(image.pixel(x, y)))
            rows << y;
    return rows;
}

bool any_dark(const QImage &image, const QRect &area)
{
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (dark(image.pixel(x, y)))
                return true;
    return false;
}

} // namespace

class TestFixedRuler : public QObject {
    Q_OBJECT

private slots:
    void fields_and_fixed_thickness();
    void horizontal_painting_data();
    void horizontal_painting();
    void clamps_before_painting();
    void vertical_painting_data();
    void vertical_painting();
};

void TestFixedRuler::fields_and_fixed_thickness()
{
    FixedRuler top(Qt::Horizontal);
    FixedRuler left(Qt::Vertical);
    QCOMPARE(top.minimumHeight(), 16);
    QCOMPARE(top.maximumHeight(), 16);
    QCOMPARE(left.minimumWidth(), 16);
    QCOMPARE(left.maximumWidth(), 16);
    QCOMPARE(top.scene_length_px, 100.0);
    QCOMPARE(top.zoom_factor, 1.0);
    QCOMPARE(top.scroll_offset_px, 0.0);
    QCOMPARE(top.mm_step, 5);
}

void TestFixedRuler::horizontal_painting_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("scene_length");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("label_from"); // first column of the label; the tint lies before it
    QTest::addColumn<int>("tint_from");  // first tinted column after it; width when there is no tint
    QTest::addColumn<int>("first_mm");   // first and last tick drawn
    QTest::addColumn<int>("last_mm");

    QTest::newRow("default label") << 800 << 378.0 << 1.0 << 0.0 << 0 << 378 << 0 << 100;
    QTest::newRow("102 mm label ends at the 100 mm tick") << 800 << 102 * 3.78 << 1.0 << 0.0 << 0 << 386 << 0 << 100;
    QTest::newRow("duplex default: both faces and the gap") << 900 << 801.36 << 1.0 << 0.0 << 0 << 801 << 0 << 210;
    QTest::newRow("label longer than the ruler: no tint") << 300 << 378.0 << 1.0 << 0.0 << 0 << 300 << 0 << 75;
    QTest::newRow("zoomed and scrolled") << 800 << 378.0 << 2.0 << 100.0 << 0 << 656 << 15 << 100;
    // The view shows background before the sheet: the label's 0 lies inside the ruler.
    QTest::newRow("origin inside the ruler") << 800 << 378.0 << 1.0 << -40.0 << 40 << 418 << 0 << 100;
    QTest::newRow("origin inside, zoomed") << 800 << 378.0 << 1.15 << -12.5 << 12 << 447 << 0 << 100;
    QTest::newRow("fractional offset") << 800 << 378.0 << 1.0 << 37.9 << 0 << 340 << 10 << 100;
}

void TestFixedRuler::horizontal_painting()
{
    QFETCH(int, width);
    QFETCH(double, scene_length);
    QFETCH(double, zoom);
    QFETCH(double, offset);
    QFETCH(int, label_from);
    QFETCH(int, tint_from);
    QFETCH(int, first_mm);
    QFETCH(int, last_mm);

    FixedRuler ruler(Qt::Horizontal);
    ruler.resize(width, 16);
    ruler.set_scene_length_px(scene_length);
    ruler.set_view_state(zoom, offset);
    const QImage image = render_ruler(ruler);
    QCOMPARE(image.size(), QSize(width, 16));

    // Ticks: every 5 mm, at the view position of their scene position.
    QList<int> expected_ticks;
    for (int m = first_mm; m <= last_mm; m += 5)
        expected_ticks << round_even(m * 3.78 * zoom - offset);
    QCOMPARE(dark_columns(image, 13), expected_ticks);

    // Below the numbers, between the ticks, lie the background and the tint.
    for (int x = 0; x < width; ++x)
        if (!expected_ticks.contains(x))
            QCOMPARE(image.pixel(x, 12), x >= label_from && x < tint_from ? BACKGROUND : TINT);

    for (int m = first_mm; m <= last_mm; m += 5) {
        const int v = round_even(m * 3.78 * zoom - offset);
        const bool is_major = m % 10 == 0;
        const int tick = is_major ? 12 : 8;
        for (int y = 16 - tick; y < 16; ++y)
            QVERIFY2(dark(image.pixel(v, y)), qPrintable(QStringLiteral("tick %1 mm, row %2").arg(m).arg(y)));
        // A three-digit number reaches over the next tick; elsewhere the column
        // above a tick is clear, and only major ticks carry a number.
        if (!is_major && m > 100)
            continue;
        for (int y = 0; y < 16 - tick; ++y)
            QVERIFY2(!dark(image.pixel(v, y)), qPrintable(QStringLiteral("above tick %1 mm, row %2").arg(m).arg(y)));
        QCOMPARE(any_dark(image, QRect(v + 2, 2, 7, 9)), is_major);
    }

    // The base line runs along the bottom row from the label's origin to its end.
    const int line_end = std::min(width, tint_from);
    for (int x = 0; x < label_from; ++x)
        if (!expected_ticks.contains(x))
            QCOMPARE(image.pixel(x, 15), TINT);
    for (int x = label_from; x < line_end; ++x)
        QVERIFY2(dark(image.pixel(x, 15)), qPrintable(QStringLiteral("base line at x=%1").arg(x)));
    for (int x = line_end + 1; x < width; ++x)
        if (!expected_ticks.contains(x))
            QCOMPARE(image.pixel(x, 15), TINT);
}

void TestFixedRuler::clamps_before_painting()
{
    FixedRuler ruler(Qt::Horizontal);
    ruler.resize(200, 16);
    ruler.set_scene_length_px(-5.0);
    QCOMPARE(ruler.scene_length_px, 1.0);
    ruler.set_view_state(0.001, 0.0);
    QCOMPARE(ruler.zoom_factor, 0.01);
    ruler.set_view_state(0.001, qInf());
    QCOMPARE(ruler.scroll_offset_px, 0.0);

    // At zoom 0.01 the default label ends at round(3.78) = 4: tint from there,
    // and every tick crowded into columns 0 to 4.
    ruler.set_scene_length_px(378.0);
    const QImage image = render_ruler(ruler);
    const QList<int> ticks = dark_columns(image, 13);
    QVERIFY(!ticks.isEmpty());
    QVERIFY(ticks.first() == 0 && ticks.last() <= 4);
    for (int x = 5; x < 200; ++x)
        QCOMPARE(image.pixel(x, 12), TINT);
}

void TestFixedRuler::vertical_painting_data()
{
    QTest::addColumn<double>("scene_length");
    QTest::addColumn<int>("last_mm");

    QTest::newRow("default label height") << 226.8 << 60;
    QTest::newRow("duplex face height") << 113.4 << 30;
}

void TestFixedRuler::vertical_painting()
{
    QFETCH(double, scene_length);
    QFETCH(int, last_mm);

    FixedRuler ruler(Qt::Vertical);
    ruler.resize(16, 400);
    ruler.set_scene_length_px(scene_length);
    ruler.set_view_state(1.0, 0);
    const QImage image = render_ruler(ruler);
    QCOMPARE(image.size(), QSize(16, 400));
    const int end = round_even(scene_length);

    QList<int> expected_ticks;
    for (int m = 0; m <= last_mm; m += 5)
        expected_ticks << round_even(m * 3.78);
    // Column 12 is reached by every tick and by no number.
    QCOMPARE(dark_rows(image, 12), expected_ticks);
    for (int m = 0; m <= last_mm; m += 5) {
        const int v = round_even(m * 3.78);
        QVERIFY(dark(image.pixel(8, v)));               // every tick is 8 pixels long at least
        QCOMPARE(dark(image.pixel(5, v)), m % 10 == 0); // majors are 12 pixels long
    }
    // Base line along the rightmost column, tint beyond the label's end.
    for (int y = 0; y < end; ++y)
        QVERIFY(dark(image.pixel(15, y)));
    for (int y = 0; y < 400; ++y) {
        if (expected_ticks.contains(y))
            continue;
        QCOMPARE(image.pixel(14, y), y < end ? BACKGROUND : TINT);
        if (y > end)
            QCOMPARE(image.pixel(15, y), TINT);
    }
    // The numbers stand left of the ticks, reading upwards from 12 pixels below them.
    QVERIFY(any_dark(image, QRect(0, 1, 10, 12)));      // "0"
    QVERIFY(!any_dark(image, QRect(0, 19 + 1, 4, 12))); // nothing beside the 5 mm tick
}

QTEST_MAIN(TestFixedRuler)
#include "test_fixed_ruler.moc"
