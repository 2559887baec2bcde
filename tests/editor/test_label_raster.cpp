#include "base/nvx_error.h"
#include "base/units.h"
#include "editor/canvas_view.h"
#include "editor/label_rasterizer.h"
#include "editor/label_scene.h"
#include "model/project_io.h"
#include "render/barcode_shape.h"
#include "support/fake_spooler.h"
#include "support/zpl_decode.h"

#include <QDir>
#include <QGraphicsRectItem>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(Document)

namespace {

const QRgb BLACK = qRgb(0, 0, 0);
const QRgb WHITE = qRgb(255, 255, 255);
const QRgb GREY = qRgb(100, 100, 100);

// What a BlockItem prints: its rectangle in its colour.
class BlockShape : public DesignShape {
public:
    BlockShape(const QSizeF &size, QRgb color, int *paints) : _size(size), _color(color), _paints(paints) {}
    Kind kind() const override { return Kind::Frame; }
    QRectF content_rect() const override { return QRectF(QPointF(0, 0), _size); }
    QRectF bounding_rect() const override
    {
        return content_rect().adjusted(-HANDLE_SIZE, -HANDLE_SIZE, HANDLE_SIZE, HANDLE_SIZE);
    }
    Record record() const override { return Record{{"type", "block"}}; }
    void paint(QPainter *painter, EditingAids) const override
    {
        ++*_paints;
        painter->fillRect(content_rect(), QColor(_color));
    }

private:
    QSizeF _size;
    QRgb _color;
    int *_paints;
};

// A design item that fills its rectangle with one colour and draws the
// resize handles while selected, like every kind does.
class BlockItem : public BaseDesignItem {
public:
    BlockItem(const QRectF &scene_rect, QRgb color) : _size(scene_rect.size()), _color(color) { setPos(scene_rect.topLeft()); }
    // Counted among the design items, which are what prints; nothing here
    // treats it as a frame.
    int type() const override { return design_item_types::Frame; }
    QRectF boundingRect() const override
    {
        return QRectF(QPointF(0, 0), _size).adjusted(-HANDLE_SIZE, -HANDLE_SIZE, HANDLE_SIZE, HANDLE_SIZE);
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->fillRect(QRectF(QPointF(0, 0), _size), QColor(_color));
        draw_handles(painter);
    }
    Record to_dict() const override { return Record{{"type", "block"}}; }
    std::unique_ptr<DesignShape> output_shape() const override
    {
        auto shape = std::make_unique<BlockShape>(_size, _color, &paints);
        shape->pos = pos();
        shape->rotation = rotation();
        return shape;
    }
    // How often it was printed.
    mutable int paints = 0;

private:
    QSizeF _size;
    QRgb _color;
};

LabelConfig config_of(double width, double height, int columns = 1, double spacing = 0, double left = 0, double right = 0,
                      bool duplex = false)
{
    LabelConfig config;
    config.width_mm = width;
    config.height_mm = height;
    config.columns = columns;
    config.column_spacing_mm = spacing;
    config.margin_left_mm = left;
    config.margin_right_mm = right;
    config.duplex_mode = duplex;
    return config;
}

BlockItem *fill_face(CanvasView &canvas, QGraphicsRectItem *face, QRgb color)
{
    auto *item = new BlockItem(face->mapRectToScene(face->rect()), color);
    canvas.scene_obj->addItem(item);
    return item;
}

// Colours in the image other than the expected ones.
QSet<QRgb> stray_colours(const QImage &image, const QSet<QRgb> &expected)
{
    QSet<QRgb> stray;
    for (int y = 0; y < image.height(); ++y) {
        const auto *px = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (!expected.contains(px[x] | 0xFF000000u))
                stray.insert(px[x] | 0xFF000000u);
    }
    return stray;
}

bool row_is(const QImage &image, int y, QRgb color)
{
    for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) | 0xFF000000u) != color)
            return false;
    return true;
}

Record record(std::initializer_list<std::pair<const char *, Record>> members)
{
    Record r = Record::object();
    for (const auto &member : members)
        r[member.first] = member.second;
    return r;
}

// A care label as the workshops print them: 100 × 60 mm with a frame, the
// texts, an EAN-13, a Code 128 and a QR code.
Document typical_label(int columns)
{
    Document document;
    document.config.columns = columns;
    document.config.column_spacing_mm = columns > 1 ? 3.0 : 0.0;
    document.items = {
        record({{"type", "frame"}, {"x", 6.0}, {"y", 6.0}, {"w", 366.0}, {"h", 214.0}}),
        record({{"type", "text"}, {"x", 20.0}, {"y", 14.0}, {"text", "INDÚSTRIA BRASILEIRA"}, {"font_size", 12}, {"bold", true}}),
        record({{"type", "text"}, {"x", 20.0}, {"y", 40.0}, {"text", "CNPJ 12.345.678/0001-90"}, {"font_size", 9}}),
        record({{"type", "text"}, {"x", 20.0}, {"y", 62.0}, {"text", "100% ALGODÃO\nLAVAR À MÃO"}, {"font_size", 10}}),
        record({{"type", "barcode"},
                {"x", 20.0},
                {"y", 110.0},
                {"w", 180.0},
                {"h", 80.0},
                {"barcode_kind", "EAN13"},
                {"value", "789123456789"}}),
        record({{"type", "barcode"},
                {"x", 20.0},
                {"y", 192.0},
                {"w", 180.0},
                {"h", 30.0},
                {"barcode_kind", "Code128Auto"},
                {"value", "NVX-2026-0042"}}),
        record({{"type", "qrcode"},
                {"x", 240.0},
                {"y", 80.0},
                {"w", 120.0},
                {"h", 120.0},
                {"value", "https://example.com/produto/42"}}),
    };
    return document;
}

} // namespace

class TestLabelRaster : public QObject {
    Q_OBJECT

private slots:
    void label_image_size_data();
    void label_image_size();
    void face_stretched_into_image();
    void editing_aids_do_not_print_data();
    void editing_aids_do_not_print();
    void render_state_restores_on_failure();
    void duplex_faces_fill_their_halves();
    void duplex_face_is_clipped_to_its_half_data();
    void duplex_face_is_clipped_to_its_half();
    void row_layout_data();
    void row_layout();
    void print_rows_from_canvas();
    void zpl_program_from_canvas();
    void sends_one_program_per_row();
    void renders_before_looking_up_printer();
    void default_printer_send_off_windows();
    void very_large_configuration_is_refused();
    void z64_program_is_a_tenth_of_the_hex_one_data();
    void z64_program_is_a_tenth_of_the_hex_one();
    void prepared_barcode_text_prints_as_painted_data();
    void prepared_barcode_text_prints_as_painted();
};

void TestLabelRaster::label_image_size_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("duplex");
    QTest::addColumn<QSize>("size");
    QTest::newRow("203 dpi") << 203 << false << QSize(799, 480);
    QTest::newRow("305 dpi") << 305 << false << QSize(1201, 720);
    QTest::newRow("duplex: both faces in the label height") << 203 << true << QSize(799, 480);
    QTest::newRow("0 mm wide") << 203 << false << QSize(1, 480);
}

void TestLabelRaster::label_image_size()
{
    QFETCH(int, dpi);
    QFETCH(bool, duplex);
    QFETCH(QSize, size);
    CanvasView canvas;
    canvas.set_config(config_of(size.width() == 1 ? 0 : 100, 60, 1, 0, 0, 0, duplex));
    const QImage image = render_single_label_image(*canvas.scene_obj, dpi);
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_RGB32);
}

void TestLabelRaster::face_stretched_into_image()
{
    // The right half of the face's width and its bottom quarter, at 203 dpi
    // where the face is 799 × 480 dots.
    CanvasView canvas;
    canvas.set_config(config_of(100, 60));
    const QRectF face = canvas.label_item()->rect();
    canvas.scene_obj->addItem(new BlockItem(QRectF(face.center().x(), face.bottom() - face.height() / 4, face.width() / 2,
                                                   face.height() / 4 + 50 /* sticks out below the face */),
                                            BLACK));
    const QImage image = render_single_label_image(*canvas.scene_obj, 203);
    QCOMPARE(image.pixel(398, 479), WHITE);
    QCOMPARE(image.pixel(400, 479), BLACK);
    QCOMPARE(image.pixel(798, 360), BLACK);
    QCOMPARE(image.pixel(798, 359), WHITE);
    QCOMPARE(image.pixel(0, 0), WHITE);
}

void TestLabelRaster::editing_aids_do_not_print_data()
{
    QTest::addColumn<bool>("duplex");
    QTest::newRow("single face") << false;
    QTest::newRow("duplex") << true;
}

void TestLabelRaster::editing_aids_do_not_print()
{
    QFETCH(bool, duplex);
    CanvasView canvas;
    canvas.set_config(config_of(40, 30, 1, 0, 0, 0, duplex));
    const QRectF face = canvas.label_item()->rect();
    auto *item = new BlockItem(QRectF(20, 20, face.width() / 2, face.height() / 2), BLACK);
    canvas.scene_obj->addItem(item);
    item->setSelected(true);
    const QPen front_pen = canvas.label_item()->pen();
    const QPen back_pen = canvas.back_label_item()->pen();
    QVERIFY(front_pen.style() != Qt::NoPen);

    const QImage image = render_single_label_image(*canvas.scene_obj, 305);
    // Neither the blue handles nor the grey face outlines reach the image.
    QCOMPARE(stray_colours(image, {BLACK, WHITE}), QSet<QRgb>());
    QVERIFY(row_is(image, 0, WHITE));
    QVERIFY(row_is(image, image.height() - 1, WHITE));

    QVERIFY(item->isSelected());
    QCOMPARE(canvas.label_item()->pen(), front_pen);
    QCOMPARE(canvas.back_label_item()->pen(), back_pen);
}

void TestLabelRaster::render_state_restores_on_failure()
{
    LabelScene scene;
    auto *item = new BlockItem(QRectF(10, 10, 30, 30), BLACK);
    scene.addItem(item);
    item->setSelected(true);
    QSignalSpy selection(&scene, &QGraphicsScene::selectionChanged);
    try {
        const LabelScene::OutputRender state(&scene);
        QVERIFY(scene.is_output());
        // The output mode paints without the editing aids; it changes neither
        // the selection nor the sheet.
        QVERIFY(item->isSelected());
        throw NvxError(QStringLiteral("falha ao pintar"));
    } catch (const NvxError &) {
    }
    QVERIFY(!scene.is_output());
    QVERIFY(item->isSelected());
    QCOMPARE(selection.count(), 0);
}

void TestLabelRaster::duplex_faces_fill_their_halves()
{
    // 59.93 mm is 479 dots at 203 dpi: the faces meet at 239.5, in the middle
    // of row 239. Each face has its lower half inked (black on the front,
    // over a grey upper half on the back), so the rows where the ink starts
    // show each face's own scale: 239.5 / 2 = 119.75 on the front, and
    // 239.5 + 119.75 = 359.25 on the back.
    CanvasView canvas;
    canvas.set_config(config_of(40, 59.93, 1, 0, 0, 0, true));
    const QRectF front = canvas.label_item()->rect();
    const QRectF back = canvas.back_label_item()->rect();
    const double half = front.height() / 2;
    canvas.scene_obj->addItem(new BlockItem(QRectF(0, half, front.width(), half), BLACK));
    canvas.scene_obj->addItem(new BlockItem(QRectF(back.left(), 0, back.width(), half), GREY));
    canvas.scene_obj->addItem(new BlockItem(QRectF(back.left(), half, back.width(), half), BLACK));

    const QImage image = render_single_label_image(*canvas.scene_obj, 203);
    QCOMPARE(image.height(), 479);
    const auto expected = [](int y) { return y < 120 ? WHITE : y < 240 ? BLACK : y < 359 ? GREY : BLACK; };
    for (int y = 0; y < 479; ++y)
        QVERIFY2(row_is(image, y, expected(y)), qPrintable(QString::number(y)));
}

void TestLabelRaster::duplex_face_is_clipped_to_its_half_data()
{
    QTest::addColumn<bool>("front");
    QTest::newRow("front item sticking out below") << true;
    QTest::newRow("back item sticking out above") << false;
}

void TestLabelRaster::duplex_face_is_clipped_to_its_half()
{
    // What sticks out of one face must not reach the other face's half.
    QFETCH(bool, front);
    CanvasView canvas;
    canvas.set_config(config_of(40, 60, 1, 0, 0, 0, true));
    const QRectF face = (front ? canvas.label_item() : canvas.back_label_item())->rect();
    const QRectF block = front ? QRectF(face.left(), face.height() * 0.75, face.width(), face.height())
                               : QRectF(face.left(), -face.height(), face.width(), face.height() * 1.25);
    canvas.scene_obj->addItem(new BlockItem(block, BLACK));

    const QImage image = render_single_label_image(*canvas.scene_obj, 203);
    QCOMPARE(image.height(), 480);
    const int inked = front ? 200 : 260;
    QVERIFY(row_is(image, inked, BLACK));
    for (int y = front ? 240 : 0; y < (front ? 480 : 240); ++y)
        QVERIFY2(row_is(image, y, WHITE), qPrintable(QString::number(y)));
}

void TestLabelRaster::row_layout_data()
{
    QTest::addColumn<LabelConfig>("config");
    QTest::addColumn<int>("row_width");
    QTest::addColumn<QList<int>>("black_spans"); // begin, end, begin, end, …

    // 30 mm is 240 dots at 203 dpi.
    QTest::newRow("three columns, the third cut") << config_of(30, 20, 3, 2) << 751 << QList<int>{0, 240, 256, 496, 512, 751};
    QTest::newRow("negative left margin") << config_of(30, 20, 2, 0, -5) << 440 << QList<int>{0, 440};
    QTest::newRow("margins and spacing") << config_of(30, 20, 2, 3, 2, 4) << 551 << QList<int>{16, 256, 280, 520};
    QTest::newRow("negative right margin") << config_of(30, 20, 2, 0, 0, -10) << 400 << QList<int>{0, 400};
    QTest::newRow("spacing below half a dot still separates")
        << config_of(30, 20, 2, 0.01) << 480 << QList<int>{0, 240, 241, 480};
}

void TestLabelRaster::row_layout()
{
    QFETCH(LabelConfig, config);
    QFETCH(int, row_width);
    QFETCH(QList<int>, black_spans);
    CanvasView canvas;
    canvas.set_config(config);
    fill_face(canvas, canvas.label_item(), BLACK);

    const QImage row = compose_full_label_row(*canvas.scene_obj, 203);
    QCOMPARE(row.size(), QSize(row_width, 160));
    QCOMPARE(row.format(), QImage::Format_RGB32);
    for (int x = 0; x < row_width; ++x) {
        bool black = false;
        for (int i = 0; i + 1 < black_spans.size(); i += 2)
            black = black || (x >= black_spans[i] && x < black_spans[i + 1]);
        QVERIFY2((row.pixel(x, 80) == BLACK) == black, qPrintable(QString::number(x)));
        QCOMPARE(row.pixel(x, 0), row.pixel(x, 159));
    }
}

void TestLabelRaster::print_rows_from_canvas()
{
    CanvasView canvas;
    canvas.set_config(config_of(30, 20, 3));
    const PrintRows rows = requested_labels_to_print_rows(canvas.config(), 7);
    QCOMPARE(rows.requested, 7);
    QCOMPARE(rows.rows, 3);
    QCOMPARE(rows.total, 9LL);
}

void TestLabelRaster::zpl_program_from_canvas()
{
    // The default 100 × 60 mm label: one field at 203 dpi (100 × 480 = 48,000
    // bytes), two bands at 305 dpi (151 × 720 = 108,720 bytes).
    CanvasView canvas;
    canvas.scene_obj->addItem(new BlockItem(QRectF(30, 30, 120, 60), BLACK));
    const QRegularExpression field(QStringLiteral("\\^FO0,(\\d+)\\^GFA,(\\d+),(\\d+),(\\d+),"));

    const QByteArray at_203 = build_zpl_from_canvas(*canvas.scene_obj, 203, 0);
    QVERIFY(at_203.startsWith("^XA\n^PW799\n^LL480\n^LH0,0\n^FO0,0^GFA,48000,48000,100,"));
    QVERIFY(at_203.endsWith("^FS\n^PQ1\n^XZ\n"));
    QCOMPARE(at_203.count('\n'), 7);

    const QByteArray at_305 = build_zpl_from_canvas(*canvas.scene_obj, 305, 4);
    QVERIFY(at_305.startsWith("^XA\n^PW1201\n^LL720\n^LH0,0\n"));
    QVERIFY(at_305.endsWith("^FS\n^PQ4\n^XZ\n"));
    QStringList heads;
    auto it = field.globalMatch(QString::fromLatin1(at_305));
    while (it.hasNext())
        heads << it.next().captured(0);
    QCOMPARE(heads, QStringList({QStringLiteral("^FO0,0^GFA,99962,99962,151,"), QStringLiteral("^FO0,662^GFA,8758,8758,151,")}));

    // The bitmap is the row image thresholded.
    const QByteArray hex = qimage_to_gfa_hex(compose_full_label_row(*canvas.scene_obj, 203)).hex;
    QVERIFY(at_203.contains("," + hex + "^FS\n"));
    QVERIFY(hex.contains("FF"));
}

void TestLabelRaster::sends_one_program_per_row()
{
    CanvasView canvas;
    canvas.set_config(config_of(30, 20, 2));
    canvas.scene_obj->addItem(new BlockItem(QRectF(10, 10, 40, 20), BLACK));
    FakeSpooler fake;
    const RawSendResult result = send_canvas_to_printer(fake.api(), *canvas.scene_obj, 305, 5);
    QCOMPARE(result.printer_name, QStringLiteral("ZDesigner GK420t"));
    QCOMPARE(result.zpl_size, qint64(fake.received.size()));
    QCOMPARE(result.bytes_sent, result.zpl_size);
    QCOMPARE(fake.received, build_zpl_from_canvas(*canvas.scene_obj, 305, 3));
    QVERIFY(fake.received.contains("\n^PQ3\n"));
    QCOMPARE(QString::fromStdWString(fake.doc_name), QStringLiteral("Norvix ZPL 305 dpi"));
}

void TestLabelRaster::renders_before_looking_up_printer()
{
    CanvasView canvas;
    auto *item = new BlockItem(QRectF(10, 10, 40, 20), BLACK);
    canvas.scene_obj->addItem(item);
    FakeSpooler fake;
    fake.default_printer = L"";
    try {
        send_canvas_to_printer(fake.api(), *canvas.scene_obj, 203, 1);
        QFAIL("sent without a default printer");
    } catch (const NvxError &error) {
        QCOMPARE(error.message(), QStringLiteral("Nenhuma impressora padrão do Windows foi encontrada."));
    }
    QVERIFY(item->paints > 0);
    QVERIFY(!fake.calls.contains(QStringLiteral("OpenPrinterW(ZDesigner GK420t)")));
}

void TestLabelRaster::default_printer_send_off_windows()
{
#ifdef Q_OS_WIN
    QSKIP("RAW sending is available on Windows");
#else
    CanvasView canvas;
    auto *item = new BlockItem(QRectF(10, 10, 40, 20), BLACK);
    canvas.scene_obj->addItem(item);
    try {
        send_canvas_to_default_printer(*canvas.scene_obj, 203, 1);
        QFAIL("no failure");
    } catch (const NvxError &error) {
        QCOMPARE(error.message(), QStringLiteral("O envio RAW ZPL para a impressora padrão "
                                                 "funciona apenas no Windows."));
    }
    QCOMPARE(item->paints, 0); // failed at once, nothing rendered
#endif
}

void TestLabelRaster::very_large_configuration_is_refused()
{
    // 20 columns of 1000 × 1000 mm with 1000 mm spacing and margins.
    CanvasView canvas;
    canvas.set_config(config_of(1000, 1000, 20, 1000, 1000, 1000));
    auto *item = new BlockItem(QRectF(10, 10, 40, 20), BLACK);
    canvas.scene_obj->addItem(item);
    item->setSelected(true);
    FakeSpooler fake;
    QVERIFY_THROWS_EXCEPTION(NvxError, build_zpl_from_canvas(*canvas.scene_obj, 305, 1));
    QVERIFY_THROWS_EXCEPTION(NvxError, send_canvas_to_printer(fake.api(), *canvas.scene_obj, 203, 10));
    QVERIFY(fake.calls.isEmpty());
    QCOMPARE(item->paints, 0);
    QVERIFY(item->isSelected());

    // One label of the largest size alone still renders (12,008 dots square is
    // above the limit too; 1000 × 500 mm at 203 dpi is not).
    canvas.set_config(config_of(1000, 500));
    const QImage label = render_single_label_image(*canvas.scene_obj, 203);
    QCOMPARE(label.size(), QSize(7992, 3996));
}

void TestLabelRaster::z64_program_is_a_tenth_of_the_hex_one_data()
{
    QTest::addColumn<Document>("document");
    QTest::addColumn<int>("dpi");
    QTest::newRow("typical label, 203 dpi") << typical_label(1) << 203;
    QTest::newRow("typical label, 2 columns, 305 dpi") << typical_label(2) << 305;
    QTest::newRow("command-line fixture, 203 dpi")
        << ProjectIO::load(QStringLiteral(NORVIX_FIXTURES_DIR "/cli_three_columns.nvx")) << 203;
    // And every model the installation ships.
    const QDir models(QStringLiteral(NORVIX_FIXTURES_DIR "/../../Assets/magazines/modelos"));
    for (const QString &name : models.entryList({QStringLiteral("*.nvx")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << ProjectIO::load(models.filePath(name)) << 203;
}

// "Compactar ZPL (Z64)": the same dots in at most a tenth of the bytes.
void TestLabelRaster::z64_program_is_a_tenth_of_the_hex_one()
{
    QFETCH(Document, document);
    QFETCH(int, dpi);
    CanvasView canvas;
    canvas.load_document(document);
    const QByteArray hex = build_zpl_from_canvas(*canvas.scene_obj, dpi, 2);
    const QByteArray z64 = build_zpl_from_canvas(*canvas.scene_obj, dpi, 2, ZplBitmapEncoding::Z64);
    QVERIFY2(z64.size() * 10 <= hex.size(), qPrintable(QStringLiteral("%1 bytes against %2").arg(z64.size()).arg(hex.size())));
    ZplProgram plain, compressed;
    QString problem;
    QVERIFY2(decode_zpl(hex, &plain, &problem), qPrintable(problem));
    QVERIFY2(decode_zpl(z64, &compressed, &problem), qPrintable(problem));
    QVERIFY(compressed.z64);
    QCOMPARE(compressed.bitmap, plain.bitmap);
    QImage white(plain.bitmap.size(), QImage::Format_Grayscale8);
    white.fill(255);
    QVERIFY(count_differing_dots(plain.bitmap, white) > 1000); // the label is not empty
}

// Barcode texts are filled ahead on several threads when a label is printed;
// what prints must be what painting each item in turn gives, also for texts
// that are rotated, underlined, stick out of their face, or changed after
// being prepared.
void TestLabelRaster::prepared_barcode_text_prints_as_painted_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("duplex");
    QTest::addColumn<bool>("change_after_preparing");
    QTest::newRow("203 dpi") << 203 << false << false;
    QTest::newRow("305 dpi, duplex") << 305 << true << false;
    QTest::newRow("changed after preparing") << 203 << true << true;
}

void TestLabelRaster::prepared_barcode_text_prints_as_painted()
{
    QFETCH(int, dpi);
    QFETCH(bool, duplex);
    QFETCH(bool, change_after_preparing);
    Document document;
    document.config = config_of(100, 60, 1, 0, 0, 0, duplex);
    for (int i = 0; i < 40; ++i) {
        Record record = Record::object();
        record["type"] = "barcode";
        record["x"] = 7.3 * (i % 6) + 0.37 * i;
        record["y"] = 23.1 * (i / 6) - 20.0 + 0.11 * i; // the first row sticks out above the face
        record["w"] = 90.0 + 3.0 * (i % 5);
        record["h"] = 40.0 + 2.0 * (i % 3);
        record["barcode_kind"] = i % 2 ? "Code128Auto" : "EAN13";
        record["value"] = i % 2 ? QStringLiteral("NVX-%1").arg(i).toStdString() : std::string("789123456789");
        record["text_font_size"] = 8 + i % 7;
        record["text_bold"] = i % 3 == 0;
        record["text_underline"] = i % 4 == 1;
        record["rotation"] = i % 9 == 4 ? 90 : (i % 9 == 7 ? 30 : 0);
        document.items.push_back(record);
    }
    LabelScene scene;
    scene.load_document(document);

    const QImage prepared_row = render_single_label_image(scene, dpi);
    QImage painted(prepared_row.size(), prepared_row.format());
    painted.setDotsPerMeterX(prepared_row.dotsPerMeterX());
    painted.setDotsPerMeterY(prepared_row.dotsPerMeterY());
    painted.fill(Qt::white);
    const double w = painted.width();
    const double h = painted.height();
    const QRectF front = scene.label_item()->mapRectToScene(scene.label_item()->rect());
    const QRectF back = scene.back_label_item()->mapRectToScene(scene.back_label_item()->rect());
    const QRectF front_target = duplex ? QRectF(0, 0, w, h / 2) : QRectF(0, 0, w, h);

    QImage prepared = prepared_row;
    if (change_after_preparing) {
        // Each barcode's text is prepared for where it lands, then the barcode
        // changes: what was prepared must not be printed.
        const LabelRenderer renderer = scene.renderer();
        const QTransform view = QTransform()
                                    .translate(front_target.left(), front_target.top())
                                    .scale(front_target.width() / front.width(), front_target.height() / front.height())
                                    .translate(-front.left(), -front.top());
        prepared.fill(Qt::white);
        for (const auto &shape : renderer.shapes()) {
            shape->prepare_output(shape->scene_transform() * view, &prepared);
            auto *barcode = static_cast<BarcodeShape *>(shape.get());
            barcode->value = QStringLiteral("NOVO-1");
            barcode->text_underline = true;
            barcode->_render_barcode_pixmap();
        }
        for (BaseDesignItem *item : scene.design_items())
            item->set_properties(Record{{"value", "NOVO-1"}, {"text_underline", true}});
        QPainter painter(&prepared);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setClipRect(front_target);
        for (auto it = renderer.shapes().rbegin(); it != renderer.shapes().rend(); ++it) {
            painter.save();
            painter.setWorldTransform((*it)->scene_transform() * view);
            (*it)->paint(&painter, EditingAids::Off);
            painter.restore();
        }
    }
    {
        const LabelScene::OutputRender output(&scene);
        QPainter painter(&painted);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        scene.render(&painter, front_target, front, Qt::IgnoreAspectRatio);
        if (duplex && !change_after_preparing)
            scene.render(&painter, QRectF(0, h / 2, w, h - h / 2), back, Qt::IgnoreAspectRatio);
    }
    QCOMPARE(prepared, painted);
}

QTEST_MAIN(TestLabelRaster)
#include "test_label_raster.moc"
