// "Imprimir lote": the rows of an order file with their quantities and what
// they print, the totals of the ticked rows, rows that cannot print, the
// keyboard, and the preview of the selected row's label as it prints.
#include "dialogs/order_print_dialog.h"
#include "dialogs/order_rows_model.h"
#include "model/kind_table.h"
#include "output/order_table.h"
#include "output/production_order.h"
#include "support/order_tables.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace production_order;

namespace {

Document lot_design()
{
    Document design;
    design.config.width_mm = 30;
    design.config.height_mm = 20;
    design.config.columns = 2;
    design.config.column_spacing_mm = 2;
    Record text = kind_table::default_record(kind_table::row(Kind::Text), QStringLiteral("Arial"));
    text["x"] = 10.0;
    text["y"] = 10.0;
    text["text"] = "LOTE {{LOTE}}";
    design.items.push_back(text);
    return design;
}

// Line 2 prints 3 labels, line 3 none, line 4 cannot be read, line 6 (after
// a blank line) prints 1: the empty quantity counts as 1.
const QByteArray ORDER = "REF;LOTE;QTD\n"
                         "A1;L001;3\n"
                         "A2;L002;0\n"
                         "A3;L003;três\n"
                         "\n"
                         "A4;L004;\n";

QStringList row_texts(const OrderRowsModel &model, int row)
{
    QStringList texts;
    for (int column = OrderRowsModel::LINE_COLUMN; column < model.columnCount(); ++column)
        texts << model.data(model.index(row, column)).toString();
    return texts;
}

QString summary(long long rows, long long requested, long long printed, long long total)
{
    return QStringLiteral("Linhas de dados: %1 | Total solicitado: %2 | Linhas impressas: %3 | Total impresso: %4")
        .arg(rows)
        .arg(requested)
        .arg(printed)
        .arg(total);
}

} // namespace

class TestOrderPrintDialog : public QObject {
    Q_OBJECT

private slots:
    // Every row listed, the printable ones ticked, the totals of plan_summary.
    void rows_quantities_and_totals()
    {
        const OrderTable table = order_table_of(ORDER);
        OrderPrintDialog dialog(nullptr, lot_design(), table, QStringLiteral("/tmp/pedido.csv"), 203, true, false,
                                QStringLiteral("ZPL 203 dpi"));
        const OrderRowsModel &model = *dialog.rows_model();
        QCOMPARE(model.rowCount(), 4);
        QStringList headers;
        for (int column = 0; column < model.columnCount(); ++column)
            headers << model.headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"", "Linha", "QTD", "Linhas", "Etiquetas", "REF", "LOTE"}));
        // Two columns: 3 labels take 2 rows (4 labels), 1 takes 1 row (2 labels).
        QCOMPARE(row_texts(model, 0), (QStringList{"2", "3", "2", "4", "A1", "L001"}));
        QCOMPARE(row_texts(model, 1), (QStringList{"3", "0", "", "", "A2", "L002"}));
        QCOMPARE(row_texts(model, 3), (QStringList{"6", "1", "1", "2", "A4", "L004"}));
        QString problem;
        QVERIFY(!row_quantity(table, table.rows[2], &problem));
        QCOMPARE(model.data(model.index(2, OrderRowsModel::QUANTITY_COLUMN)).toString(), problem);
        QVERIFY(!problem.isEmpty());
        QCOMPARE(model.data(model.index(2, OrderRowsModel::PRINTED_ROWS_COLUMN)).toString(), QString());
        dialog.rows_view->selectRow(2);
        QCOMPARE(dialog.preview_problem->text(), problem);

        QList<bool> ticked;
        for (int row = 0; row < model.rowCount(); ++row)
            ticked << (model.data(model.index(row, OrderRowsModel::TICK_COLUMN), Qt::CheckStateRole).toInt() == Qt::Checked);
        QCOMPARE(ticked, (QList<bool>{true, false, false, true}));
        QCOMPARE(dialog.total_label->text(), summary(2, 4, 3, 6));
        QCOMPARE(dialog.total_label->text(), plan_summary(plan_order(lot_design().config, table)));
        QVERIFY(dialog.print_btn->isEnabled());
        QVERIFY(dialog.full_formats_check->isEnabled());
        QCOMPARE(dialog.output_label->text(), QStringLiteral("ZPL 203 dpi"));
    }

    // Unticking by mouse, by space and all at once follows in the totals
    // and the plan; with nothing ticked nothing can print.
    void unticking_updates_the_totals()
    {
        const OrderTable table = order_table_of(ORDER);
        OrderPrintDialog dialog(nullptr, lot_design(), table, QStringLiteral("pedido.csv"), 203, true, false, QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        OrderRowsModel &model = *dialog.rows_model();

        QVERIFY(model.setData(model.index(0, OrderRowsModel::TICK_COLUMN), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(dialog.total_label->text(), summary(1, 1, 1, 2));
        QCOMPARE(dialog.plan().entries.size(), std::size_t(1));
        QCOMPARE(dialog.plan().entries[0].line, 6);

        // Space toggles the current row's tick whichever cell is current.
        dialog.rows_view->setCurrentIndex(model.index(0, 2));
        QTest::keyClick(dialog.rows_view, Qt::Key_Space);
        QCOMPARE(dialog.total_label->text(), summary(2, 4, 3, 6));
        dialog.rows_view->setCurrentIndex(model.index(3, 1));
        QTest::keyClick(dialog.rows_view, Qt::Key_Space);
        QCOMPARE(dialog.total_label->text(), summary(1, 3, 2, 4));

        dialog.untick_all_btn->click();
        QCOMPARE(dialog.total_label->text(), QStringLiteral("Nenhuma linha marcada para imprimir"));
        QVERIFY(!dialog.print_btn->isEnabled());
        QVERIFY(dialog.plan().entries.empty());
        dialog.tick_all_btn->click();
        QCOMPARE(dialog.total_label->text(), summary(2, 4, 3, 6));

        // Enter prints.
        dialog.rows_view->setFocus();
        QTest::keyClick(dialog.rows_view, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // A row with quantity 0 or an unreadable quantity can be ticked neither
    // by mouse, nor by space, nor by "Marcar todas".
    void rows_without_labels_cannot_be_ticked_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("QTD 0") << 1;
        QTest::newRow("QTD unreadable") << 2;
    }

    void rows_without_labels_cannot_be_ticked()
    {
        QFETCH(int, row);
        const OrderTable table = order_table_of(ORDER);
        OrderPrintDialog dialog(nullptr, lot_design(), table, QStringLiteral("pedido.csv"), 203, true, false, QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        OrderRowsModel &model = *dialog.rows_model();
        const QModelIndex tick = model.index(row, OrderRowsModel::TICK_COLUMN);
        QVERIFY(!(model.flags(tick) & Qt::ItemIsUserCheckable));
        QVERIFY(!(model.flags(tick) & Qt::ItemIsEnabled));
        QVERIFY(!model.setData(tick, Qt::Checked, Qt::CheckStateRole));
        dialog.rows_view->setCurrentIndex(model.index(row, 2));
        QTest::keyClick(dialog.rows_view, Qt::Key_Space);
        dialog.tick_all_btn->click();
        QVERIFY(!model.is_ticked(row));
        QCOMPARE(model.data(tick, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(dialog.total_label->text(), summary(2, 4, 3, 6));
    }

    // The preview is the selected row's label as OrderLabels renders it at
    // the dialog's resolution, and follows the selection.
    void preview_follows_the_selection_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("203 dpi") << 203;
        QTest::newRow("305 dpi") << 305;
    }

    void preview_follows_the_selection()
    {
        QFETCH(int, dpi);
        const OrderTable table = order_table_of(ORDER);
        const Document design = lot_design();
        OrderPrintDialog dialog(nullptr, design, table, QStringLiteral("pedido.csv"), dpi, true, false, QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const OrderLabels labels(design, table, dpi);
        QCOMPARE(dialog.preview_row(), 0);
        QCOMPARE(dialog.preview_image(), labels.label(table.rows[0]));
        QVERIFY(!dialog.preview_label->pixmap().isNull());
        QVERIFY(dialog.preview_caption->text().contains(QStringLiteral("Linha 2")));
        QCOMPARE(dialog.preview_problem->text(), QString());

        dialog.rows_view->selectRow(3);
        QCOMPARE(dialog.preview_row(), 3);
        QCOMPARE(dialog.preview_image(), labels.label(table.rows[3]));
        QVERIFY(dialog.preview_image() != labels.label(table.rows[0]));
        QVERIFY(dialog.preview_caption->text().contains(QStringLiteral("Linha 6")));
        // A row that does not print still shows what it holds.
        dialog.rows_view->selectRow(1);
        QCOMPARE(dialog.preview_image(), labels.label(table.rows[1]));
        QCOMPARE(dialog.preview_problem->text(), QStringLiteral("Quantidade 0: esta linha não imprime."));
    }

    // Driver printing: the formats option does not apply.
    void driver_disables_the_formats_option()
    {
        const OrderTable table = order_table_of(ORDER);
        OrderPrintDialog dialog(nullptr, lot_design(), table, QStringLiteral("pedido.csv"), 203, false, true, QString());
        QVERIFY(!dialog.full_formats_check->isEnabled());
    }

    // Ten thousand rows list in one view of one model.
    void ten_thousand_rows()
    {
        QByteArray csv = "REF;LOTE;QTD\n";
        for (int i = 0; i < 10000; ++i)
            csv += "R" + QByteArray::number(i) + ";L" + QByteArray::number(i) + ";" + QByteArray::number(i % 3) + "\n";
        const OrderTable table = order_table_of(csv);
        OrderPrintDialog dialog(nullptr, lot_design(), table, QStringLiteral("pedido.csv"), 203, true, false, QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.rows_model()->rowCount(), 10000);
        // Quantities 1 and 2 each take one row of two labels.
        QCOMPARE(dialog.total_label->text(), summary(6666, 9999, 6666, 13332));
        dialog.rows_model()->set_ticked(9998, false);
        QCOMPARE(dialog.total_label->text(), summary(6665, 9997, 6665, 13330));
        QVERIFY(dialog.rows_view->findChildren<QCheckBox *>().isEmpty());
    }
};

QTEST_MAIN(TestOrderPrintDialog)
#include "test_order_print_dialog.moc"
