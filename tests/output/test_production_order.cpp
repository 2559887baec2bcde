// Production orders: a design printed for each row of a data table. The
// stored-graphic program must print every row dot for dot as its full label,
// each row in rows of its own; every row is checked before anything prints,
// and each finding names the file's line and the column.
#include "model/data_fields.h"
#include "model/kind_table.h"
#include "output/grade_run.h"
#include "output/order_table.h"
#include "output/production_order.h"
#include "render/label_renderer.h"
#include "support/care_label_fixture.h"
#include "support/order_tables.h"
#include "support/zpl_decode.h"
#include "support/zpl_order_decode.h"

#include <QtTest>

using namespace production_order;

namespace {

// Starts from the default record of the kind, so a test sets only what it cares about. The content
// goes under "text" for a text item and under "value" for the other kinds, and it may hold {{...}}
// fields.
Record item(Kind kind, double x, double y, const char *value)
{
    Record record = kind_table::default_record(kind_table::row(kind), QStringLiteral("Arial"));
    record["x"] = x;
    record["y"] = y;
    record[kind == Kind::Text ? "text" : "value"] = value;
    return record;
}

// The complete care label with a lot number, a reference in a QR code and
// an EAN-13 per row, on `columns` columns.
Document order_design(int columns = 1, bool duplex = false)
{
    Document design = complete_care_label("CNPJ 12.345.678/0001-95", true);
    design.config.columns = columns;
    design.config.column_spacing_mm = 2;
    design.config.duplex_mode = duplex;
    design.config.height_mm = 80;
    // The second field is in lower case while the column is called REF: field names match columns
    // whatever their case.
    Record lot = item(Kind::Text, 10, 102, "LOTE {{LOTE}} REF {{ref}}");
    lot["font_size"] = 8;
    // Each of the three items goes in at the front, so the last one inserted comes first: the QR
    // code ends at index 0, the barcode at 1 and the lot text at 2. The tests read the items by
    // these indexes.
    design.items.insert(design.items.begin(), lot);
    Record barcode = item(Kind::Barcode, 10, 165, "{{EAN}}");
    barcode["barcode_kind"] = "EAN13";
    barcode["w"] = 140.0;
    barcode["h"] = 110.0;
    if (duplex) {
        // On the back face.
        barcode["x"] = label_check::face_rects(design.config)[1].left() + 10;
        barcode["y"] = 20.0;
    }
    design.items.insert(design.items.begin(), barcode);
    Record qr = item(Kind::QRCode, 165, 10, "https://exemplo.com.br/p/{{REF}}");
    qr["w"] = 52.0;
    qr["h"] = 52.0;
    design.items.insert(design.items.begin(), qr);
    return design;
}

const QByteArray ORDER = "REF;LOTE;EAN;TAMANHO;QTD\n"
                         "CAM-01;L2301;789123456001;P;3\n"
                         "CAM-01;L2301;789123456002;M;0\n"
                         "CAM-01;L2302;789123456003;G;1\n"
                         "CAM-0222222;L2302;789123456004;GG;2\n";

QStringList messages(const std::vector<label_check::Finding> &findings)
{
    QStringList lines;
    for (const label_check::Finding &finding : findings)
        lines << label_check::finding_line(finding);
    return lines;
}

} // namespace

// Lets the encoding be a column of a test table, whose values travel through QVariant.
Q_DECLARE_METATYPE(ZplBitmapEncoding)

class TestProductionOrder : public QObject {
    Q_OBJECT
private slots:
    void plan_skips_quantity_zero_and_follows_the_chosen_lines();
    void filled_design_reads_the_row();
    // Qt Test finds the table of a slot by its name plus _data, so the two must be renamed
    // together.
    void stored_graphic_prints_each_row_as_its_full_label_data();
    void stored_graphic_prints_each_row_as_its_full_label();
    void blocking_findings_name_line_and_column_data();
    void blocking_findings_name_line_and_column();
    void check_lists_a_finding_once_with_the_rows_it_holds_for();
};

void TestProductionOrder::plan_skips_quantity_zero_and_follows_the_chosen_lines()
{
    const OrderTable table = order_table_of(ORDER);
    const OrderPlan all = plan_order(order_design(2).config, table);
    QCOMPARE(int(all.entries.size()), 3);
    QCOMPARE(all.entries[0].line, 2);
    QCOMPARE(all.entries[1].line, 4);
    // On two columns 3 labels take 2 rows (4 labels); 1 takes 1 row; 2 take 1.
    QCOMPARE(all.requested, 6);
    // The rows add up to 2 + 1 + 1 = 4. Each row fills both columns, which gives 4 x 2 = 8 labels,
    // two more than requested.
    QCOMPARE(all.rows, 4);
    QCOMPARE(all.total, 8);
    QCOMPARE(plan_summary(all),
             QStringLiteral("Linhas de dados: 3 | Total solicitado: 6 | Linhas impressas: 4 | Total impresso: 8"));
    // The numbers chosen are lines of the file, counted with the header, and not indexes into
    // table.rows.
    const OrderPlan chosen = plan_order(order_design(2).config, table, {3, 5});
    QCOMPARE(int(chosen.entries.size()), 1); // line 3 asks for 0 labels
    QCOMPARE(chosen.entries[0].line, 5);

    // A quantity that cannot be read stops the order only when its row is chosen.
    const Document design = order_design();
    const OrderTable unreadable = order_table_of("REF;LOTE;EAN;QTD\nA;1;789123456001;2\nB;2;789123456002;dois\n");
    const OrderPlan every = plan_order(design.config, unreadable);
    QCOMPARE(int(every.entries.size()), 1);
    QCOMPARE(int(every.unreadable.size()), 1);
    QCOMPARE(every.unreadable.front().first, 3);
    QCOMPARE(int(blocking_findings(design, unreadable, every).size()), 1);
    QVERIFY(blocking_findings(design, unreadable, plan_order(design.config, unreadable, {2})).empty());
}

void TestProductionOrder::filled_design_reads_the_row()
{
    const OrderTable table = order_table_of(ORDER);
    const Document design = order_design();
    const Document filled = fill_design(design, table, table.rows[3]);
    QCOMPARE(data_fields::field_text(filled.items[2]), QStringLiteral("LOTE L2302 REF CAM-0222222"));
    QCOMPARE(data_fields::field_text(filled.items[1]), QStringLiteral("789123456004"));
    QCOMPARE(data_fields::field_text(filled.items[0]), QStringLiteral("https://exemplo.com.br/p/CAM-0222222"));
    // The size comes from the TAMANHO column without any {{...}} field in the design: the column
    // name alone ties it to the grade block.
    QCOMPARE(grade_run::current_grade_text(filled), QStringLiteral("GG"));
    // Nothing of the design itself changes.
    QCOMPARE(data_fields::field_text(design.items[2]), QStringLiteral("LOTE {{LOTE}} REF {{ref}}"));
    // A filled design has no field left to replace.
    QCOMPARE(data_fields::document_fields(filled), QStringList());
}

void TestProductionOrder::stored_graphic_prints_each_row_as_its_full_label_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("duplex");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<ZplBitmapEncoding>("encoding");
    QTest::newRow("one column, 203 dpi, hex") << 1 << false << 203 << ZplBitmapEncoding::Hex;
    // On three columns the quantities 3, 1 and 2 each fit in a single row, so every format here is
    // expected to print one copy.
    QTest::newRow("three columns, 305 dpi, Z64") << 3 << false << 305 << ZplBitmapEncoding::Z64;
    QTest::newRow("two columns, front and back, 203 dpi, hex") << 2 << true << 203 << ZplBitmapEncoding::Hex;
}

// Builds the same order as a stored-graphic program and as a program of full labels, decodes both,
// and compares each format with an image rendered directly from the filled design. Checking both
// against that image, and not just against each other, also catches an error the two programs
// share.
void TestProductionOrder::stored_graphic_prints_each_row_as_its_full_label()
{
    QFETCH(int, columns);
    QFETCH(bool, duplex);
    QFETCH(int, dpi);
    QFETCH(ZplBitmapEncoding, encoding);
    const OrderTable table = order_table_of(ORDER);
    const Document design = order_design(columns, duplex);
    const OrderPlan plan = plan_order(design.config, table);
    OrderJob job;
    job.dpi = dpi;
    job.encoding = encoding;
    const QByteArray stored = build_order_zpl(design, table, plan, job);
    // The only setting that differs between the two programs; dpi and encoding stay the same, so
    // their sizes can be compared.
    job.full_formats = true;
    const QByteArray full = build_order_zpl(design, table, plan, job);

    OrderProgram stored_program;
    OrderProgram full_program;
    QString problem;
    QVERIFY2(decode_order_zpl(stored, &stored_program, &problem), qPrintable(problem));
    QVERIFY2(decode_order_zpl(full, &full_program, &problem), qPrintable(problem));
    // Confirms that each program took the intended form. Without this check, two full programs
    // would pass the comparison of dots.
    QVERIFY(stored_program.stored_graphic);
    QVERIFY(!full_program.stored_graphic);
    // One format for each planned entry. The loop below pairs them by index, so formats have to
    // come in the order of the plan.
    QCOMPARE(stored_program.formats.size(), qsizetype(plan.entries.size()));
    QCOMPARE(full_program.formats.size(), qsizetype(plan.entries.size()));
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const OrderEntry &entry = plan.entries[i];
        const OrderFormat &recalled = stored_program.formats[qsizetype(i)];
        const OrderFormat &whole = full_program.formats[qsizetype(i)];
        // The row's own label, rendered from scratch.
        const QImage expected =
            threshold_to_dots(LabelRenderer(fill_design(design, table, table.rows[std::size_t(entry.row)])).row_image(dpi));
        QCOMPARE(count_differing_dots(whole.bitmap, expected), 0);
        QCOMPARE(count_differing_dots(recalled.bitmap, expected), 0);
        // Copies count printed rows, not labels: 3 labels on two columns are 2 copies.
        QCOMPARE(recalled.copies, entry.print.rows);
        QCOMPARE(whole.copies, entry.print.rows);
        // Each row carries only what its fields change (compressed, a whole
        // label is small too).
        if (encoding == ZplBitmapEncoding::Hex)
            QVERIFY2(recalled.field_bytes * 2 < whole.field_bytes,
                     qPrintable(QStringLiteral("%1 bytes against %2").arg(recalled.field_bytes).arg(whole.field_bytes)));
    }
}

// The expected texts are only the beginnings of the findings, and their number must match exactly.
// An empty list means that nothing blocks the order.
void TestProductionOrder::blocking_findings_name_line_and_column_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("with_grade");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("good") << ORDER << true << QStringList();
    // The comma is accepted as separator too. The finding is about the header, so it names the
    // columns found and no line.
    QTest::newRow("a field missing from the header")
        << QByteArray("REF,EAN\nA,789123456001\n") << true
        << QStringList{"Erro: O campo {{LOTE}} da etiqueta não é uma coluna do arquivo de dados (colunas: REF, EAN)."};
    QTest::newRow("bad check digit in line 7")
        << QByteArray("REF;LOTE;EAN\nA;1;789123456001\nA;1;789123456001\n\nA;1;789123456001\nA;1;789123456001\n"
                      "A;1;7891234560019\n")
        << true << QStringList{"Erro: Linha 7, coluna EAN: "};
    QTest::newRow("empty EAN") << QByteArray("REF;LOTE;EAN\nA;1;\n") << true
                               << QStringList{"Erro: Linha 2, coluna EAN: o código de barras ficou sem valor."};
    // A value taken from the file is not filled in a second time; braces left in it are reported
    // instead of being printed.
    QTest::newRow("a value that reads like a field")
        << QByteArray("REF;LOTE;EAN\nA;1;{{EAN}}\n") << true
        << QStringList{"Erro: Linha 2, coluna EAN: o valor \"{{EAN}}\" ainda tem um campo"};
    QTest::newRow("bad quantity") << QByteArray("REF;LOTE;EAN;QTD\nA;1;789123456001;dez\n") << true
                                  << QStringList{"Erro: Linha 2, coluna QTD: "};
    // The header is written Tamanho here and TAMANHO in the order above; both are taken as the
    // size column.
    QTest::newRow("size column without a grade block")
        << QByteArray("REF;LOTE;EAN;Tamanho\nA;1;789123456001;P\n") << false
        << QStringList{"Erro: O arquivo de dados tem a coluna Tamanho, que preenche o bloco de grade. "};
}

void TestProductionOrder::blocking_findings_name_line_and_column()
{
    QFETCH(QByteArray, csv);
    QFETCH(bool, with_grade);
    QFETCH(QStringList, expected);
    Document design = order_design();
    // Removes the grade block, so the size column has nothing to fill. The call to first() needs a
    // design that has such a block, as order_design does.
    if (!with_grade)
        design.items.erase(design.items.begin() + grade_run::grade_block_indexes(design).first());
    const OrderTable table = order_table_of(csv);
    const QStringList found = messages(blocking_findings(design, table, plan_order(design.config, table)));
    // QCOMPARE leaves the test when the sizes differ, so the loop can use one index for both
    // lists.
    QCOMPARE(found.size(), expected.size());
    for (qsizetype i = 0; i < found.size(); ++i)
        QVERIFY2(found[i].startsWith(expected[i]), qPrintable(found[i]));
}

void TestProductionOrder::check_lists_a_finding_once_with_the_rows_it_holds_for()
{
    // The lot number sits in a frame that holds a short one only.
    Document design = order_design();
    Record frame = kind_table::default_record(kind_table::row(Kind::Frame), QStringLiteral("Arial"));
    frame["x"] = 5.0;
    frame["y"] = 98.0;
    frame["w"] = 150.0;
    frame["h"] = 22.0;
    design.items.push_back(frame);
    const OrderTable table = order_table_of(
        "REF;LOTE;EAN\nA;1;789123456001\nB;2222222222222222222222222222222222222222;789123456002\nC;3;789123456003\n"
        "D;4444444444444444444444444444444444444444;789123456004\n");
    label_check::CheckSettings settings;
    // The result is an optional, so it has to be checked for a value before it is read below.
    const std::optional<std::vector<label_check::Finding>> findings =
        check_order(design, table, plan_order(design.config, table), settings);
    QVERIFY(findings);
    const QStringList found = messages(*findings);
    const QStringList frame_findings = found.filter(QStringLiteral("não cabe na moldura"));
    // Two rows have the same problem, but it is listed once with both line numbers.
    QCOMPARE(frame_findings.size(), 1);
    // Both columns are named because the text holds both fields, although only the lot is too
    // long.
    QVERIFY2(frame_findings.first().startsWith(QStringLiteral("Erro: Linhas 3, 5, colunas LOTE, REF: ")),
             qPrintable(frame_findings.first()));
    // A finding that quotes the text names it as the design writes it, once
    // for the rows it holds for.
    const QStringList outside = found.filter(QStringLiteral("sai da borda"));
    QCOMPARE(outside.size(), 1);
    QVERIFY2(outside.first().startsWith(QStringLiteral("Erro: Linhas 3, 5, colunas LOTE, REF: O texto \"LOTE {{LOTE}} REF "
                                                       "{{ref}}\"")),
             qPrintable(outside.first()));
    // The fields are filled for every row: the note about printing them as written stays out.
    QVERIFY(found.filter(QStringLiteral("Imprimir lote")).isEmpty());
    // Errors come first.
    QVERIFY(found.first().startsWith(QStringLiteral("Erro: ")));
}

// Supplies main with an application object, which Qt needs before fonts can be drawn into an
// image.
QTEST_MAIN(TestProductionOrder)
#include "test_production_order.moc"
