#include "base/nvx_error.h"
#include "render/barcode_symbol.h"
#include "render/qr_symbol.h"
#include "render/zint_support.h"
#include "rules/barcode_values.h"
#include "support/barcode_scan.h"

#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

struct Bounds {
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

Bounds bounds_of(const QVector<QRectF> &bars)
{
    Bounds b{1e9, 1e9, -1e9, -1e9};
    for (const QRectF &bar : bars) {
        b.min_x = std::min(b.min_x, bar.x());
        b.min_y = std::min(b.min_y, bar.y());
        b.max_x = std::max(b.max_x, bar.x() + bar.width());
        b.max_y = std::max(b.max_y, bar.y() + bar.height());
    }
    return b;
}

// Black bars on white, `pixels_per_unit` pixels per symbol unit, with a white
// margin of `margin` units around the bars. The symbol's y axis points up,
// so its top (largest y) becomes the image's top row.
QImage paint_bars(const QVector<QRectF> &bars, int pixels_per_unit, double margin)
{
    const Bounds b = bounds_of(bars);
    const int width = qRound((b.max_x - b.min_x + 2 * margin) * pixels_per_unit);
    const int height = qRound((b.max_y - b.min_y + 2 * margin) * pixels_per_unit);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (const QRectF &bar : bars) {
        const double left = bar.x() - b.min_x + margin;
        const double top = b.max_y - (bar.y() + bar.height()) + margin;
        painter.fillRect(
            QRectF(left * pixels_per_unit, top * pixels_per_unit, bar.width() * pixels_per_unit, bar.height() * pixels_per_unit),
            Qt::black);
    }
    return image;
}

// The widths, in modules, of the first six elements (bar, space, bar, ...):
// for Code 128 the start character, which names the starting code set.
QString leading_elements(QVector<QRectF> bars)
{
    std::sort(bars.begin(), bars.end(), [](const QRectF &a, const QRectF &b) { return a.x() < b.x(); });
    QString pattern;
    for (int i = 0; i < 3 && i < bars.size(); ++i) {
        pattern += QString::number(qRound(bars[i].width()));
        if (i + 1 < bars.size()) {
            pattern += QString::number(qRound(bars[i + 1].x() - (bars[i].x() + bars[i].width())));
        }
    }
    return pattern;
}

// The message of the NvxError that `work` throws, or a null text.
QString failure_of(const std::function<void()> &work)
{
    try {
        work();
    } catch (const NvxError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

class TestBarcodeSymbol : public QObject {
    Q_OBJECT

private slots:
    void generator_failures_in_portuguese_data();
    void generator_failures_in_portuguese();
    void long_value_names_the_maximum();
    void bars_scan_data();
    void bars_scan();
    void ean13_geometry();
    void code128_code_sets_data();
    void code128_code_sets();
    void bar_failures_data();
    void bar_failures();
    void qr_scan_data();
    void qr_scan();
    void qr_takes_the_smallest_version();
    void qr_too_long_fails();
    void qr_encoded_ahead_matches_the_generator_drawing();
};

void TestBarcodeSymbol::bars_scan_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("format");

    QTest::newRow("EAN13") << "EAN13"
                           << "123456789012"
                           << "EAN-13";
    QTest::newRow("EAN8") << "EAN8"
                          << "1234567"
                          << "EAN-8";
    QTest::newRow("UPCA") << "UPCA"
                          << "03600029145"
                          << "UPC-A";
    QTest::newRow("Code128A") << "Code128A"
                              << "NORVIX-A 01"
                              << "Code128";
    QTest::newRow("Code128B") << "Code128B"
                              << "Norvix b-12"
                              << "Code128";
    QTest::newRow("Code128C") << "Code128C"
                              << "20240517"
                              << "Code128";
    QTest::newRow("Code128Auto") << "Code128Auto"
                                 << "Lote 2024-000123"
                                 << "Code128";
    QTest::newRow("Code128Auto accented, any format") << "Code128Auto"
                                                      << "Algodão"
                                                      << "any";
    QTest::newRow("Standard39") << "Standard39"
                                << "NORVIX-39"
                                << "Code39";
    QTest::newRow("Standard39 every symbol") << "Standard39"
                                             << "A1-. $/+%"
                                             << "Code39";
    QTest::newRow("Code25") << "Code25"
                            << "12345678"
                            << "ITF";
}

void TestBarcodeSymbol::bars_scan()
{
    if (!barcode_scanner_available()) {
        QSKIP("ZXing-cpp not available");
    }
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QString, format);

    const QVector<QRectF> bars = barcode_symbol::encode_bars(kind, value);
    QVERIFY(!bars.isEmpty());
    const QImage image = paint_bars(bars, 3, 12);
    QCOMPARE(scan_barcode(image, format), barcode_values::normalize_barcode_value(kind, value));
}

void TestBarcodeSymbol::ean13_geometry()
{
    const QVector<QRectF> bars = barcode_symbol::encode_bars(QStringLiteral("EAN13"), QStringLiteral("1234567890128"));
    const Bounds b = bounds_of(bars);
    // 95 modules from the first guard bar to the last, one unit each.
    QCOMPARE(b.max_x - b.min_x, 95.0);
    QCOMPARE(b.max_y, 60.0);
    QCOMPARE(b.min_y, 0.0);
    // The data bars are 55 high; the guard bars reach 5 units further down.
    const auto lowest_at = [&bars](double x) {
        for (const QRectF &bar : bars) {
            if (bar.x() == x) {
                return bar.y();
            }
        }
        return -1.0;
    };
    QCOMPARE(lowest_at(b.min_x), 0.0);
    const auto data_bar = std::find_if(bars.cbegin(), bars.cend(), [](const QRectF &bar) { return bar.y() > 0; });
    QVERIFY(data_bar != bars.cend());
    QCOMPARE(data_bar->y(), 5.0);
    QCOMPARE(data_bar->height(), barcode_symbol::BAR_HEIGHT);
}

void TestBarcodeSymbol::code128_code_sets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("start");  // start character's element widths
    QTest::addColumn<double>("modules"); // symbol width without quiet zones

    // Start A 211412, start B 211214, start C 211232; every symbol character
    // is 11 modules, the stop character 13.
    QTest::newRow("C draws digits in set C") << "Code128C"
                                             << "123456"
                                             << "211232" << 11.0 * 5 + 13;
    QTest::newRow("Auto compresses digits") << "Code128Auto"
                                            << "123456"
                                            << "211232" << 11.0 * 5 + 13;
    QTest::newRow("B keeps digits in set B") << "Code128B"
                                             << "123456"
                                             << "211214" << 11.0 * 8 + 13;
    QTest::newRow("A keeps digits uncompressed") << "Code128A"
                                                 << "123456"
                                                 << "211214" << 11.0 * 8 + 13;
    QTest::newRow("A with a control character") << "Code128A"
                                                << "\001AB"
                                                << "211412" << 11.0 * 5 + 13;
}

void TestBarcodeSymbol::code128_code_sets()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QString, start);
    QFETCH(double, modules);

    const QVector<QRectF> bars = barcode_symbol::encode_bars(kind, value);
    QCOMPARE(leading_elements(bars), start);
    const Bounds b = bounds_of(bars);
    QCOMPARE(b.max_x - b.min_x, modules);
}

void TestBarcodeSymbol::bar_failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // exact, or zint's text follows it

    const QString zint = QStringLiteral("Não foi possível gerar o código de barras: ");
    QTest::newRow("Code128A lower case") << "Code128A"
                                         << "abc"
                                         << "Code 128 A aceita apenas ASCII 0 a 95.";
    QTest::newRow("Code128B accent") << "Code128B"
                                     << "Ação"
                                     << "Code 128 B aceita ASCII 32 a 127.";
    QTest::newRow("Code128B control") << "Code128B"
                                      << "A\001B"
                                      << "Code 128 B aceita ASCII 32 a 127.";
    QTest::newRow("Code128C odd") << "Code128C"
                                  << "12345"
                                  << "Code 128 C aceita apenas números com quantidade par de dígitos.";
    QTest::newRow("Code128C empty") << "Code128C"
                                    << ""
                                    << "Code 128 C aceita apenas números com quantidade par de dígitos.";
    QTest::newRow("Code128C letter") << "Code128C"
                                     << "12A4"
                                     << "Code 128 C aceita apenas números com quantidade par de dígitos.";
    QTest::newRow("UPCE valid base") << "UPCE"
                                     << "0123450"
                                     << "UPC-E ainda não foi suportado pelo mecanismo atual.";
    QTest::newRow("UPCE bad base") << "UPCE"
                                   << "2123456"
                                   << "UPC-E exige número de sistema 0 ou 1.";
    QTest::newRow("EAN13 short") << "EAN13"
                                 << "12345"
                                 << "EAN13 requer 12 dígitos para calcular o dígito verificador.";
    QTest::newRow("unknown kind") << "QR"
                                  << "123"
                                  << "Simbologia de código de barras desconhecida: QR";
    // Values zint would alter silently (a leading zero, upper case) so that
    // the bars would not read back as the value shown.
    const QString code25 = QStringLiteral("Code 25 aceita apenas números com quantidade par de dígitos.");
    const QString code39 = QStringLiteral("Code 39 aceita apenas letras maiúsculas, números, espaço e - . $ / + %.");
    QTest::newRow("Code25 odd") << "Code25"
                                << "12345" << code25;
    QTest::newRow("Code25 empty") << "Code25"
                                  << "" << code25;
    QTest::newRow("Code25 letters") << "Code25"
                                    << "12AB" << code25;
    QTest::newRow("Standard39 lower case") << "Standard39"
                                           << "lote-1" << code39;
    QTest::newRow("Standard39 accent") << "Standard39"
                                       << "AÇÃO" << code39;
    QTest::newRow("Standard39 asterisk") << "Standard39"
                                         << "A*B" << code39;
    QTest::newRow("zint Code128Auto empty") << "Code128Auto"
                                            << "   " << zint;
}

void TestBarcodeSymbol::bar_failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QString, message);

    const QString failure = failure_of([&] { barcode_symbol::encode_bars(kind, value); });
    if (message.endsWith(QLatin1String(": "))) {
        QVERIFY2(failure.startsWith(message) && failure.size() > message.size(), qPrintable(failure));
    } else {
        QCOMPARE(failure, message);
    }
}

void TestBarcodeSymbol::generator_failures_in_portuguese_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("errtxt");
    QTest::addColumn<QString>("message");
    QTest::newRow("too long, with its maximum") << ZINT_ERROR_TOO_LONG << "Error 340: Input too long (160 character maximum)"
                                                << "o valor é longo demais para este código (no máximo 160 caracteres).";
    QTest::newRow("too long") << ZINT_ERROR_TOO_LONG << "Error 294: Input too long"
                              << "o valor é longo demais para este código.";
    QTest::newRow("invalid characters") << ZINT_ERROR_INVALID_DATA << "Error 203: Invalid character in data"
                                        << "o valor tem caracteres que este código não aceita.";
    QTest::newRow("check digit") << ZINT_ERROR_INVALID_CHECK << "Error 275: Invalid check digit '3', expecting '8'"
                                 << "o dígito verificador do valor está errado.";
    QTest::newRow("other") << ZINT_ERROR_ENCODING_PROBLEM << "Error 567: Internal"
                           << "erro 567 do gerador de códigos.";
}

void TestBarcodeSymbol::generator_failures_in_portuguese()
{
    QFETCH(int, result);
    QFETCH(QString, errtxt);
    QFETCH(QString, message);
    QCOMPARE(zint_support::generator_failure_text(result, errtxt.toUtf8().constData()), message);
}

// What the operator reads for a Code 128 value longer than the symbol can hold.
void TestBarcodeSymbol::long_value_names_the_maximum()
{
    const QString failure =
        failure_of([] { barcode_symbol::encode_bars(QStringLiteral("Code128Auto"), QString(400, QLatin1Char('A'))); });
    QVERIFY2(failure.contains(QStringLiteral("longo demais")), qPrintable(failure));
    QVERIFY2(!failure.contains(QStringLiteral("Error")) && !failure.contains(QStringLiteral("Input")), qPrintable(failure));
}

void TestBarcodeSymbol::qr_scan_data()
{
    QTest::addColumn<QString>("data");

    QTest::newRow("web address") << "https://www.morvane.com.br/norvix?lote=42";
    QTest::newRow("accented text") << "Algodão 100% — lavar à mão";
    QTest::newRow("single space") << " ";
    QTest::newRow("largest byte capacity") << QString(2953, QLatin1Char('a'));
}

void TestBarcodeSymbol::qr_scan()
{
    if (!barcode_scanner_available()) {
        QSKIP("ZXing-cpp not available");
    }
    QFETCH(QString, data);

    const qr_symbol::Modules modules = qr_symbol::encode_modules(data);
    const int side = modules.size();
    const QImage image = qr_symbol::render_image(modules, 4, 2);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize((side + 4) * 4, (side + 4) * 4));
    // The two-module quiet zone stays light on every side.
    for (int i = 0; i < image.width(); ++i) {
        for (int inset = 0; inset < 8; ++inset) {
            const int far = image.width() - 1 - inset;
            QCOMPARE(image.pixel(i, inset), qRgb(255, 255, 255));
            QCOMPARE(image.pixel(i, far), qRgb(255, 255, 255));
            QCOMPARE(image.pixel(inset, i), qRgb(255, 255, 255));
            QCOMPARE(image.pixel(far, i), qRgb(255, 255, 255));
        }
    }
    QCOMPARE(scan_barcode(image, QStringLiteral("QRCode")), data);
}

void TestBarcodeSymbol::qr_takes_the_smallest_version()
{
    const qr_symbol::Modules smallest = qr_symbol::encode_modules(QStringLiteral("A"));
    QCOMPARE(smallest.size(), 21);
    for (const QVector<bool> &row : smallest) {
        QCOMPARE(row.size(), 21);
    }
    // Finder pattern in the top-left corner: a dark 7-module ring.
    QVERIFY(smallest[0][0] && smallest[0][6] && smallest[6][0] && smallest[6][6]);
    QVERIFY(!smallest[1][1] && smallest[2][2]);

    QCOMPARE(qr_symbol::encode_modules(QString(2953, QLatin1Char('a'))).size(), 177);
}

void TestBarcodeSymbol::qr_too_long_fails()
{
    const QString prefix = QStringLiteral("Não foi possível gerar o QR code: ");
    const QString failure = failure_of([] { qr_symbol::encode_modules(QString(2954, QLatin1Char('a'))); });
    QVERIFY2(failure.startsWith(prefix) && failure.size() > prefix.size(), qPrintable(failure));
}

// The modules as zint draws them (filled rectangles, one unit a module),
// independent of how encode_modules reads the symbol.
qr_symbol::Modules modules_from_drawing(const QString &data)
{
    zint_support::SymbolPtr symbol = zint_support::create_symbol(BARCODE_QRCODE);
    symbol->input_mode = UNICODE_MODE;
    if (std::any_of(data.cbegin(), data.cend(), [](QChar c) { return c.unicode() >= 0x80; }))
        symbol->eci = 26;
    symbol->scale = zint_support::scale_for_module_size(1.0);
    zint_support::encode_vector(symbol.get(), data.toUtf8(), QStringLiteral("referência"));
    const int side = symbol->width;
    qr_symbol::Modules modules(side, QVector<bool>(side, false));
    for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next)
        for (int row = int(std::lround(rect->y)); row < std::min(side, int(std::lround(rect->y + rect->height))); ++row)
            for (int column = int(std::lround(rect->x)); column < std::min(side, int(std::lround(rect->x + rect->width)));
                 ++column)
                modules[row][column] = true;
    return modules;
}

void TestBarcodeSymbol::qr_encoded_ahead_matches_the_generator_drawing()
{
    // Enough values, of several symbol versions, for the work to be shared
    // between threads; one too long to encode, and repeats.
    QStringList values;
    for (int i = 0; i < 300; ++i)
        values.append(QStringLiteral("ahead-%1-").arg(i) + QString(i % 7 * 40, QChar(i % 2 ? u'ç' : u'x')));
    values.append(values.first());
    values.append(QString(2954, QLatin1Char('a')));
    qr_symbol::encode_ahead(values);

    for (const QString &value : values.mid(0, 300))
        QCOMPARE(qr_symbol::encode_modules(value), modules_from_drawing(value));
    // The value that does not fit still fails where it is shown.
    QVERIFY(failure_of([&] {
                qr_symbol::encode_modules(values.last());
            }).startsWith(QStringLiteral("Não foi possível gerar o QR code: ")));
}

QTEST_GUILESS_MAIN(TestBarcodeSymbol)
#include "test_barcode_symbol.moc"
