// The template store's models as they print: every block centred on its
// face and clear of the cut edges, the seam and the frame, the lines of a
// block apart, the barcodes at their height and readable; and the checked-in
// files exactly what norvix-make-models writes.
#include "support/barcode_scan.h"
#include "support/cli_run.h"

#include "base/units.h"
#include "editor/label_rasterizer.h"
#include "editor/label_scene.h"
#include "editor/text_item.h"
#include "model/document.h"
#include "model/project_io.h"
#include "output/zpl_encoding.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString MODELS_DIR = QStringLiteral(NORVIX_SOURCE_ASSETS_DIR "/magazines/modelos");

// How far a block's printed ink may sit from its face's centre line.
constexpr double CENTRE_TOLERANCE_MM = 0.25;
// Room every block keeps from the cut edges, and a text from a frame's lines
// and from the seam margin.
constexpr double SIDE_CLEARANCE_MM = 2.0;
constexpr double END_CLEARANCE_MM = 1.5;
constexpr double FRAME_CLEARANCE_MM = 1.5;
constexpr double SEAM_CLEARANCE_MM = 1.0;
// White between a line's lowest ink and the next line's highest.
constexpr double LINE_CLEARANCE_MM = 0.3;
// GS1's smallest EAN-13 bar height (its smallest magnification, 80 %).
constexpr double EAN13_MIN_BAR_MM = 18.28;

QFileInfoList model_files() { return QDir(MODELS_DIR).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase); }

void add_model_rows()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("dpi");
    for (const QFileInfo &file : model_files())
        for (const int dpi : {203, 305})
            QTest::addRow("%s %d dpi", qPrintable(file.fileName()), dpi) << file.absoluteFilePath() << dpi;
}

bool dark(QRgb pixel) { return qGray(pixel) < GFA_THRESHOLD; }

// The bounding box of the dots that print within `area`; empty when none do.
QRect ink_box(const QImage &image, const QRect &area)
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    const QRect within = area.intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            if (!dark(line[x]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The label with only `record` on it, as the printer gets it.
QImage print_alone(const LabelConfig &config, const Record &record, int dpi)
{
    Document document;
    document.config = config;
    document.items = {record};
    LabelScene scene;
    scene.load_document(document);
    return render_single_label_image(scene, dpi);
}

double number(const Record &record, const char *key) { return record.at(key).get<double>(); }
QString text_of(const Record &record, const char *key) { return QString::fromStdString(record.at(key).get<std::string>()); }

// Where a record's face lies on the printed image: the whole image, or in
// duplex mode the upper half (front) or the lower half (back).
struct PrintedFace {
    QRectF rect;
    bool back = false;
};

PrintedFace printed_face(const LabelConfig &config, const Record &record, const QImage &image)
{
    if (!config.duplex_mode)
        return {QRectF(image.rect()), false};
    const bool back = number(record, "x") >= config.width_mm * MM_TO_PX;
    const double half = image.height() / 2.0;
    return {back ? QRectF(0, half, image.width(), image.height() - half) : QRectF(0, 0, image.width(), half), back};
}

// Per column of `image`, the topmost or bottommost dark row; none for a blank column.
std::vector<std::optional<int>> column_extremes(const QImage &image, bool topmost)
{
    std::vector<std::optional<int>> result(size_t(image.width()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!dark(line[x]))
                continue;
            std::optional<int> &value = result[size_t(x)];
            if (!value || (topmost ? y < *value : y > *value))
                value = y;
        }
    }
    return result;
}

} // namespace

class TestStoreModels : public QObject {
    Q_OBJECT
private slots:
    void blocks_are_centred_and_clear_data() { add_model_rows(); }
    void blocks_are_centred_and_clear();
    void lines_of_a_block_keep_apart_data() { add_model_rows(); }
    void lines_of_a_block_keep_apart();
    void codes_scan_and_keep_their_height_data() { add_model_rows(); }
    void codes_scan_and_keep_their_height();
    void models_are_what_the_tool_writes();
};

// Each block alone on its label, at the printer's resolution: its ink is
// centred across its face and keeps away from the cut edges, the seam margin
// and the frame.
void TestStoreModels::blocks_are_centred_and_clear()
{
    QFETCH(QString, path);
    QFETCH(int, dpi);
    const Document document = ProjectIO::load(path);
    const LabelConfig &config = document.config;
    const double dots_per_mm = dpi / 25.4;
    const auto dots = [&](double mm) { return mm * dots_per_mm; };

    std::optional<QRectF> frame_inside;
    for (const Record &record : document.items) {
        if (text_of(record, "type") != QLatin1String("frame"))
            continue;
        const double per_unit = dots_per_mm / MM_TO_PX;
        const double line = std::max(number(record, "line_width_h"), number(record, "line_width_v")) * per_unit;
        frame_inside = QRectF(number(record, "x") * per_unit, number(record, "y") * per_unit, number(record, "w") * per_unit,
                              number(record, "h") * per_unit)
                           .adjusted(line, line, -line, -line);
    }

    int checked = 0;
    for (const Record &record : document.items) {
        const QString type = text_of(record, "type");
        if (type == QLatin1String("frame"))
            continue;
        const QImage image = print_alone(config, record, dpi);
        const PrintedFace face = printed_face(config, record, image);
        const QRect ink = ink_box(image, face.rect.toAlignedRect());
        const QString what = QStringLiteral("%1 \"%2\"").arg(type, record.contains("text") ? text_of(record, "text") : QString());
        QVERIFY2(!ink.isNull(), qPrintable(what + QStringLiteral(": nothing prints")));
        ++checked;

        const double centre_offset_mm = ((ink.left() + ink.right() + 1) / 2.0 - face.rect.center().x()) / dots_per_mm;
        QVERIFY2(std::abs(centre_offset_mm) <= CENTRE_TOLERANCE_MM,
                 qPrintable(what + QStringLiteral(": %1 mm off centre").arg(centre_offset_mm, 0, 'f', 2)));

        QVERIFY2(ink.left() >= dots(SIDE_CLEARANCE_MM) && ink.right() + 1 <= face.rect.right() - dots(SIDE_CLEARANCE_MM),
                 qPrintable(what + QStringLiteral(": too near a side")));
        // The seam is at the top of the front face and at the bottom of the back face.
        const double seam = config.seam_margin_mm > 0 ? config.seam_margin_mm + SEAM_CLEARANCE_MM : 0.0;
        const double top_room = std::max(END_CLEARANCE_MM, face.back ? 0.0 : seam);
        const double bottom_room = std::max(END_CLEARANCE_MM, face.back ? seam : 0.0);
        QVERIFY2(ink.top() >= face.rect.top() + dots(top_room), qPrintable(what + QStringLiteral(": too near the top")));
        QVERIFY2(ink.bottom() + 1 <= face.rect.bottom() - dots(bottom_room),
                 qPrintable(what + QStringLiteral(": too near the bottom")));

        if (frame_inside && type == QLatin1String("text")) {
            const QRectF room = frame_inside->adjusted(dots(FRAME_CLEARANCE_MM), dots(FRAME_CLEARANCE_MM),
                                                       -dots(FRAME_CLEARANCE_MM), -dots(FRAME_CLEARANCE_MM));
            QVERIFY2(room.contains(QRectF(ink).adjusted(0, 0, 1, 1)), qPrintable(what + QStringLiteral(": too near the frame")));
        }
    }
    QVERIFY(checked >= 5);
}

// Every line of every text block drawn on its own where the block lays it
// out, at the printer's scale: between one line's lowest ink (a cedilla, a
// descender) and the next line's highest (an accent) a band of white dots
// stays, also diagonally.
void TestStoreModels::lines_of_a_block_keep_apart()
{
    QFETCH(QString, path);
    QFETCH(int, dpi);
    const Document document = ProjectIO::load(path);
    const double dots_per_unit = dpi / 25.4 / MM_TO_PX;
    const int required = int(std::ceil(LINE_CLEARANCE_MM * dpi / 25.4));
    int pairs = 0;
    for (const Record &record : document.items) {
        if (text_of(record, "type") != QLatin1String("text"))
            continue;
        const std::unique_ptr<TextItem> item = TextItem::from_dict(record);
        QTextDocument *text = item->_text_item->document();
        const QTextBlock block = text->firstBlock();
        const QTextLayout *layout = block.layout();
        QVERIFY(layout);
        const QSizeF size = text->size();
        // Room around the document for ink that leaves its box.
        const double margin = size.height();
        const QSize image_size(int(std::ceil((size.width() + 2 * margin) * dots_per_unit)),
                               int(std::ceil((size.height() + 2 * margin) * dots_per_unit)));
        const auto draw = [&](int line) {
            QImage image(image_size, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.scale(dots_per_unit, dots_per_unit);
            painter.translate(margin, margin);
            painter.setPen(Qt::black);
            if (line < 0) {
                text->drawContents(&painter);
            } else {
                layout->lineAt(line).draw(&painter, layout->position());
            }
            return image;
        };

        // The lines drawn one by one cover what the block draws whole.
        QRect lines_box;
        for (int i = 0; i < layout->lineCount(); ++i)
            lines_box |= ink_box(draw(i), QRect(QPoint(0, 0), image_size));
        const QRect whole = ink_box(draw(-1), QRect(QPoint(0, 0), image_size));
        QVERIFY2(std::abs(whole.top() - lines_box.top()) <= 1 && std::abs(whole.bottom() - lines_box.bottom()) <= 1,
                 qPrintable(text_of(record, "text")));

        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const std::vector<std::optional<int>> lowest = column_extremes(draw(i), false);
            const std::vector<std::optional<int>> highest = column_extremes(draw(i + 1), true);
            int closest = INT_MAX;
            for (size_t x = 0; x < lowest.size(); ++x) {
                if (!lowest[x])
                    continue;
                for (size_t n = x > 0 ? x - 1 : 0; n <= std::min(x + 1, highest.size() - 1); ++n)
                    if (highest[n])
                        closest = std::min(closest, *highest[n] - *lowest[x] - 1);
            }
            ++pairs;
            QVERIFY2(closest >= required, qPrintable(QStringLiteral("\"%1\": line %2 nearly touches the next (%3 white dots)")
                                                         .arg(text_of(record, "text"))
                                                         .arg(i + 1)
                                                         .arg(closest)));
        }
    }
    QVERIFY(pairs > 0);
}

// The barcodes and QR codes read back as their values, and an EAN-13's bars
// are as tall as GS1 asks.
void TestStoreModels::codes_scan_and_keep_their_height()
{
    QFETCH(QString, path);
    QFETCH(int, dpi);
    const Document document = ProjectIO::load(path);
    for (const Record &record : document.items) {
        const QString type = text_of(record, "type");
        if (type != QLatin1String("barcode") && type != QLatin1String("qrcode"))
            continue;
        const QImage image = print_alone(document.config, record, dpi);
        if (barcode_scanner_available()) {
            const QString value =
                scan_barcode(image, type == QLatin1String("qrcode") ? QStringLiteral("QRCode") : QStringLiteral("EAN-13"));
            QVERIFY2(value.startsWith(text_of(record, "value")), qPrintable(value));
        }
        if (type != QLatin1String("barcode") || text_of(record, "barcode_kind") != QLatin1String("EAN13"))
            continue;
        // The shortest bar that reaches the top of the symbol: a data bar (the
        // guard bars run longer, down into the digits).
        const QRect ink = ink_box(image, image.rect());
        const auto *top_line = reinterpret_cast<const QRgb *>(image.constScanLine(ink.top()));
        int shortest = INT_MAX;
        for (int x = ink.left(); x <= ink.right(); ++x) {
            if (!dark(top_line[x]))
                continue;
            int y = ink.top();
            while (y < image.height() && dark(image.pixel(x, y)))
                ++y;
            shortest = std::min(shortest, y - ink.top());
        }
        QVERIFY2(shortest / (dpi / 25.4) >= EAN13_MIN_BAR_MM,
                 qPrintable(QStringLiteral("bars %1 mm tall").arg(shortest / (dpi / 25.4), 0, 'f', 2)));
    }
}

// The checked-in models are byte for byte what the tool writes today: a
// change to a model, an item's layout or the file writer shows here until the
// models are written again.
void TestStoreModels::models_are_what_the_tool_writes()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess tool;
    tool.setProcessEnvironment(cli_environment());
    tool.start(QStringLiteral(NORVIX_MAKE_MODELS_PATH), {folder.path()});
    QVERIFY(tool.waitForFinished(120000));
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0, tool.readAllStandardError().constData());

    QStringList written = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    QStringList shipped = QDir(MODELS_DIR).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written, shipped);
    QCOMPARE(written.size(), 7);
    for (const QString &name : written) {
        QFile made(QDir(folder.path()).filePath(name));
        QFile kept(QDir(MODELS_DIR).filePath(name));
        QVERIFY(made.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
        QByteArray made_bytes = made.readAll();
#ifdef Q_OS_WIN
        // Project files take the platform's line breaks; the repository keeps LF.
        made_bytes.replace("\r\n", "\n");
#endif
        QVERIFY2(made_bytes == kept.readAll(), qPrintable(name + QStringLiteral(" differs: run norvix-make-models")));
    }
}

QTEST_MAIN(TestStoreModels)
#include "test_store_models.moc"
