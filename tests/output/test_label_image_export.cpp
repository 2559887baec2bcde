// Pictures of one label: the PNG of the printed dots is the ZPL's bitmap,
// the SVG reads back through Qt's SVG renderer as the same label with its
// texts as text, faces and transparency as asked.
#include "support/care_label_fixture.h"
#include "support/zpl_decode.h"

#include "base/app_paths.h"
#include "model/project_io.h"
#include "output/label_image_export.h"
#include "output/zpl_encoding.h"
#include "render/label_renderer.h"
#include "render/row_layout.h"
#include "rules/label_check.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtTest>

#include <cmath>

using namespace label_image_export;

namespace {

const QString MODELS_DIR = QStringLiteral(NORVIX_SOURCE_ASSETS_DIR "/magazines/modelos");

void add_model_rows()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("dpi");
    for (const QFileInfo &file : QDir(MODELS_DIR).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        for (const int dpi : {203, 305})
            QTest::addRow("%s %d dpi", qPrintable(file.fileName()), dpi) << file.absoluteFilePath() << dpi;
}

struct Ink {
    qint64 dots = 0;
    QRect bounds;
};

// The printed dots of a thresholded picture and where they lie.
Ink ink_of(const QImage &dots)
{
    Ink ink;
    for (int y = 0; y < dots.height(); ++y)
        for (int x = 0; x < dots.width(); ++x)
            if (qGray(dots.pixel(x, y)) < 128) {
                ++ink.dots;
                ink.bounds |= QRect(x, y, 1, 1);
            }
    return ink;
}

} // namespace

class TestLabelImageExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { app_paths::set_application_dir_override(QStringLiteral(NORVIX_BUILD_TREE_DIR)); }
    void print_dots_are_the_program_bitmap_data() { add_model_rows(); }
    void print_dots_are_the_program_bitmap();
    void svg_reads_back_as_the_label_data() { add_model_rows(); }
    void svg_reads_back_as_the_label();
    void faces_and_sizes_data();
    void faces_and_sizes();
    void transparent_background();
    void format_by_ending_data();
    void format_by_ending();
};

void TestLabelImageExport::print_dots_are_the_program_bitmap()
{
    QFETCH(QString, path);
    QFETCH(int, dpi);
    const LabelRenderer renderer(ProjectIO::load(path));
    ImageOptions options;
    options.dpi = dpi;
    options.print_dots = true;
    QImage png;
    QVERIFY(png.loadFromData(png_bytes(renderer, options), "PNG"));
    QCOMPARE(png.dotsPerMeterX(), qRound(dpi / 0.0254));

    // The label of a one-column program is its whole bitmap.
    Document single = renderer.document();
    single.config.columns = 1;
    single.config.margin_left_mm = single.config.margin_right_mm = 0;
    ZplProgram program;
    QString problem;
    QVERIFY2(decode_zpl(build_zpl_program(LabelRenderer(single).row_image(dpi), 1), &program, &problem), qPrintable(problem));
    QCOMPARE(png.size(), program.bitmap.size());
    QCOMPARE(count_differing_dots(png, program.bitmap), qint64(0));
}

void TestLabelImageExport::svg_reads_back_as_the_label()
{
    QFETCH(QString, path);
    QFETCH(int, dpi);
    const Document document = ProjectIO::load(path);
    const LabelRenderer renderer(document);
    ImageOptions options;
    options.dpi = dpi;
    const QByteArray svg = svg_bytes(renderer, options);
    QSvgRenderer reader(svg);
    QVERIFY(reader.isValid());
    const QSize dots(mm_to_dots(document.config.width_mm, dpi), mm_to_dots(document.config.height_mm, dpi));
    QCOMPARE(reader.viewBox(), QRect(QPoint(0, 0), dots));
    QVERIFY(svg.contains(QStringLiteral("width=\"%1mm\"").arg(dots.width() * 25.4 / dpi, 0, 'f', 4).toUtf8()));
    // The texts stay text (laid out in runs, spaces unbreakable).
    QString written;
    static const QRegularExpression text_element(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    for (auto it = text_element.globalMatch(QString::fromUtf8(svg)); it.hasNext();)
        written += it.next().captured(1);
    written.remove(QChar(0x00A0)).remove(QLatin1Char(' '));
    for (const Record &item : document.items)
        if (item.value("type", "") == "text")
            for (QString line : QString::fromStdString(item.value("text", "")).split(QLatin1Char('\n')))
                QVERIFY2(written.contains(line.toHtmlEscaped().remove(QLatin1Char(' '))), qPrintable(line));

    QImage drawn(dots, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        reader.render(&painter, QRectF(QPointF(0, 0), QSizeF(dots)));
    }
    // A reader sets the SVG's texts with its own glyph advances, so the dots
    // are compared as a whole: the same ink, within a few per cent, over the
    // same area; a symbol or block left out or misplaced would show.
    const Ink print = ink_of(threshold_to_dots(renderer.label_image(dpi)));
    const Ink read_back = ink_of(threshold_to_dots(drawn));
    qInfo("%lld printed dots, %lld read back", print.dots, read_back.dots);
    QVERIFY(std::abs(read_back.dots - print.dots) < print.dots / 20);
    // Lines of text may come out wider or narrower by a letter's width.
    const int reach = mm_to_dots(1.0, dpi);
    const int across = mm_to_dots(2.0, dpi);
    QVERIFY(std::abs(read_back.bounds.left() - print.bounds.left()) <= across);
    QVERIFY(std::abs(read_back.bounds.right() - print.bounds.right()) <= across);
    QVERIFY(std::abs(read_back.bounds.top() - print.bounds.top()) <= reach);
    QVERIFY(std::abs(read_back.bounds.bottom() - print.bounds.bottom()) <= reach);
}

void TestLabelImageExport::faces_and_sizes_data()
{
    QTest::addColumn<bool>("duplex");
    QTest::addColumn<int>("faces");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("size");
    // 60 × 50 mm.
    QTest::newRow("single face, 203 dpi") << false << int(ImageFaces::Label) << 203 << QSize(480, 400);
    QTest::newRow("single face asked for its front") << false << int(ImageFaces::Front) << 203 << QSize(480, 400);
    QTest::newRow("600 dpi") << false << int(ImageFaces::Label) << 600 << QSize(1417, 1181);
    QTest::newRow("duplex label, front over back") << true << int(ImageFaces::Label) << 203 << QSize(480, 400);
    QTest::newRow("duplex front") << true << int(ImageFaces::Front) << 203 << QSize(480, 200);
    QTest::newRow("duplex back") << true << int(ImageFaces::Back) << 305 << QSize(720, 300);
}

void TestLabelImageExport::faces_and_sizes()
{
    QFETCH(bool, duplex);
    QFETCH(int, faces);
    QFETCH(int, dpi);
    QFETCH(QSize, size);
    Document document = complete_care_label("FABRICANTE LTDA CNPJ 11.222.333/0001-81");
    document.config.duplex_mode = duplex;
    const QList<QRectF> sheet_faces = label_check::face_rects(document.config);
    // A black mark in the back face's top-left corner.
    Record mark;
    mark["type"] = "frame";
    mark["x"] = sheet_faces.last().left();
    mark["y"] = sheet_faces.last().top();
    mark["w"] = 20.0;
    mark["h"] = 20.0;
    mark["line_width_h"] = 10.0;
    mark["line_width_v"] = 10.0;
    document.items.push_back(mark);
    const LabelRenderer renderer(document);
    ImageOptions options;
    options.dpi = dpi;
    options.faces = ImageFaces(faces);
    const QImage picture = label_picture(renderer, options);
    QCOMPARE(picture.size(), size);
    QSvgRenderer svg(svg_bytes(renderer, options));
    QCOMPARE(svg.viewBox().size(), size);
    const bool back_shown = duplex && options.faces != ImageFaces::Front;
    if (back_shown) {
        const int top = options.faces == ImageFaces::Back ? 0 : picture.height() / 2;
        QCOMPARE(qGray(picture.pixel(2, top + 2)), 0);
    }
    if (duplex && options.faces == ImageFaces::Front)
        QCOMPARE(qGray(picture.pixel(2, 2)), 255);
}

void TestLabelImageExport::transparent_background()
{
    Document document = complete_care_label("FABRICANTE LTDA CNPJ 11.222.333/0001-81");
    const LabelRenderer renderer(document);
    ImageOptions options;
    options.transparent = true;
    const QImage picture = label_picture(renderer, options);
    QVERIFY(picture.hasAlphaChannel());
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    // The care symbols' block keeps its white: it prints.
    const QRectF symbols = renderer.shapes().back()->scene_content_rect();
    const QPointF inside = symbols.topLeft() / 3.78 / 25.4 * 203 + QPointF(1, 1);
    QCOMPARE(qAlpha(picture.pixel(inside.toPoint())), 255);

    options.print_dots = true;
    QImage dots;
    QVERIFY(dots.loadFromData(png_bytes(renderer, options), "PNG"));
    QCOMPARE(qAlpha(dots.pixel(0, 0)), 0);
    QSvgRenderer svg(svg_bytes(renderer, options));
    QVERIFY(svg.isValid());
    QImage drawn(svg.viewBox().size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        svg.render(&painter);
    }
    QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(drawn.pixel(inside.toPoint())), 255);
}

void TestLabelImageExport::format_by_ending_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format");
    QTest::newRow("png") << "etiqueta.png" << int(ImageFormat::Png);
    QTest::newRow("PNG") << "C:\\Provas\\ETIQUETA.PNG" << int(ImageFormat::Png);
    QTest::newRow("svg") << "/tmp/etiqueta.Svg" << int(ImageFormat::Svg);
    QTest::newRow("jpg") << "etiqueta.jpg" << -1;
    QTest::newRow("no ending") << "etiqueta" << -1;
    QTest::newRow("png in the folder name only") << "png/etiqueta" << -1;
}

void TestLabelImageExport::format_by_ending()
{
    QFETCH(QString, path);
    QFETCH(int, format);
    const std::optional<ImageFormat> found = format_of_path(path);
    QCOMPARE(found ? int(*found) : -1, format);
}

QTEST_MAIN(TestLabelImageExport)
#include "test_label_image_export.moc"
