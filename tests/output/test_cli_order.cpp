// norvix-zpl --data as a workshop runs it: an order sheet saved by a
// spreadsheet (Windows-1252, semicolons, sizes P–GG, an EAN-13 per size, lot
// numbers), written to a file or sent to a printer that closes the
// connection as soon as it has the job; and the rows, columns and options
// that must stop it before anything is written or sent.
#include "support/barcode_scan.h"
#include "support/cli_run.h"
#include "support/tcp_receiver.h"
#include "support/zpl_decode.h"
#include "support/zpl_order_decode.h"

#include "model/kind_table.h"
#include "model/project_io.h"
#include "output/grade_run.h"
#include "output/order_table.h"
#include "output/production_order.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString MODEL = QStringLiteral(NORVIX_SOURCE_ASSETS_DIR "/magazines/modelos/aurora_camiseta_basica.nvx");

// The order sheet as a spreadsheet saves it in Brazil: Windows-1252 ("CAMISETA
// BÁSICA", "AÇAÍ"), semicolons, CR LF, a quoted cell holding a semicolon.
const QByteArray ORDER_1252 = "Refer\xeancia;LOTE;Cor;TAMANHO;EAN;Qtd\r\n"
                              "CAM-01;L2301;A\xc7"
                              "A\xcd;P;789123456001;3\r\n"
                              "CAM-01;L2301;A\xc7"
                              "A\xcd;M;789123456002;2\r\n"
                              "CAM-01;L2301;\"AZUL; CLARO\";G;789123456003;0\r\n"
                              "CAM-01;L2302;BRANCO;GG;789123456004;1\r\n";

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A store model with the reference, lot and colour as a text and the EAN as a barcode.
Document order_design()
{
    Document design = ProjectIO::load(MODEL);
    design.config.height_mm = 70;
    Record text = kind_table::default_record(kind_table::row(Kind::Text), QStringLiteral("Arial"));
    text["x"] = 30.0;
    text["y"] = 160.0;
    text["font_size"] = 6;
    text["text"] = "{{REFERÊNCIA}} {{LOTE}} {{COR}}";
    design.items.insert(design.items.begin(), text);
    Record barcode = kind_table::default_record(kind_table::row(Kind::Barcode), QStringLiteral("Arial"));
    barcode["x"] = 25.0;
    barcode["y"] = 178.0;
    barcode["w"] = 120.0;
    barcode["h"] = 76.0;
    barcode["barcode_kind"] = "EAN13";
    barcode["value"] = "{{EAN}}";
    design.items.insert(design.items.begin(), barcode);
    return design;
}

} // namespace

class TestCliOrder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void workshop_order_prints_each_row_as_its_label();
    void rows_and_full_formats_print_the_same_dots();
    void sent_once_to_a_printer_that_closes_at_the_end();
    void rows_that_cannot_print_stop_everything_data();
    void rows_that_cannot_print_stop_everything();
    void refused_options_data();
    void refused_options();

private:
    QTemporaryDir _folder;
    QString _design;
    QString _order;
};

void TestCliOrder::initTestCase()
{
    QVERIFY(_folder.isValid());
    _design = _folder.filePath(QStringLiteral("lote.nvx"));
    _order = _folder.filePath(QStringLiteral("pedido.csv"));
    ProjectIO::save(_design, order_design());
    write(_order, ORDER_1252);
}

void TestCliOrder::workshop_order_prints_each_row_as_its_label()
{
    const QString out = _folder.filePath(QStringLiteral("lote.zpl"));
    const CliRun run = run_norvix_zpl({_design, QStringLiteral("--data"), _order, QStringLiteral("-o"), out});
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    OrderProgram program;
    QString problem;
    QVERIFY2(decode_order_zpl(read(out), &program, &problem), qPrintable(problem));
    QVERIFY(program.stored_graphic);

    // Line 4 asks for no label; every other row prints its own label.
    const Document design = ProjectIO::load(_design);
    const OrderTable table = *read_order_table(_order);
    QCOMPARE(table.encoding, QStringLiteral("Windows-1252"));
    const QList<int> lines{2, 3, 5};
    const QList<int> copies{3, 2, 1};
    const QStringList sizes{"P", "M", "GG"};
    QCOMPARE(program.formats.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto row =
            std::find_if(table.rows.begin(), table.rows.end(), [&](const OrderRow &r) { return r.line == lines[i]; });
        const Document filled = production_order::fill_design(design, table, *row);
        QCOMPARE(grade_run::current_grade_text(filled), sizes[i]);
        QCOMPARE(QString::fromStdString(filled.items[1]["text"].get<std::string>()),
                 QStringLiteral("CAM-01 %1 %2").arg(i < 2 ? "L2301" : "L2302", i < 2 ? "AÇAÍ" : "BRANCO"));
        // The row's label as "Imprimir" prints the filled design (the program
        // finds the care symbols where it is installed).
        const QString single = _folder.filePath(QStringLiteral("linha.nvx"));
        ProjectIO::save(single, filled);
        const CliRun alone = run_norvix_zpl({single, QStringLiteral("-o"), single + ".zpl"});
        QCOMPARE(alone.exit_code, 0);
        ZplProgram label;
        QVERIFY2(decode_zpl(read(single + ".zpl"), &label, &problem), qPrintable(problem));
        QCOMPARE(count_differing_dots(program.formats[i].bitmap, label.bitmap), 0);
        // The row's EAN scans from the dots the printer receives.
        if (barcode_scanner_available())
            QCOMPARE(scan_barcode(program.formats[i].bitmap, QStringLiteral("EAN-13")).left(12),
                     QStringLiteral("78912345600%1").arg(QStringList{"1", "2", "4"}[i]));
        QCOMPARE(program.formats[i].copies, copies[i]);
    }
}

void TestCliOrder::rows_and_full_formats_print_the_same_dots()
{
    const QString stored = _folder.filePath(QStringLiteral("linhas.zpl"));
    const QString full = _folder.filePath(QStringLiteral("inteiras.zpl"));
    const QStringList common{_design,
                             QStringLiteral("--data"),
                             _order,
                             QStringLiteral("--rows"),
                             QStringLiteral("3-4, 5"),
                             QStringLiteral("--dpi"),
                             QStringLiteral("305"),
                             QStringLiteral("--z64")};
    QCOMPARE(run_norvix_zpl(common + QStringList{QStringLiteral("-o"), stored}).exit_code, 0);
    QCOMPARE(run_norvix_zpl(common + QStringList{QStringLiteral("--full-formats"), QStringLiteral("-o"), full}).exit_code, 0);
    OrderProgram a, b;
    QString problem;
    QVERIFY2(decode_order_zpl(read(stored), &a, &problem), qPrintable(problem));
    QVERIFY2(decode_order_zpl(read(full), &b, &problem), qPrintable(problem));
    QVERIFY(!b.stored_graphic);
    // Lines 3 and 5: line 4 asks for no label.
    QCOMPARE(a.formats.size(), 2);
    QCOMPARE(b.formats.size(), 2);
    for (qsizetype i = 0; i < a.formats.size(); ++i) {
        QCOMPARE(count_differing_dots(a.formats[i].bitmap, b.formats[i].bitmap), 0);
        QCOMPARE(a.formats[i].copies, b.formats[i].copies);
    }
}

void TestCliOrder::sent_once_to_a_printer_that_closes_at_the_end()
{
    TcpReceiver printer(TcpReceiver::Mode::CloseAtEnd);
    QVERIFY(printer.is_listening());
    const QString out = _folder.filePath(QStringLiteral("enviado.zpl"));
    const CliRun run = run_norvix_zpl({_design, QStringLiteral("--data"), _order, QStringLiteral("--host"),
                                       QStringLiteral("127.0.0.1:%1").arg(printer.port()), QStringLiteral("-o"), out});
    QVERIFY2(run.exit_code == 0, qPrintable(run.err));
    QCOMPARE(printer.wait_for_bytes(), read(out));
    QCOMPARE(printer.connections(), 1);
    QVERIFY2(run.out.startsWith("Lote ZPL 203 dpi enviado para 127.0.0.1:"), run.out.constData());
    QVERIFY2(run.out.contains("Linhas de dados: 3 | Total solicitado: 6"), run.out.constData());
}

void TestCliOrder::rows_that_cannot_print_stop_everything_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad EAN in line 7") << QByteArray(
        "REFERÊNCIA;LOTE;COR;TAMANHO;EAN\nA;1;X;P;789123456001\nA;1;X;P;789123456001\nA;1;X;P;789123456001\n\n"
        "A;1;X;P;789123456001\nA;1;X;P;78912345600\n")
                                       << "Linha 7, coluna EAN";
    QTest::newRow("a column missing") << QByteArray("REFERÊNCIA;LOTE;TAMANHO;EAN\nA;1;P;789123456001\n")
                                      << "O campo {{COR}} da etiqueta não é uma coluna";
    QTest::newRow("nothing to print") << QByteArray("REFERÊNCIA;LOTE;COR;TAMANHO;EAN;QTD\nA;1;X;P;789123456001;0\n")
                                      << "Nada a imprimir";
    QTest::newRow("binary garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "CSV";
}

void TestCliOrder::rows_that_cannot_print_stop_everything()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    const QString order = _folder.filePath(QStringLiteral("ruim.csv"));
    const QString out = _folder.filePath(QStringLiteral("nunca.zpl"));
    write(order, csv);
    const CliRun run = run_norvix_zpl({_design, QStringLiteral("--data"), order, QStringLiteral("-o"), out});
    QCOMPARE(run.exit_code, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(out));
}

void TestCliOrder::refused_options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("--data with --grade") << QStringList{"--data", "x.csv", "--grade", "P=1"}
                                         << "--data não pode ser usado com --grade";
    QTest::newRow("--data with --labels") << QStringList{"--data", "x.csv", "--labels", "3"} << "--labels";
    QTest::newRow("--rows without --data") << QStringList{"--rows", "2-4"} << "--rows só vale com --data";
    QTest::newRow("--full-formats without --data") << QStringList{"--full-formats"} << "--full-formats só vale com --data";
    QTest::newRow("--rows backwards") << QStringList{"--data", "x.csv", "--rows", "9-4"} << "--rows:";
}

void TestCliOrder::refused_options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CliRun run = run_norvix_zpl(QStringList{_design} + arguments);
    QCOMPARE(run.exit_code, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

QTEST_MAIN(TestCliOrder)
#include "test_cli_order.moc"
