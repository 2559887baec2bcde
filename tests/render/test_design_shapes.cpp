#include "base/nvx_error.h"
#include "model/json_text.h"
#include "render/design_shape.h"
#include "render/label_renderer.h"
#include "render/print_image.h"
#include "render/text_shape.h"
#include "rules/label_check.h"

#include <QPainter>

#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

Record record_of(std::initializer_list<std::pair<const char *, Record>> members)
{
    Record r = Record::object();
    for (const auto &member : members)
        r[member.first] = member.second;
    return r;
}

// Many records of the kinds that are built side by side, of every look, each
// with its own content, and a few that cannot be built or are of no kind.
std::vector<Record> mixed_records()
{
    std::vector<Record> records;
    const char *alignments[] = {"left", "center", "right"};
    for (int i = 0; i < 120; ++i) {
        const double x = (i * 37) % 300;
        const double y = (i * 53) % 180;
        const std::string n = std::to_string(i);
        switch (i % 5) {
        case 0:
            records.push_back(record_of({{"type", "text"},
                                         {"x", x},
                                         {"y", y},
                                         {"text", "LOTE " + n + (i % 2 ? "\nLAVAR À MÃO" : "")},
                                         {"font_size", 6 + i % 9},
                                         {"bold", i % 3 == 0},
                                         {"italic", i % 4 == 1},
                                         {"underline", i % 7 == 2},
                                         {"text_alignment", alignments[i % 3]},
                                         {"rotation", i % 11 == 3 ? 90 : 0}}));
            break;
        case 1:
            records.push_back(
                record_of({{"type", "frame"}, {"x", x}, {"y", y}, {"w", 60.0}, {"h", 40.0}, {"line_width_h", 1 + i % 3}}));
            break;
        case 2:
            records.push_back(record_of({{"type", "barcode"},
                                         {"x", x},
                                         {"y", y},
                                         {"w", 110.0},
                                         {"h", 45.0},
                                         {"barcode_kind", i % 2 ? "Code128Auto" : "EAN13"},
                                         {"value", i % 2 ? "NVX" + n : std::string("789123456789")},
                                         {"text_bold", i % 3 == 0}}));
            break;
        case 3:
            records.push_back(record_of(
                {{"type", "qrcode"}, {"x", x}, {"y", y}, {"w", 60.0}, {"h", 60.0}, {"value", "https://example.com/p/" + n}}));
            break;
        default:
            // A value that cannot be converted, a value that cannot be
            // encoded, and a record of no kind.
            if (i % 15 == 4)
                records.push_back(record_of({{"type", "text"}, {"x", x}, {"y", y}, {"font_size", "grande"}}));
            else if (i % 15 == 9)
                records.push_back(record_of({{"type", "barcode"}, {"barcode_kind", "EAN13"}, {"value", "12"}}));
            else
                records.push_back(record_of({{"type", "carimbo"}, {"x", x}}));
            break;
        }
    }
    return records;
}

QString error_text(const std::exception_ptr &error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const NvxError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestDesignShapes : public QObject {
    Q_OBJECT

private slots:
    void built_together_as_one_by_one();
    void first_failure_is_thrown();
    void prepared_qr_codes_print_as_painted_data();
    void prepared_qr_codes_print_as_painted();
    void painted_the_same_on_any_number_of_threads_data();
    void painted_the_same_on_any_number_of_threads();
};

// Built on all cores, every record gives what building it alone gives: the
// same shape and record, the same failure in its place, the same pixels, and
// text documents that live on the calling thread.
void TestDesignShapes::built_together_as_one_by_one()
{
    const std::vector<Record> records = mixed_records();
    std::vector<design_shapes::BuiltShape> together = design_shapes::from_records(records);
    QCOMPARE(together.size(), records.size());

    std::vector<std::unique_ptr<DesignShape>> alone_shapes, together_shapes;
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::unique_ptr<DesignShape> alone;
        QString alone_error;
        try {
            alone = design_shapes::from_record(records[i]);
        } catch (const NvxError &e) {
            alone_error = e.message();
        }
        const design_shapes::BuiltShape &built = together[i];
        QCOMPARE(error_text(built.error), alone_error);
        QCOMPARE(bool(built.shape), bool(alone));
        if (alone) {
            QCOMPARE(built.shape->kind(), alone->kind());
            QCOMPARE(json_text::one_line(built.shape->record()), json_text::one_line(alone->record()));
            QCOMPARE(built.shape->content_rect(), alone->content_rect());
            if (built.shape->kind() == Kind::Text)
                QCOMPARE(static_cast<const TextShape &>(*built.shape).document()->thread(), QThread::currentThread());
        }
        alone_shapes.push_back(std::move(alone));
        together_shapes.push_back(std::move(together[i].shape));
    }

    LabelConfig config;
    config.width_mm = 100.0;
    config.height_mm = 60.0;
    const LabelRenderer one_by_one(config, std::move(alone_shapes));
    const LabelRenderer side_by_side(config, std::move(together_shapes));
    for (const int dpi : {203, 305})
        QCOMPARE(side_by_side.row_image(dpi), one_by_one.row_image(dpi));
}

// Opening a design fails with the message of its first record that cannot be
// built, as reading the records in turn would.
void TestDesignShapes::first_failure_is_thrown()
{
    std::vector<Record> records = mixed_records();
    records.insert(records.begin() + 2, record_of({{"type", "frame"}, {"w", "largo"}}));
    QString message;
    try {
        (void)design_shapes::shapes_of(records);
    } catch (const NvxError &e) {
        message = e.message();
    }
    QString expected;
    try {
        (void)design_shapes::from_record(records[2]);
    } catch (const NvxError &e) {
        expected = e.message();
    }
    QVERIFY(!expected.isEmpty());
    QCOMPARE(message, expected);

    records.erase(records.begin() + 2);
    Document document;
    document.items = records;
    try {
        (void)LabelRenderer(document);
        QFAIL("a design with a record that cannot be built was opened");
    } catch (const NvxError &e) {
        QCOMPARE(e.message(), error_text(design_shapes::from_records(records)[4].error));
    }
}

void TestDesignShapes::prepared_qr_codes_print_as_painted_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("rotation");
    QTest::newRow("203 dpi") << 203 << 0;
    QTest::newRow("305 dpi") << 305 << 0;
    QTest::newRow("a quarter turn") << 203 << 90;
    QTest::newRow("turned 30 degrees") << 305 << 30;
}

// QR codes are printed from dots found ahead on several threads for where
// each lands; what prints must be what painting each item in turn gives, for
// symbols of odd sizes at odd places, overlapping, and cut by the label's edge.
void TestDesignShapes::prepared_qr_codes_print_as_painted()
{
    QFETCH(int, dpi);
    QFETCH(int, rotation);
    Document document;
    document.config.width_mm = 100.0;
    document.config.height_mm = 60.0;
    for (int i = 0; i < 40; ++i)
        document.items.push_back(record_of({{"type", "qrcode"},
                                            {"x", 9.7 * (i % 8) + 0.37 * i - 10.0},
                                            {"y", 31.3 * (i / 8) - 15.0 + 0.11 * i},
                                            {"w", 40.0 + 7.3 * (i % 5)},
                                            {"h", 40.0},
                                            {"rotation", i % 3 == 1 ? rotation : 0},
                                            {"value", "https://example.com/p/" + std::to_string(i * 97)}}));
    const LabelRenderer renderer(document);
    const QImage printed = renderer.row_image(dpi);

    QImage painted = white_print_image(printed.width(), printed.height());
    const QRectF face = label_check::face_rects(document.config).first();
    const QTransform view =
        QTransform().scale(painted.width() / face.width(), painted.height() / face.height()).translate(-face.left(), -face.top());
    QPainter painter(&painted);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setClipRect(painted.rect());
    for (const DesignShape *shape : renderer.stacking()) {
        painter.save();
        painter.setWorldTransform(shape->scene_transform() * view);
        shape->paint(&painter, EditingAids::Off);
        painter.restore();
    }
    painter.end();
    QCOMPARE(printed, painted);
}

void TestDesignShapes::painted_the_same_on_any_number_of_threads_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("duplex");
    QTest::newRow("203 dpi") << 203 << false;
    QTest::newRow("305 dpi, front over back") << 305 << true;
}

// A large label is painted in bands of rows side by side, the texts by the
// calling thread between the other shapes of each band: texts of every look
// under and over frames, barcodes and QR codes, some turned a quarter or
// less, must come out as one painter gives them, on one thread or several.
void TestDesignShapes::painted_the_same_on_any_number_of_threads()
{
    QFETCH(int, dpi);
    QFETCH(bool, duplex);
    Document document;
    document.config.width_mm = 90.0;
    document.config.height_mm = duplex ? 101.0 : 50.0;
    document.config.duplex_mode = duplex;
    const char *alignments[] = {"left", "center", "right"};
    for (int i = 0; i < 240; ++i) {
        const double x = (i * 37) % 260 - 8.0 + 0.3 * (i % 7);
        const double y = (i * 53) % (duplex ? 370 : 175) - 6.0 + 0.17 * (i % 5);
        const std::string n = std::to_string(i);
        const int turn = i % 13 == 5 ? 30 : (i % 9 == 4 ? 90 : 0);
        switch (i % 4) {
        case 0:
            document.items.push_back(record_of({{"type", "text"},
                                                {"x", x},
                                                {"y", y},
                                                {"text", "LOTE " + n + (i % 3 ? "\nLAVAR À MÃO" : "")},
                                                {"font_size", 5 + i % 11},
                                                {"bold", i % 3 == 0},
                                                {"italic", i % 4 == 1},
                                                {"underline", i % 7 == 2},
                                                {"text_alignment", alignments[i % 3]},
                                                {"rotation", turn}}));
            break;
        case 1:
            document.items.push_back(record_of({{"type", "frame"},
                                                {"x", x},
                                                {"y", y},
                                                {"w", 30.0 + i % 50},
                                                {"h", 20.0 + i % 30},
                                                {"line_width_h", 1 + i % 3},
                                                {"rotation", turn}}));
            break;
        case 2:
            document.items.push_back(record_of({{"type", "barcode"},
                                                {"x", x},
                                                {"y", y},
                                                {"w", 80.0 + i % 40},
                                                {"h", 35.0 + i % 20},
                                                {"barcode_kind", i % 2 ? "Code128Auto" : "EAN13"},
                                                {"value", i % 2 ? "NVX" + n : std::string("789123456789")},
                                                {"text_underline", i % 5 == 1},
                                                {"rotation", turn}}));
            break;
        default:
            document.items.push_back(record_of({{"type", "qrcode"},
                                                {"x", x},
                                                {"y", y},
                                                {"w", 30.0 + i % 40},
                                                {"h", 30.0},
                                                {"value", "https://example.com/p/" + n},
                                                {"rotation", turn}}));
            break;
        }
    }
    const LabelRenderer renderer(document);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    const QImage alone = renderer.row_image(dpi);
    for (const int count : {2, 3, 4, 8}) {
        pool->setMaxThreadCount(count);
        const QImage shared = renderer.row_image(dpi);
        pool->setMaxThreadCount(threads);
        QVERIFY2(shared == alone, qPrintable(QStringLiteral("%1 threads").arg(count)));
    }
    // The renderer's shapes are painted again afterwards as they were.
    QCOMPARE(renderer.row_image(dpi), renderer.row_image(dpi));
}

QTEST_MAIN(TestDesignShapes)
#include "test_design_shapes.moc"
