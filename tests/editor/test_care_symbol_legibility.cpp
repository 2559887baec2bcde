// Every care-symbol file of the symbol set, printed as the ZPL printer gets
// it: one symbol in a care-symbol group at its base size, rendered by the
// label rasteriser, thresholded by the ZPL encoder and read back from the
// program. What must survive on the dots: some ink but no blob, every
// separate mark (temperature dots, letters, bars, crossing strokes) as its
// own mark, every enclosed space (inside a circle, a tub, a digit) still
// open, and no stroke thinner than 2 dots anywhere along it.
#include "support/zpl_decode.h"

#include "base/app_paths.h"
#include "editor/label_rasterizer.h"
#include "editor/label_scene.h"
#include "editor/laundry_symbols_group_item.h"
#include "rules/care_symbol_rules.h"

#include <QDir>
#include <QGraphicsRectItem>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

#include <vector>

namespace {

// A black-and-white picture: true where ink is.
struct Dots {
    int width = 0;
    int height = 0;
    std::vector<char> ink;

    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[y * width + x]; }
};

Dots dots_of(const QImage &grey, const QRect &region, int threshold)
{
    const QImage levels = grey.convertToFormat(QImage::Format_Grayscale8);
    Dots dots{region.width(), region.height(), std::vector<char>(size_t(region.width()) * region.height(), 0)};
    for (int y = 0; y < region.height(); ++y)
        for (int x = 0; x < region.width(); ++x) {
            const int sx = region.x() + x, sy = region.y() + y;
            const bool inside = sx >= 0 && sy >= 0 && sx < levels.width() && sy < levels.height();
            dots.ink[y * dots.width + x] = inside && levels.constScanLine(sy)[sx] < threshold ? 1 : 0;
        }
    return dots;
}

// Connected areas of `value`: ink joined by its 8 neighbours, paper by its 4
// (the pairing under which a closed outline separates inside from outside).
// With `enclosed_only`, areas touching the picture's edge are not counted.
int areas(const Dots &dots, bool value, bool enclosed_only)
{
    const bool eight = value;
    std::vector<char> seen(dots.ink.size(), 0);
    int count = 0;
    std::vector<QPoint> stack;
    for (int y0 = 0; y0 < dots.height; ++y0)
        for (int x0 = 0; x0 < dots.width; ++x0) {
            const size_t start = size_t(y0) * dots.width + x0;
            if (seen[start] || bool(dots.ink[start]) != value)
                continue;
            bool touches_edge = false;
            seen[start] = 1;
            stack.assign(1, QPoint(x0, y0));
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                if (p.x() == 0 || p.y() == 0 || p.x() == dots.width - 1 || p.y() == dots.height - 1)
                    touches_edge = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0))
                            continue;
                        const int x = p.x() + dx, y = p.y() + dy;
                        if (x < 0 || y < 0 || x >= dots.width || y >= dots.height)
                            continue;
                        const size_t i = size_t(y) * dots.width + x;
                        if (!seen[i] && bool(dots.ink[i]) == value) {
                            seen[i] = 1;
                            stack.emplace_back(x, y);
                        }
                    }
            }
            if (!enclosed_only || !touches_edge)
                ++count;
        }
    return count;
}

// What is left where a 2 × 2 block of dots fits entirely in the ink: a mark
// that is thinner than 2 dots somewhere breaks apart or disappears.
Dots eroded_by_two(const Dots &dots)
{
    Dots out{dots.width, dots.height, std::vector<char>(dots.ink.size(), 0)};
    for (int y = 0; y < dots.height; ++y)
        for (int x = 0; x < dots.width; ++x)
            out.ink[y * dots.width + x] = dots.at(x, y) && dots.at(x + 1, y) && dots.at(x, y + 1) && dots.at(x + 1, y + 1);
    return out;
}

struct Shape {
    int marks = 0;
    int holes = 0;
};

// The drawing itself, large and sharp: how many marks and enclosed spaces it has.
Shape shape_of_drawing(const QString &path)
{
    QSvgRenderer renderer(path);
    QImage image(QSize(480, 480), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A white frame of 20 px keeps marks off the picture's edge.
    renderer.render(&painter, QRectF(20, 20, 440, 440));
    painter.end();
    const Dots dots = dots_of(image, image.rect(), 128);
    return {areas(dots, true, false), areas(dots, false, true)};
}

QStringList symbol_files()
{
    QStringList files;
    const QDir assets(QStringLiteral(NORVIX_SOURCE_ASSETS_DIR));
    for (const QString &folder : care_symbol_rules::ordered_symbol_folders()) {
        const QDir dir(assets.filePath(folder));
        for (const QString &name : care_symbol_rules::ordered_symbol_file_names(dir.entryList(QDir::Files)))
            files << dir.filePath(name);
    }
    return files;
}

} // namespace

class TestCareSymbolLegibility : public QObject {
    Q_OBJECT
private slots:
    void every_folder_has_symbols();
    void printed_symbol_is_legible_data();
    void printed_symbol_is_legible();
};

void TestCareSymbolLegibility::every_folder_has_symbols()
{
    const QDir assets(QStringLiteral(NORVIX_SOURCE_ASSETS_DIR));
    for (const QString &folder : care_symbol_rules::ordered_symbol_folders())
        QVERIFY2(!QDir(assets.filePath(folder)).entryList(QDir::Files).isEmpty(), qPrintable(folder));
}

void TestCareSymbolLegibility::printed_symbol_is_legible_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("dpi");
    for (const QString &path : symbol_files())
        for (int dpi : {203, 305})
            QTest::newRow(qPrintable(QStringLiteral("%1 @%2").arg(QFileInfo(path).fileName()).arg(dpi))) << path << dpi;
}

void TestCareSymbolLegibility::printed_symbol_is_legible()
{
    QFETCH(QString, path);
    QFETCH(int, dpi);

    LabelScene scene;
    LabelConfig config;
    config.width_mm = 34;
    config.height_mm = 10;
    scene.set_config(config);
    const QRectF face = scene.label_item()->mapRectToScene(scene.label_item()->rect());
    auto *group = static_cast<LaundrySymbolsGroupItem *>(
        scene.add_design_item(std::make_unique<LaundrySymbolsGroupItem>(QStringList{path})));
    group->setPos(face.topLeft() + QPointF(8, 8));
    QCOMPARE(group->rect.size(), QSizeF(group->base_width(), group->base_height()));
    QVERIFY2(!group->_pixmaps.first().isNull() && group->_pixmaps.first().size() == QSize(128, 128),
             "the file is not drawn as a 128 x 128 picture");

    ZplProgram program;
    QString problem;
    QVERIFY2(decode_zpl(build_zpl_from_canvas(scene, dpi), &program, &problem), qPrintable(problem));

    // The symbol's box on the printed dots, with one dot of paper around it.
    const QRectF box = group->mapRectToScene(group->_layout_geometry().first().second);
    const double dots_per_unit = program.width / face.width();
    const QRect region(int(std::floor((box.left() - face.left()) * dots_per_unit)) - 1,
                       int(std::floor((box.top() - face.top()) * dots_per_unit)) - 1,
                       int(std::ceil(box.width() * dots_per_unit)) + 3, int(std::ceil(box.height() * dots_per_unit)) + 3);
    const Dots printed = dots_of(program.bitmap, region, 128);
    const int box_dots = region.width() * region.height();
    if (dpi == 203)
        QVERIFY2(region.width() >= 39 && region.width() <= 44, qPrintable(QString::number(region.width())));

    int ink = 0;
    for (char dot : printed.ink)
        ink += dot;
    const double coverage = double(ink) / box_dots;
    QVERIFY2(coverage > 0.04, qPrintable(QStringLiteral("almost no ink: %1 %").arg(coverage * 100, 0, 'f', 1)));
    QVERIFY2(coverage < 0.55, qPrintable(QStringLiteral("a blob: %1 % ink").arg(coverage * 100, 0, 'f', 1)));

    const Shape drawn = shape_of_drawing(path);
    const int marks = areas(printed, true, false);
    const int holes = areas(printed, false, true);
    QVERIFY2(
        marks == drawn.marks,
        qPrintable(QStringLiteral("%1 separate marks drawn, %2 printed (marks merge or break)").arg(drawn.marks).arg(marks)));
    QVERIFY2(holes == drawn.holes,
             qPrintable(QStringLiteral("%1 enclosed spaces drawn, %2 printed (spaces fill in)").arg(drawn.holes).arg(holes)));
    const int thick_marks = areas(eroded_by_two(printed), true, false);
    QVERIFY2(thick_marks == drawn.marks,
             qPrintable(QStringLiteral("a stroke is thinner than 2 dots: %1 marks, %2 left where 2 x 2 dots fit")
                            .arg(drawn.marks)
                            .arg(thick_marks)));
}

QTEST_MAIN(TestCareSymbolLegibility)
#include "test_care_symbol_legibility.moc"
