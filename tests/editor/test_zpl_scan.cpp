// Scanning what would be printed: barcodes and QR codes placed on the canvas
// go through the real ZPL output path (row image, ^GFA encoding, the program
// text), the program is read back into the printer's dots, and a scanner's
// decoder must read the item's value from those dots, at 203 and at 305 dpi.
#include "support/barcode_scan.h"
#include "support/zpl_decode.h"

#include "base/units.h"
#include "editor/barcode_item.h"
#include "editor/canvas_view.h"
#include "editor/item_kinds.h"
#include "editor/label_rasterizer.h"
#include "editor/label_scene.h"
#include "editor/qr_code_item.h"
#include "output/zpl_encoding.h"

#include <QGraphicsRectItem>
#include <QtTest>

#include <array>

namespace {

// One symbol to place: "qrcode", or a barcode kind.
struct Symbol {
    QString kind;
    QString value;
};

bool is_qr(const QString &kind) { return kind == QLatin1String("qrcode"); }

// What the scanner is told to look for.
QString scan_format(const QString &kind)
{
    if (is_qr(kind))
        return QStringLiteral("QRCode");
    if (kind == QLatin1String("EAN13"))
        return QStringLiteral("EAN-13");
    if (kind == QLatin1String("EAN8"))
        return QStringLiteral("EAN-8");
    if (kind == QLatin1String("UPCA"))
        return QStringLiteral("UPC-A");
    if (kind.startsWith(QLatin1String("Code128")))
        return QStringLiteral("Code128");
    if (kind == QLatin1String("Standard39"))
        return QStringLiteral("Code39");
    if (kind == QLatin1String("Code25"))
        return QStringLiteral("ITF");
    return QStringLiteral("any");
}

// The item as a project file would bring it: a record with only its kind and
// value, so it keeps its default size.
BaseDesignItem *create_symbol(const Symbol &symbol)
{
    Record record = Record::object();
    if (is_qr(symbol.kind)) {
        record["type"] = "qrcode";
    } else {
        record["type"] = "barcode";
        record["barcode_kind"] = symbol.kind.toStdString();
    }
    record["value"] = symbol.value.toStdString();
    return item_kinds::create_from_record(record).release();
}

// The value the printed symbol must carry (normalised: check digit appended).
QString item_value(BaseDesignItem *item)
{
    if (auto *barcode = qgraphicsitem_cast<BarcodeItem *>(item))
        return barcode->value;
    if (auto *qr = qgraphicsitem_cast<QRCodeItem *>(item))
        return qr->value;
    return QString();
}

// Places the item centred on `face`.
void place_on(CanvasView &canvas, BaseDesignItem *item, QGraphicsRectItem *face)
{
    canvas.scene_obj->addItem(item);
    const QRectF target = face->mapRectToScene(face->rect());
    item->setPos(target.center() - item->content_rect().center());
}

// Width of the narrowest module in printer dots, for failure messages.
QString module_note(BaseDesignItem *item, int dpi)
{
    const double dots_per_unit = dpi / 25.4 / MM_TO_PX;
    if (auto *barcode = qgraphicsitem_cast<BarcodeItem *>(item)) {
        const double modules = barcode->_drawing_bounds.max_x - barcode->_drawing_bounds.min_x;
        const double box = barcode->_drawing_box(barcode->_bar_band()).width();
        return QStringLiteral("%1 modules over %2 units: %3 dots per module at %4 dpi")
            .arg(modules)
            .arg(box)
            .arg(box * dots_per_unit / modules, 0, 'f', 2)
            .arg(dpi);
    }
    if (auto *qr = qgraphicsitem_cast<QRCodeItem *>(item)) {
        const double modules = double(qr->_modules.size() + 2 * QRCodeItem::QUIET_ZONE_MODULES);
        return QStringLiteral("%1 modules (border included) over %2 units: %3 dots per module at %4 dpi")
            .arg(modules)
            .arg(qr->rect.width())
            .arg(qr->rect.width() * dots_per_unit / modules, 0, 'f', 2)
            .arg(dpi);
    }
    return QString();
}

// The program for one row at `dpi`, read back into dots.
ZplProgram printed_dots(CanvasView &canvas, int dpi)
{
    const QByteArray program = build_zpl_from_canvas(*canvas.scene_obj, dpi, 1);
    ZplProgram decoded;
    QString problem;
    if (!decode_zpl(program, &decoded, &problem))
        qWarning("ZPL does not read back: %s", qPrintable(problem));
    return decoded;
}

} // namespace

class TestZplScan : public QObject {
    Q_OBJECT

private slots:
    // The reader itself: it takes the worked example (10 × 2 dots, black at
    // (0, 0), (1, 0) and (9, 1)) and refuses every departure from the form.
    void reader_takes_the_form_and_nothing_else_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<bool>("accepted");
        const QByteArray good = "^XA\n^PW10\n^LL2\n^LH0,0\n^FO0,0^GFA,4,4,2,C0000040^FS\n^PQ1\n^XZ\n";
        QTest::newRow("worked example") << good << true;
        QTest::newRow("two bands, one row each")
            << QByteArray("^XA\n^PW10\n^LL2\n^LH0,0\n^FO0,0^GFA,2,2,2,C000^FS^FO0,1^GFA,2,2,2,0040^FS\n^PQ1\n^XZ\n") << false;
        QTest::newRow("CR LF") << QByteArray(good).replace("\n", "\r\n") << false;
        QTest::newRow("no final line feed") << good.chopped(1) << false;
        QTest::newRow("lower-case hex") << QByteArray(good).replace("C0000040", "c0000040") << false;
        QTest::newRow("counts differ") << QByteArray(good).replace("4,4,2", "4,5,2") << false;
        QTest::newRow("count and data differ") << QByteArray(good).replace("4,4,2,C0000040", "4,4,2,C00000") << false;
        QTest::newRow("bytes per row not from ^PW") << QByteArray(good).replace("^PW10", "^PW17") << false;
        QTest::newRow("^LL more rows than the field") << QByteArray(good).replace("^LL2", "^LL3") << false;
        QTest::newRow("leading zero") << QByteArray(good).replace("^PQ1", "^PQ01") << false;
        QTest::newRow("copies 0") << QByteArray(good).replace("^PQ1", "^PQ0") << false;
        QTest::newRow("padding bit set") << QByteArray(good).replace("C0000040", "C0000060") << false;
        QTest::newRow("six lines") << QByteArray(good).replace("^LH0,0\n", "") << false;
        QTest::newRow("field not at 0,0") << QByteArray(good).replace("^FO0,0", "^FO0,1") << false;

        // Printer settings after ^XA, in their one order.
        const auto with_settings = [&good](const QByteArray &lines) {
            return QByteArray(good).replace("^XA\n", "^XA\n" + lines);
        };
        QTest::newRow("settings in order") << with_settings("~SD10\n^PR4\n^MNY\n^MMT\n^LT-8\n^LS16\n^POI\n") << true;
        QTest::newRow("settings out of order") << with_settings("^MNY\n~SD10\n") << false;
        QTest::newRow("a setting twice") << with_settings("^PR4\n^PR4\n") << false;
        QTest::newRow("darkness 31") << with_settings("~SD31\n") << false;
        QTest::newRow("darkness of one digit") << with_settings("~SD7\n") << false;
        QTest::newRow("minus zero") << with_settings("^LT-0\n") << false;
        QTest::newRow("unknown line after ^XA") << with_settings("^XB\n") << false;
        QTest::newRow("home moved without continuous media") << QByteArray(good).replace("^LH0,0", "^LH0,1") << false;
        QTest::newRow("continuous media, label in the middle of the blank")
            << with_settings("^MNN\n").replace("^LL2\n^LH0,0", "^LL6\n^LH0,2") << true;
        QTest::newRow("continuous media, label below the middle")
            << with_settings("^MNN\n").replace("^LL2\n^LH0,0", "^LL6\n^LH0,3") << false;
        QTest::newRow("cut after the quantity with ^MMC") << with_settings("^MMC\n").replace("^PQ1", "^PQ1,1,0,Y") << true;
        QTest::newRow("cut after the quantity without ^MMC") << QByteArray(good).replace("^PQ1", "^PQ1,1,0,Y") << false;
        QTest::newRow("pause count other than the quantity") << with_settings("^MMC\n").replace("^PQ1", "^PQ1,2,0,Y") << false;

        // The same program with its bitmap in Z64.
        const QByteArray z64 = z64_field_data(QByteArray::fromHex("C0000040"));
        const QByteArray good_z64 = QByteArray(good).replace("C0000040", z64);
        QTest::newRow("worked example in Z64") << good_z64 << true;
        QByteArray wrong_crc = good_z64;
        const qsizetype crc_at = wrong_crc.indexOf("^FS") - 4;
        wrong_crc[crc_at + 3] = wrong_crc[crc_at + 3] == '0' ? '1' : '0';
        QTest::newRow("Z64 CRC that does not match") << wrong_crc << false;
        QTest::newRow("Z64 without its CRC") << QByteArray(good_z64).remove(crc_at - 1, 5) << false;
        QTest::newRow("Z64 of three bytes for four")
            << QByteArray(good).replace("C0000040", z64_field_data(QByteArray::fromHex("C00000"))) << false;
        QByteArray bad_character = good_z64;
        bad_character[good_z64.indexOf(":Z64:") + 6] = '*';
        QTest::newRow("Z64 with a character outside base64") << bad_character << false;
    }

    void reader_takes_the_form_and_nothing_else()
    {
        QFETCH(QByteArray, program);
        QFETCH(bool, accepted);
        ZplProgram decoded;
        QString problem;
        QCOMPARE(decode_zpl(program, &decoded, &problem), accepted);
        if (!accepted) {
            QVERIFY(!problem.isEmpty());
            return;
        }
        QCOMPARE(decoded.width, 10);
        QCOMPARE(decoded.height, 2);
        QCOMPARE(decoded.copies, 1);
        QCOMPARE(decoded.fields, 1);
        QImage expected(10, 2, QImage::Format_Grayscale8);
        expected.fill(255);
        expected.setPixel(0, 0, 0);
        expected.setPixel(1, 0, 0);
        expected.setPixel(9, 1, 0);
        QCOMPARE(count_differing_dots(decoded.bitmap, expected), qint64(0));
    }

    void each_kind_scans_from_the_printed_dots_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("dpi");

        const QList<std::array<QString, 3>> symbols = {
            {"EAN13", "789123456789", "7891234567895"},
            {"EAN8", "1234567", "12345670"},
            {"UPCA", "03600029145", "036000291452"},
            {"Code128A", "NORVIX-128A", "NORVIX-128A"},
            {"Code128B", "Norvix 128b", "Norvix 128b"},
            {"Code128C", "12345678", "12345678"},
            {"Code128Auto", "LOTE 2024-0001 abc", "LOTE 2024-0001 abc"},
            {"Standard39", "NVX-39 A", "NVX-39 A"},
            {"Code25", "12345678", "12345678"},
            {"qrcode", "https://www.morvane.com.br/etiqueta?lote=42", "https://www.morvane.com.br/etiqueta?lote=42"},
        };
        for (int dpi : {203, 305})
            for (const auto &s : symbols)
                QTest::addRow("%s %d dpi", qPrintable(s[0]), dpi) << s[0] << s[1] << s[2] << dpi;
    }

    // One symbol centred on a default 100 × 60 mm label.
    void each_kind_scans_from_the_printed_dots()
    {
        if (!barcode_scanner_available())
            QSKIP("ZXing-cpp was not found: nothing can scan.");
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QFETCH(int, dpi);

        CanvasView canvas;
        BaseDesignItem *item = create_symbol({kind, value});
        QVERIFY(item);
        place_on(canvas, item, canvas.label_item());
        if (auto *barcode = qgraphicsitem_cast<BarcodeItem *>(item))
            QVERIFY2(barcode->error_message.isEmpty(), qPrintable(barcode->error_message));
        QCOMPARE(item_value(item), expected);

        const ZplProgram dots = printed_dots(canvas, dpi);
        QVERIFY(!dots.bitmap.isNull());
        QCOMPARE(dots.width, mm_to_dots(100, dpi));
        QCOMPARE(dots.height, mm_to_dots(60, dpi));
        // 100 × 60 mm at 305 dpi is 151 × 720 = 108,720 bytes: two bands.
        QCOMPARE(dots.fields, dpi == 305 ? 2 : 1);

        const QString scanned = scan_barcode(dots.bitmap, scan_format(kind));
        QVERIFY2(
            scanned == expected,
            qPrintable(QStringLiteral("scanned \"%1\", expected \"%2\"; %3").arg(scanned, expected, module_note(item, dpi))));
    }

    void modules_take_whole_dots_data() { each_kind_scans_from_the_printed_dots_data(); }

    // At its default size and at its smallest, every symbol prints with the
    // same whole number of dots for each module: along a line through the
    // symbol every bar and space is a multiple of the narrowest, and it scans.
    void modules_take_whole_dots()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QFETCH(int, dpi);
        for (const bool smallest : {false, true}) {
            CanvasView canvas;
            BaseDesignItem *item = create_symbol({kind, value});
            QVERIFY(item);
            if (smallest) {
                // The same record at the smallest size the kind allows.
                Record record = item->to_dict();
                delete item;
                const bool qr = is_qr(kind);
                record["w"] = qr ? QRCodeItem::MIN_SIDE : BarcodeItem::MIN_WIDTH;
                if (qr)
                    record["h"] = QRCodeItem::MIN_SIDE;
                item = item_kinds::create_from_record(record).release();
                QVERIFY(item);
            }
            place_on(canvas, item, canvas.label_item());
            const ZplProgram dots = printed_dots(canvas, dpi);
            QVERIFY(!dots.bitmap.isNull());
            const QRect symbol = item->mapRectToScene(item->content_rect()).toRect();
            const double dpu = dots.width / (100 * MM_TO_PX);
            const int y = int((symbol.top() + symbol.height() * 0.4) * dpu);
            QList<int> runs;
            int first = -1, last = -1;
            for (int x = 0; x < dots.width; ++x)
                if (qGray(dots.bitmap.pixel(x, y)) < 128) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            QVERIFY(first >= 0);
            int run = 1;
            for (int x = first + 1; x <= last + 1; ++x) {
                const bool same =
                    x <= last && (qGray(dots.bitmap.pixel(x, y)) < 128) == (qGray(dots.bitmap.pixel(x - 1, y)) < 128);
                if (same) {
                    ++run;
                } else {
                    runs << run;
                    run = 1;
                }
            }
            const int module = *std::min_element(runs.begin(), runs.end());
            for (int width : runs)
                QVERIFY2(width % module == 0, qPrintable(QStringLiteral("%1 dots against a module of %2 (%3)")
                                                             .arg(width)
                                                             .arg(module)
                                                             .arg(smallest ? "smallest" : "default")));
            if (barcode_scanner_available())
                QCOMPARE(scan_barcode(dots.bitmap, scan_format(kind)), expected);
        }
    }

    void every_column_of_a_row_scans_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("dpi");

        for (int dpi : {203, 305}) {
            QTest::addRow("EAN13 %d dpi", dpi) << "EAN13"
                                               << "7891234567895" << dpi;
            QTest::addRow("Code128B %d dpi", dpi) << "Code128B"
                                                  << "Norvix 128b" << dpi;
            QTest::addRow("qrcode %d dpi", dpi) << "qrcode"
                                                << "https://www.example.com" << dpi;
        }
    }

    // Two columns of 100 × 60 mm, 3 mm apart, 2 mm margins: each column of the
    // printed row, cut out where the row puts it, scans on its own.
    void every_column_of_a_row_scans()
    {
        if (!barcode_scanner_available())
            QSKIP("ZXing-cpp was not found: nothing can scan.");
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(int, dpi);

        CanvasView canvas;
        LabelConfig config;
        config.columns = 2;
        config.column_spacing_mm = 3;
        config.margin_left_mm = 2;
        config.margin_right_mm = 2;
        canvas.set_config(config);
        BaseDesignItem *item = create_symbol({kind, value});
        QVERIFY(item);
        place_on(canvas, item, canvas.label_item());

        const ZplProgram dots = printed_dots(canvas, dpi);
        QVERIFY(!dots.bitmap.isNull());
        QCOMPARE(dots.width, mm_to_dots(207, dpi));

        const int left = mm_to_dots(2, dpi);
        const int label_width = mm_to_dots(100, dpi);
        const int spacing = mm_to_dots(3, dpi);
        for (int column = 0; column < 2; ++column) {
            const QRect cut(left + column * (label_width + spacing), 0, label_width, dots.height);
            const QString scanned = scan_barcode(dots.bitmap.copy(cut), scan_format(kind));
            QVERIFY2(scanned == item_value(item),
                     qPrintable(QStringLiteral("column %1 scanned \"%2\"; %3").arg(column).arg(scanned, module_note(item, dpi))));
        }
        // Both columns are the same dots.
        const QImage first = dots.bitmap.copy(left, 0, label_width, dots.height);
        const QImage second = dots.bitmap.copy(left + label_width + spacing, 0, label_width, dots.height);
        QCOMPARE(count_differing_dots(first, second), qint64(0));
    }

    void both_faces_of_a_duplex_label_scan_data()
    {
        QTest::addColumn<double>("height_mm");
        QTest::addColumn<QString>("front_kind");
        QTest::addColumn<QString>("front_value");
        QTest::addColumn<QString>("back_kind");
        QTest::addColumn<QString>("back_value");
        QTest::addColumn<int>("dpi");

        for (int dpi : {203, 305}) {
            QTest::addRow("EAN13 over Code39, 60 mm, %d dpi", dpi) << 60.0 << "EAN13"
                                                                   << "7891234567895"
                                                                   << "Standard39"
                                                                   << "VERSO-39" << dpi;
            // 80 mm leaves each face room for a default QR square.
            QTest::addRow("Code128Auto over QR, 80 mm, %d dpi", dpi) << 80.0 << "Code128Auto"
                                                                     << "FRENTE 0042"
                                                                     << "qrcode"
                                                                     << "https://www.example.com/verso" << dpi;
        }
        QTest::addRow("odd height: 59.9 mm at 203 dpi is 479 dots") << 59.9 << "Code128B"
                                                                    << "Frente"
                                                                    << "EAN8"
                                                                    << "12345670" << 203;
    }

    // The front face prints into the upper half of the label, the back face
    // into the lower half; each half scans as its own face's symbol.
    void both_faces_of_a_duplex_label_scan()
    {
        if (!barcode_scanner_available())
            QSKIP("ZXing-cpp was not found: nothing can scan.");
        QFETCH(double, height_mm);
        QFETCH(QString, front_kind);
        QFETCH(QString, front_value);
        QFETCH(QString, back_kind);
        QFETCH(QString, back_value);
        QFETCH(int, dpi);

        CanvasView canvas;
        LabelConfig config;
        config.height_mm = height_mm;
        config.duplex_mode = true;
        canvas.set_config(config);
        BaseDesignItem *front = create_symbol({front_kind, front_value});
        BaseDesignItem *back = create_symbol({back_kind, back_value});
        QVERIFY(front && back);
        place_on(canvas, front, canvas.label_item());
        place_on(canvas, back, canvas.back_label_item());

        const ZplProgram dots = printed_dots(canvas, dpi);
        QVERIFY(!dots.bitmap.isNull());
        QCOMPARE(dots.height, mm_to_dots(height_mm, dpi));

        // Cut at the whole rows on either side of the boundary at height ÷ 2.
        const int upper = dots.height / 2;
        const int lower_top = (dots.height + 1) / 2;
        const QImage upper_half = dots.bitmap.copy(0, 0, dots.width, upper);
        const QImage lower_half = dots.bitmap.copy(0, lower_top, dots.width, dots.height - lower_top);

        QCOMPARE(scan_barcode(upper_half, scan_format(front_kind)), item_value(front));
        QCOMPARE(scan_barcode(lower_half, scan_format(back_kind)), item_value(back));
        // Each symbol is on its own face only.
        QCOMPARE(scan_barcode(upper_half, scan_format(back_kind)), QString());
        QCOMPARE(scan_barcode(lower_half, scan_format(front_kind)), QString());
    }
};

QTEST_MAIN(TestZplScan)
#include "test_zpl_scan.moc"
