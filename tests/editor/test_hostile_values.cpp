// Positions and sizes far beyond any label, and values that are no finite
// number, are refused when a record is read, with the message every other
// bad value gets; values at the limits still open.

#include "base/nvx_error.h"
#include "editor/base_design_item.h"
#include "editor/item_kinds.h"
#include "model/document.h"
#include "model/project_io.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

// The failure text of building the item, or a null string when it builds.
QString item_failure(const Record &record)
{
    try {
        std::unique_ptr<BaseDesignItem> item = item_kinds::create_from_record(record);
        if (!item)
            return QStringLiteral("no item");
        return QString();
    } catch (const NvxError &error) {
        return error.message();
    }
}

QString parse_failure(const QByteArray &bytes)
{
    try {
        ProjectIO::parse(bytes);
        return QString();
    } catch (const NvxError &error) {
        return error.message();
    }
}

} // namespace

class TestHostileValues : public QObject {
    Q_OBJECT

private slots:
    void item_bounds_data();
    void item_bounds();
    void config_bounds_data();
    void config_bounds();
};

void TestHostileValues::item_bounds_data()
{
    QTest::addColumn<QByteArray>("record");
    // Empty: the item builds. Otherwise the start of the message.
    QTest::addColumn<QString>("failure");

    const auto invalid = [](const char *key) { return QStringLiteral("Valor inválido em \"%1\": ").arg(key); };
    const QString size_rule = QStringLiteral(" não é um número maior que 0 e até 100000.");

    // Sizes that overflowed integers inside the painters.
    QTest::newRow("barcode w 1e9") << QByteArray(R"({"type": "barcode", "w": 1e9})")
                                   << invalid("w") + QStringLiteral("1000000000.0") + size_rule;
    QTest::newRow("barcode h 1e21") << QByteArray(R"({"type": "barcode", "h": 1e21})")
                                    << invalid("h") + QStringLiteral("1e+21") + size_rule;
    QTest::newRow("image w 1e308") << QByteArray(R"({"type": "image", "w": 1e308})")
                                   << invalid("w") + QStringLiteral("1e+308") + size_rule;
    QTest::newRow("qrcode h 1e308") << QByteArray(R"({"type": "qrcode", "h": 1e308})")
                                    << invalid("h") + QStringLiteral("1e+308") + size_rule;
    QTest::newRow("frame w 100000.5") << QByteArray(R"({"type": "frame", "w": 100000.5})") << invalid("w");
    QTest::newRow("frame h 0") << QByteArray(R"({"type": "frame", "h": 0})") << invalid("h");
    QTest::newRow("image h negative") << QByteArray(R"({"type": "image", "h": -40})") << invalid("h");
    QTest::newRow("qrcode w as text 1e9") << QByteArray(R"({"type": "qrcode", "w": "1e9"})") << invalid("w");
    QTest::newRow("barcode w as text inf") << QByteArray(R"({"type": "barcode", "w": "inf"})") << invalid("w");
    QTest::newRow("frame h as text nan") << QByteArray(R"({"type": "frame", "h": "nan"})") << invalid("h");
    QTest::newRow("frame line width 10000.5")
        << QByteArray(R"({"type": "frame", "line_width_v": 10000.5})") << invalid("line_width_v");

    // Positions, for every kind (the base reads them).
    QTest::newRow("text x 1e7") << QByteArray(R"({"type": "text", "x": 1e7})")
                                << invalid("x") + QStringLiteral("10000000.0 não é um número entre -1000000 e 1000000.");
    QTest::newRow("frame y -1e300") << QByteArray(R"({"type": "frame", "y": -1e300})") << invalid("y");
    QTest::newRow("qrcode x as text -inf") << QByteArray(R"({"type": "qrcode", "x": "-inf"})") << invalid("x");

    // Font sizes that would ask the font engine for glyphs kilometres high.
    QTest::newRow("text font size 2^31-1") << QByteArray(R"({"type": "text", "font_size": 2147483647})")
                                           << invalid("font_size")
                                                  + QStringLiteral("2147483647 não é um número inteiro até 5000.");
    QTest::newRow("barcode text font size 5001")
        << QByteArray(R"({"type": "barcode", "text_font_size": 5001})") << invalid("text_font_size");

    // Texts that would take minutes to lay out.
    const QByteArray long_text = QByteArray(R"({"type": "text", "text": ")") + QByteArray(10001, 'A') + "\"}";
    QTest::newRow("text of 10,001 characters")
        << long_text << invalid("text") + QStringLiteral("o texto tem 10001 caracteres, acima do limite de 10000.");
    QTest::newRow("text of 10,000 characters")
        << QByteArray(R"({"type": "text", "text": ")") + QByteArray(10000, '\n').replace("\n", "\\n") + "\"}" << QString();
    // A huge value is not repeated whole in the message.
    QTest::newRow("a megabyte where a number belongs")
        << QByteArray(R"({"type": "frame", "x": ")") + QByteArray(1 << 20, '9') + "x\"}"
        << invalid("x") + QStringLiteral("\"") + QString(58, QLatin1Char('9')) + QChar(0x2026)
               + QStringLiteral(" não é um número.");

    // Care-symbol groups: their sizes, and how many symbols they hold.
    const auto group_paths = [](int count, const char *path) {
        QByteArray list = R"({"type": "laundry_symbols", "symbol_paths": [)";
        for (int i = 0; i < count; ++i)
            list += (i ? ", \"" : "\"") + QByteArray(path) + "\"";
        return list + "]}";
    };
    QTest::newRow("group of 101 empty paths")
        << group_paths(101, "") << invalid("symbol_paths") + QStringLiteral("a lista tem 101 itens, acima do limite de 100.");
    QTest::newRow("group of 100 copies of one symbol") << group_paths(100, "/nowhere/1 Lavagem/a.svg") << QString();
    QByteArray many_counts = R"({"type": "laundry_symbols", "row_layout_counts": [1)";
    for (int i = 1; i < 101; ++i)
        many_counts += ", 1";
    QTest::newRow("group with 101 row counts") << many_counts + "]}" << invalid("row_layout_counts");
    QTest::newRow("group w 0") << QByteArray(R"({"type": "laundry_symbols", "w": 0})")
                               << invalid("w") + QStringLiteral("0") + size_rule;
    QTest::newRow("group w negative") << QByteArray(R"({"type": "laundry_symbols", "w": -5})") << invalid("w");
    QTest::newRow("group h 1e9") << QByteArray(R"({"type": "laundry_symbols", "h": 1e9})") << invalid("h");
    QTest::newRow("symbol width 0") << QByteArray(R"({"type": "laundry_symbols", "symbol_width_mm": 0})")
                                    << invalid("symbol_width_mm") + QStringLiteral("0 não é um número maior que 0 e até 100.");
    QTest::newRow("symbol width negative") << QByteArray(R"({"type": "laundry_symbols", "symbol_width_mm": -1})")
                                           << invalid("symbol_width_mm");
    QTest::newRow("symbol width 1e9") << QByteArray(R"({"type": "laundry_symbols", "symbol_width_mm": 1e9})")
                                      << invalid("symbol_width_mm");
    QTest::newRow("spacing negative") << QByteArray(R"({"type": "laundry_symbols", "spacing_mm": -5})")
                                      << invalid("spacing_mm") + QStringLiteral("-5 não é um número entre 0 e 100.");
    QTest::newRow("spacing 1e9") << QByteArray(R"({"type": "laundry_symbols", "spacing_mm": 1e9})") << invalid("spacing_mm");
    QTest::newRow("row pitch negative") << QByteArray(R"({"type": "laundry_symbols", "row_gap_mm": -3})")
                                        << invalid("row_gap_mm");
    QTest::newRow("row pitch 100.5") << QByteArray(R"({"type": "laundry_symbols", "row_gap_mm": 100.5})")
                                     << invalid("row_gap_mm");
    QTest::newRow("minimum width 1e12") << QByteArray(R"({"type": "laundry_symbols", "min_group_width_mm": 1e12})")
                                        << invalid("min_group_width_mm")
                                               + QStringLiteral("1000000000000.0 não é um número entre 0 e 10000.");
    QTest::newRow("minimum width negative") << QByteArray(R"({"type": "laundry_symbols", "min_group_width_mm": -10})")
                                            << invalid("min_group_width_mm");
    QTest::newRow("group sizes at the limits")
        << QByteArray(R"({"type": "laundry_symbols", "w": 100000, "h": 100000, "symbol_width_mm": 100,
            "spacing_mm": 100, "row_gap_mm": 100, "min_group_width_mm": 10000})")
        << QString();
    QTest::newRow("group sizes at their minima")
        << QByteArray(R"({"type": "laundry_symbols", "w": 1e-9, "h": 1e-9, "symbol_width_mm": 0.001,
            "spacing_mm": 0, "row_gap_mm": 0, "min_group_width_mm": 0})")
        << QString();

    // The limits themselves, and the values below the minima that items raise.
    QTest::newRow("sizes at the limit") << QByteArray(
        R"({"type": "barcode", "x": -1000000, "y": 1000000, "w": 100000, "h": 100000})")
                                        << QString();
    QTest::newRow("tiny frame with negative line widths")
        << QByteArray(R"({"type": "frame", "w": 1e-9, "h": 0.5, "line_width_h": -3, "line_width_v": 10000})") << QString();
    QTest::newRow("qrcode at the limit") << QByteArray(R"({"type": "qrcode", "w": 100000, "h": 5})") << QString();
    QTest::newRow("text font size 5000 and below 1") << QByteArray(R"({"type": "text", "font_size": 5000})") << QString();
    QTest::newRow("barcode font size 0 raised to 1") << QByteArray(R"({"type": "barcode", "text_font_size": 0})") << QString();
}

void TestHostileValues::item_bounds()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, failure);
    const QString got = item_failure(Record::parse(record));
    if (failure.isEmpty()) {
        QVERIFY2(got.isNull(), qPrintable(got));
        return;
    }
    QVERIFY2(got.startsWith(failure), qPrintable(got));
}

void TestHostileValues::config_bounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("failure");

    const auto invalid = [](const char *key) { return QStringLiteral("Valor inválido em \"%1\": ").arg(key); };
    QTest::newRow("width 1e9 mm") << QByteArray(R"({"config": {"width_mm": 1e9}})")
                                  << invalid("width_mm")
                                         + QStringLiteral("1000000000.0 não é um número maior que 0 e até 10000.");
    QTest::newRow("height 0 mm") << QByteArray(R"({"config": {"height_mm": 0}})") << invalid("height_mm");
    QTest::newRow("height as text inf") << QByteArray(R"({"config": {"height_mm": "inf"}})") << invalid("height_mm");
    QTest::newRow("columns 1e6") << QByteArray(R"({"config": {"columns": 1000000}})") << invalid("columns");
    QTest::newRow("left margin -1e300") << QByteArray(R"({"config": {"margin_left_mm": -1e300}})")
                                        << invalid("margin_left_mm")
                                               + QStringLiteral("-1e+300 não é um número entre -10000 e 10000.");
    QTest::newRow("column gap 1e5") << QByteArray(R"({"config": {"column_spacing_mm": 1e5}})") << invalid("column_spacing_mm");
    QTest::newRow("seam margin 2e4") << QByteArray(R"({"config": {"seam_margin_mm": 2e4}})") << invalid("seam_margin_mm");

    const auto items = [](int count) {
        QByteArray list = R"({"items": [)";
        for (int i = 0; i < count; ++i)
            list += i ? ", {}" : "{}";
        return list + "]}";
    };
    QTest::newRow("10,001 items") << items(10001)
                                  << QStringLiteral("O projeto tem 10001 itens, acima do limite de 10000 itens por etiqueta.");
    QTest::newRow("10,000 items") << items(10000) << QString();
    QTest::newRow("at the limits") << QByteArray(R"({"config": {"width_mm": 10000, "height_mm": 0.01, "columns": 1000,
            "margin_left_mm": -10000, "margin_right_mm": 10000, "column_spacing_mm": 0,
            "seam_margin_mm": -5}})")
                                   << QString();
    QTest::newRow("columns below 1 still open") << QByteArray(R"({"config": {"columns": -2147483648}})") << QString();
}

void TestHostileValues::config_bounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, failure);
    const QString got = parse_failure(bytes);
    if (failure.isEmpty()) {
        QVERIFY2(got.isNull(), qPrintable(got));
        return;
    }
    QVERIFY2(got.startsWith(failure), qPrintable(got));
}

QTEST_MAIN(TestHostileValues)
#include "test_hostile_values.moc"
