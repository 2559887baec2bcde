// "Imprimir lote…" in the window: a data file chosen in the file dialog, its
// rows in the order dialog, one ZPL program to a network printer on the
// loopback interface; a file that cannot be read, an order with blocking
// findings and one whose check finds errors print nothing; driver pages;
// the canvas, its undo history and its unsaved-changes state stay as they were.
#include "support/modal_driver.h"
#include "support/order_tables.h"
#include "support/tcp_receiver.h"
#include "support/window_fixture.h"

#include "base/app_settings.h"
#include "dialogs/label_check_dialog.h"
#include "dialogs/order_print_dialog.h"
#include "dialogs/order_rows_model.h"
#include "editor/canvas_view.h"
#include "editor/document_editor.h"
#include "model/kind_table.h"
#include "model/project_io.h"
#include "output/grade_run.h"
#include "output/order_table.h"
#include "output/print_target.h"
#include "output/printer_settings.h"
#include "output/production_order.h"
#include "shell/main_window.h"
#include "shell/print_controller.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

using namespace production_order;

namespace {

using Step = std::function<void(QWidget *)>;

Record text_record(const char *text, double y)
{
    Record record = kind_table::default_record(kind_table::row(Kind::Text), QStringLiteral("Arial"));
    record["x"] = 10.0;
    record["y"] = y;
    record["text"] = text;
    return record;
}

Document lot_design(const char *text = "LOTE {{LOTE}}")
{
    Document design;
    design.config.width_mm = 30;
    design.config.height_mm = 20;
    design.config.columns = 2;
    design.config.column_spacing_mm = 2;
    design.items.push_back(text_record(text, 10));
    design.items.push_back(text_record("REF {{REF}}", 40));
    return design;
}

const QByteArray ORDER = "REF;LOTE;QTD\n"
                         "A1;L001;3\n"
                         "A2;L002;0\n"
                         "A3;L003;2\n"
                         "A4;L004;1\n";

// Picks `path` in the file dialog; notes where it started and its filters.
Step choose_file(const QString &path, QString *started = nullptr, QStringList *filters = nullptr)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        auto *name = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!dialog || !name) {
            modal->close();
            return;
        }
        if (started)
            *started = dialog->selectedFiles().value(0);
        if (filters)
            *filters = dialog->nameFilters();
        name->setText(path);
        static_cast<QDialog *>(dialog)->accept();
        if (dialog->isVisible())
            dialog->reject();
    };
}

struct DialogSeen {
    bool shown = false;
    QString totals;
    bool full_formats_enabled = false;
    QString output;
};

// Unticks the rows at `untick` in the order dialog, sets the formats option and prints (or cancels).
Step answer_order_dialog(QList<int> untick, bool full_formats, DialogSeen *seen, bool cancel = false)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<OrderPrintDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        seen->shown = true;
        seen->full_formats_enabled = dialog->full_formats_check->isEnabled();
        seen->output = dialog->output_label->text();
        for (int row : untick)
            dialog->rows_model()->set_ticked(row, false);
        dialog->full_formats_check->setChecked(full_formats);
        seen->totals = dialog->total_label->text();
        (cancel ? dialog->cancel_btn : dialog->print_btn)->click();
    };
}

// A message box: notes its title and text and closes it.
Step note_box(QString *title, QString *text)
{
    return [=](QWidget *modal) {
        *title = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            *text = box->text();
        else
            *text = QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    };
}

} // namespace

class TestOrderPrintWindow : public QObject, private WindowFixture {
    Q_OBJECT

private:
    void open_design(const Document &design)
    {
        const QString file = dir->filePath(QStringLiteral("lote.nvx"));
        ProjectIO::save(file, design);
        QVERIFY(window->open_project_path(file));
    }

    QString write_file(const QString &name, const QByteArray &bytes)
    {
        const QString file = dir->filePath(name);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
        return file;
    }

    std::unique_ptr<TcpReceiver> _receiver;

private slots:
    void initTestCase() { prepare_test_case(); }

    void init()
    {
        QVERIFY(set_up());
        _receiver = std::make_unique<TcpReceiver>(TcpReceiver::Mode::ReadAll);
        QVERIFY(_receiver->is_listening());
        {
            QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
            // The designs here are no whole care labels; the check has a test of its own.
            app_settings::set_ask_on_check_errors(settings, false);
            store_print_target(settings, PrintTarget::network({QStringLiteral("127.0.0.1"), _receiver->port()}));
        }
        open_window();
    }

    void cleanup()
    {
        tear_down();
        _receiver.reset();
    }

    void menu_entry_follows_imprimir_grade()
    {
        const QStringList texts = menu_texts(window->menuBar(), QStringLiteral("&Arquivo"));
        QVERIFY(!texts.isEmpty());
        const qsizetype grade = texts.indexOf(QStringLiteral("Imprimir grade…"));
        QVERIFY(grade >= 0);
        QCOMPARE(texts.value(grade + 1), QStringLiteral("Imprimir lote…"));
    }

    void order_over_zpl_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<bool>("full_formats");
        QTest::newRow("saved design, stored graphic") << false << false;
        QTest::newRow("unsaved changes, whole label per format") << true << true;
    }

    // The ticked rows reach the printer over one connection as the program
    // build_order_zpl makes for them; the status bar gives the totals; the
    // canvas, the undo history and the unsaved-changes state are as they
    // were; the file and the formats option are offered again.
    void order_over_zpl()
    {
        QFETCH(bool, dirty);
        QFETCH(bool, full_formats);
        open_design(lot_design());
        window->_set_default_print_mode(PrintMode::Zpl203);
        if (dirty)
            make_unsaved(*window);
        const DesignState state = design_state(*window);
        const Document &before = state.document;
        QCOMPARE(state.title.endsWith(QStringLiteral(" *")), dirty);
        const QString csv = write_file(QStringLiteral("pedido.csv"), ORDER);
        QVERIFY(!csv.isEmpty());

        QString started;
        QStringList filters;
        DialogSeen seen;
        QString box_title, box_text;
        // Any error box after the dialogs is noted and closed.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                box_title = box->windowTitle();
                box_text = box->text();
                box->close();
            }
        });
        watch.start(50);
        // Line 5 (A4) is unticked.
        answer_modals({choose_file(csv, &started, &filters), answer_order_dialog({3}, full_formats, &seen)});
        menu_action(window->menuBar(), QStringLiteral("Imprimir lote…"))->trigger();
        watch.stop();
        QVERIFY(seen.shown);
        QVERIFY2(box_text.isEmpty(), qPrintable(box_title + ": " + box_text));
        QVERIFY(filters.contains(QStringLiteral("Tabelas CSV (*.csv *.txt)")));
        QVERIFY(seen.full_formats_enabled);
        QCOMPARE(seen.output,
                 QStringLiteral("ZPL 203 dpi: um único programa para a impressora ZPL (127.0.0.1:%1).").arg(_receiver->port()));
        QCOMPARE(seen.totals, QStringLiteral("Linhas de dados: 2 | Total solicitado: 5 | Linhas impressas: 3 | "
                                             "Total impresso: 6"));

        const OrderTable table = order_table_of(ORDER);
        const OrderPlan plan = plan_order(before.config, table, {2, 4});
        OrderJob job;
        job.dpi = 203;
        {
            QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
            job.format = zpl_format(load_printer_settings(settings, load_print_target(settings)), 203);
        }
        job.full_formats = full_formats;
        const QByteArray expected = build_order_zpl(before, table, plan, job);
        QCOMPARE(_receiver->wait_for_bytes(), expected);
        QCOMPARE(_receiver->connections(), 1);
        QCOMPARE(expected.contains(STORED_GRAPHIC), !full_formats);
        QCOMPARE(window->statusBar()->currentMessage(),
                 QStringLiteral("Lote ZPL 203 dpi enviado para 127.0.0.1:%1 | Linhas de dados: 2 | Total solicitado: 5 | "
                                "Linhas impressas: 3 | Total impresso: 6")
                     .arg(_receiver->port()));

        QVERIFY(design_state(*window) == state);

        // Offered again: the same file, the same option.
        QString again;
        bool offered_full = !full_formats;
        answer_modals({choose_file(csv, &again), [&](QWidget *modal) {
                           if (auto *dialog = qobject_cast<OrderPrintDialog *>(modal))
                               offered_full = dialog->full_formats_check->isChecked();
                           modal->close();
                       }});
        window->print_production_order();
        QCOMPARE(again, csv);
        QCOMPARE(offered_full, full_formats);
        QCOMPARE(_receiver->connections(), 1);
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        QCOMPARE(app_settings::production_order_last_file(settings, grade_run::project_key(*window->current_path())), csv);
    }

    void refused_before_printing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("design_text");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("message");
        QTest::newRow("unreadable file") << QByteArray("REF;LOTE\nA1;\"L001\n") << QString("LOTE {{LOTE}}") << false << QString();
        QTest::newRow("field that is no column")
            << ORDER << QString("LOTE {{LOTE}} COR {{COR}}") << true
            << QString("O campo {{COR}} da etiqueta não é uma coluna do arquivo de dados (colunas: REF, LOTE, QTD).");
        QTest::newRow("quantity that cannot be read") << QByteArray("REF;LOTE;QTD\nA1;L001;2\nA2;L002;dois\n")
                                                      << QString("LOTE {{LOTE}}") << true << QString("Linha 3, coluna QTD: ");
    }

    // A file the reader refuses shows its message and nothing else; an
    // order with blocking findings is refused with them listed; either way
    // nothing reaches the printer and the file is remembered only once read.
    void refused_before_printing()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, design_text);
        QFETCH(bool, dialog);
        QFETCH(QString, message);
        open_design(lot_design(design_text.toUtf8().constData()));
        window->_set_default_print_mode(PrintMode::Zpl203);
        const QString csv = write_file(QStringLiteral("pedido.csv"), file);
        QVERIFY(!csv.isEmpty());
        QString expected = message;
        if (!dialog) {
            QVERIFY(!read_order_table(csv, &expected));
            QVERIFY(!expected.isEmpty());
        }
        DialogSeen seen;
        QString title, text;
        QList<Step> steps{choose_file(csv)};
        if (dialog)
            steps << answer_order_dialog({}, false, &seen);
        steps << note_box(&title, &text);
        answer_modals(steps);
        window->print_production_order();
        QCOMPARE(seen.shown, dialog);
        QCOMPARE(title, QStringLiteral("Imprimir lote"));
        if (dialog)
            QVERIFY2(text.startsWith(QStringLiteral("O lote não pode ser impresso:\n\n• ") + message), qPrintable(text));
        else
            QCOMPARE(text, expected);
        QTest::qWait(200);
        QCOMPARE(_receiver->connections(), 0);
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        QCOMPARE(app_settings::production_order_last_file(settings, grade_run::project_key(*window->current_path())),
                 dialog ? csv : QString());
    }

    void check_errors_are_asked_about_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("sent");
        QTest::newRow("print anyway") << "Sim" << true;
        QTest::newRow("do not print") << "Não" << false;
    }

    // With the question on, a row whose lot leaves the label is an error of
    // the order's check: asked about, and shown in the findings window when
    // the operator does not print.
    void check_errors_are_asked_about()
    {
        QFETCH(QString, answer);
        QFETCH(bool, sent);
        {
            QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
            app_settings::set_ask_on_check_errors(settings, true);
        }
        open_design(lot_design());
        window->_set_default_print_mode(PrintMode::Zpl203);
        const QString csv =
            write_file(QStringLiteral("pedido.csv"), "REF;LOTE;QTD\nA1;L001;1\nA2;" + QByteArray(60, 'W') + ";1\n");
        QVERIFY(!csv.isEmpty());
        DialogSeen seen;
        QString question;
        answer_modals({choose_file(csv), answer_order_dialog({}, false, &seen), [&](QWidget *modal) {
                           for (QLabel *label : modal->findChildren<QLabel *>())
                               question += label->text() + QLatin1Char('\n');
                           if (!click_button(modal, answer))
                               modal->close();
                       }});
        window->print_production_order();
        QVERIFY(seen.shown);
        QVERIFY2(question.contains(QStringLiteral("Imprimir assim mesmo?")) && question.contains(QStringLiteral("Linha 3")),
                 qPrintable(question));
        if (sent)
            QVERIFY(!_receiver->wait_for_bytes().isEmpty());
        else
            QTest::qWait(200);
        QCOMPARE(_receiver->connections(), sent ? 1 : 0);
        LabelCheckDialog *findings = window->findChild<LabelCheckDialog *>();
        QCOMPARE(findings && findings->isVisible(), !sent);
        if (!sent) {
            QVERIFY2(findings->summary_label->text().endsWith(QStringLiteral("(lote pedido.csv, ZPL 203 dpi)")),
                     qPrintable(findings->summary_label->text()));
            QStringList shown;
            for (const label_check::Finding &finding : findings->findings())
                shown << finding.message;
            QVERIFY2(!shown.filter(QRegularExpression(QStringLiteral("^Linha 3\\b"))).isEmpty(), qPrintable(shown.join('|')));
        }
    }

    // Driver printing: one job, a page per printed row, in the order's order.
    void driver_pages_follow_the_order()
    {
        open_design(lot_design());
        const Document design = window->canvas->to_document();
        const OrderTable table = order_table_of(ORDER);
        const OrderPlan plan = plan_order(design.config, table);
        const QString path = dir->filePath(QStringLiteral("lote.pdf"));
        std::unique_ptr<QPrinter> printer(window->_create_print_printer());
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        QVERIFY(window->printing()->_print_order_pages(printer.get(), design, table, plan));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString pdf = QString::fromLatin1(file.readAll());
        // 3 labels on two columns take 2 rows, 2 take 1, 1 takes 1.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b(?!s)"));
        QCOMPARE(pdf.count(page), 4);
        QVERIFY(window->canvas->to_document() == design);
    }
};

QTEST_MAIN(TestOrderPrintWindow)
#include "test_order_print_window.moc"
