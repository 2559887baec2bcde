#include "render/cell_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <functional>

namespace {

constexpr int WIDTH = 61;
constexpr int HEIGHT = 47;

// Cells of one pixel each: tall narrow bars, wide runs, blocks that meet or
// overlap, and cells reaching past every edge of the image.
const QVector<QRect> CELLS = {QRect(3, 2, 1, 40),  QRect(5, 2, 3, 40),  QRect(9, 2, 2, 44),   QRect(0, 0, 61, 1),
                              QRect(20, 10, 9, 9), QRect(25, 15, 9, 9), QRect(-5, 30, 12, 4), QRect(50, 40, 20, 20),
                              QRect(40, -3, 4, 6), QRect(30, 46, 5, 5), QRect(12, 20, 1, 1)};

using Setup = std::function<void(QPainter &)>;

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestCellPainter : public QObject {
    Q_OBJECT

private slots:
    void cells_fill_what_the_painter_fills_data();
    void cells_fill_what_the_painter_fills();
};

void TestCellPainter::cells_fill_what_the_painter_fills_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<Setup>("setup");
    const auto rgb = int(QImage::Format_RGB32);
    const Setup none = [](QPainter &) {};
    QTest::newRow("no clip") << rgb << none;
    QTest::newRow("a clip of whole pixels") << rgb << Setup([](QPainter &p) { p.setClipRect(QRect(4, 6, 30, 25)); });
    QTest::newRow("a clip of half pixels") << rgb << Setup([](QPainter &p) { p.setClipRect(QRectF(4.5, 6.5, 30.0, 25.25)); });
    QTest::newRow("two clips met") << rgb << Setup([](QPainter &p) {
        p.setClipRect(QRectF(0.0, 0.0, 40.5, 47.0));
        p.setClipRect(QRectF(2.0, 5.0, 40.0, 30.0), Qt::IntersectClip);
    });
    QTest::newRow("a clip set under a scale") << rgb << Setup([](QPainter &p) {
        p.scale(2.0, 3.0);
        p.setClipRect(QRectF(1.0, 1.0, 10.0, 8.0));
        p.resetTransform();
    });
    QTest::newRow("a clip of two rectangles")
        << rgb << Setup([](QPainter &p) { p.setClipRegion(QRegion(QRect(0, 0, 20, 20)) + QRegion(QRect(30, 25, 20, 20))); });
    QTest::newRow("a clip of a path") << rgb << Setup([](QPainter &p) {
        QPainterPath path;
        path.addEllipse(QRectF(5.0, 5.0, 40.0, 30.0));
        p.setClipPath(path);
    });
    QTest::newRow("half opaque") << rgb << Setup([](QPainter &p) { p.setOpacity(0.5); });
    QTest::newRow("multiplying") << int(QImage::Format_ARGB32_Premultiplied)
                                 << Setup([](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); });
    QTest::newRow("premultiplied alpha") << int(QImage::Format_ARGB32_Premultiplied) << none;
    QTest::newRow("alpha") << int(QImage::Format_ARGB32) << none;
    QTest::newRow("16-bit pixels") << int(QImage::Format_RGB16) << none;
    QTest::newRow("grey levels") << int(QImage::Format_Grayscale8) << none;
}

// Bars and modules are filled as whole-pixel rectangles: whatever the
// image, the clip and the painter's settings, the pixels are those the
// painter gives the same rectangles.
void TestCellPainter::cells_fill_what_the_painter_fills()
{
    QFETCH(int, format);
    QFETCH(Setup, setup);
    QImage background(WIDTH, HEIGHT, QImage::Format(format));
    // Not white throughout, so that a fill over what lies beneath shows.
    background.fill(QColor(200, 220, 240, 180));
    for (int y = 0; y < HEIGHT; y += 3)
        for (int x = 0; x < WIDTH; ++x)
            background.setPixelColor(x, y, QColor(250, 250, 250));

    QImage cells = background.copy();
    {
        QPainter painter(&cells);
        setup(painter);
        DotGridPainter dots(&painter, QRectF(0, 0, WIDTH, HEIGHT), QSizeF(WIDTH, HEIGHT), true, true);
        QVERIFY(dots.usable());
        for (const QRect &cell : CELLS)
            dots.fill(cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1);
    }
    QImage painted = background.copy();
    {
        QPainter painter(&painted);
        setup(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRects(CELLS.constData(), int(CELLS.size()));
    }
    QCOMPARE(cells, painted);
    QVERIFY(cells != background);
}

QTEST_MAIN(TestCellPainter)
#include "test_cell_painter.moc"
