// The printer as a machine, seen from the window: "Ajustes da impressora…"
// stores the settings of the chosen printer and the window names them in the
// status bar and the preview; "Imprimir" asks a printer in trouble "Enviar
// assim mesmo?" (default "Não") and never calls a send a success when the
// printer is in trouble afterwards; the test label goes out with the
// settings of the dialog; the question can be turned off.
#include "support/fake_zpl_printer.h"
#include "support/modal_driver.h"
#include "support/window_fixture.h"
#include "support/zpl_decode.h"

#include "dialogs/print_preview_dialog.h"
#include "dialogs/printer_settings_dialog.h"
#include "dialogs/zpl_printer_dialog.h"
#include "editor/canvas_view.h"
#include "model/document.h"
#include "output/print_target.h"
#include "output/printer_settings.h"
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(FakeZplPrinter::Answer)

namespace {

using Step = std::function<void(QWidget *)>;
using Answer = FakeZplPrinter::Answer;
using Flags = FakeZplPrinter::Flags;

QSettings app_settings() { return QSettings(QStringLiteral("Morvane"), QStringLiteral("Norvix")); }

struct Box {
    QString title, text, default_button;
};

// The next message box, past any progress dialog: noted, then answered.
void answer_box(const std::shared_ptr<QList<Box>> &boxes, const QString &button, const Step &then = {})
{
    when_modal_appears_matching(
        [](QWidget *modal) { return qobject_cast<QMessageBox *>(modal) != nullptr; },
        [boxes, button, then](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            boxes->append({box->windowTitle(), box->text(), box->defaultButton() ? box->defaultButton()->text() : QString()});
            if (then)
                then(modal);
            if (!click_button(box, button))
                box->close();
        });
}

Answer head_up()
{
    Flags f;
    f.head_up = true;
    return {FakeZplPrinter::host_status(f)};
}

Answer ribbon_out()
{
    Flags f;
    f.ribbon_out = true;
    return {FakeZplPrinter::host_status(f)};
}

QByteArrayList setting_lines(const QByteArray &program)
{
    QByteArrayList lines;
    const QByteArrayList all = program.split('\n');
    for (int i = 1; i < all.size() && !all[i].startsWith("^PW"); ++i)
        lines << all[i];
    return lines;
}

} // namespace

class TestPrinterWindow : public QObject, private WindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<FakeZplPrinter> printer;

    PrintTarget target() const { return PrintTarget::network({QStringLiteral("127.0.0.1"), printer->port()}); }
    QString where() const { return QStringLiteral("127.0.0.1:%1").arg(printer->port()); }

    // 3 columns of 30 × 20 mm with a frame, ZPL 203 dpi, to the fake printer.
    void prepare(const QList<Answer> &answers)
    {
        printer = std::make_unique<FakeZplPrinter>(answers);
        Document document;
        document.config.width_mm = 30;
        document.config.height_mm = 20;
        document.config.columns = 3;
        document.config.column_spacing_mm = 2;
        document.items.push_back(Record::parse(
            R"({"type": "frame", "x": 10.0, "y": 10.0, "w": 60.0, "h": 40.0, "line_width_h": 4.0, "line_width_v": 4.0})"));
        window->canvas->load_document(document);
        window->_set_default_print_mode(print_mode_from_text(QStringLiteral("zpl_203")));
        QSettings settings = app_settings();
        store_print_target(settings, target());
        window->printing()->_update_print_target_status();
    }

    QString target_status() const { return window->statusBar()->findChild<QLabel *>(QStringLiteral("zplTargetStatus"))->text(); }

private slots:
    void initTestCase() { prepare_test_case(); }

    void init()
    {
        QVERIFY(set_up());
        QSettings settings = app_settings();
        settings.setValue(QStringLiteral("print/ask_on_check_errors"), false);
        settings.sync();
        open_window();
    }

    void cleanup()
    {
        tear_down();
        printer.reset();
    }

    void a_printer_in_trouble_is_asked_about_data()
    {
        QTest::addColumn<QList<Answer>>("answers"); // before, after
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("status");

        QTest::newRow("head open, Não") << QList<Answer>{head_up()} << "Não"
                                        << "A cabeça de impressão está aberta.\n\nEnviar assim mesmo?" << false
                                        << "Nada foi enviado: A cabeça de impressão está aberta.";
        QTest::newRow("silent, Não") << QList<Answer>{Answer{QByteArray(), 0, true}} << "Não"
                                     << "A impressora não respondeu ao pedido de estado: confira etiquetas, ribbon e "
                                        "cabeça.\n\nEnviar assim mesmo?"
                                     << false
                                     << "Nada foi enviado: A impressora não respondeu ao pedido de estado: confira "
                                        "etiquetas, ribbon e cabeça.";
        QTest::newRow("head open, Sim: sent, and still not printed")
            << QList<Answer>{head_up()} << "Sim"
            << "A cabeça de impressão está aberta.\n\nEnviar assim mesmo?" << true
            << "ZPL entregue a %1, mas a impressora não está pronta: A cabeça de impressão está aberta.";
    }

    void a_printer_in_trouble_is_asked_about()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(bool, sent);
        QFETCH(QString, status);
        prepare(answers);
        const auto boxes = std::make_shared<QList<Box>>();
        answer_modals({enter_quantity(3)});
        answer_box(boxes, answer, [boxes, sent](QWidget *) {
            if (sent)
                answer_box(boxes, QStringLiteral("OK"));
        });
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();

        QVERIFY(!boxes->isEmpty());
        QCOMPARE(boxes->first().title, QStringLiteral("Impressora não está pronta"));
        QCOMPARE(boxes->first().text, question);
        QCOMPARE(boxes->first().default_button, QStringLiteral("Não"));
        QCOMPARE(window->statusBar()->currentMessage(), status.contains(QLatin1String("%1")) ? status.arg(where()) : status);
        if (sent) {
            QCOMPARE(printer->wait_for_jobs(1).size(), 1);
            QCOMPARE(boxes->size(), 2);
            QCOMPARE(boxes->last().title, QStringLiteral("Impressora não está pronta"));
            QVERIFY2(boxes->last().text.startsWith(QStringLiteral("O programa foi entregue, mas a impressora, consultada "
                                                                  "depois do envio, não está pronta:\nA cabeça de impressão "
                                                                  "está aberta.")),
                     qPrintable(boxes->last().text));
        } else {
            QTest::qWait(200);
            QVERIFY(printer->jobs().isEmpty());
            QCOMPARE(boxes->size(), 1);
        }
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Ready before, ribbon out after: no question, and no success either.
    void trouble_during_the_job_is_no_success()
    {
        prepare({FakeZplPrinter::ready(), ribbon_out()});
        const auto boxes = std::make_shared<QList<Box>>();
        answer_modals({enter_quantity(1)});
        answer_box(boxes, QStringLiteral("OK"));
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();
        QCOMPARE(printer->wait_for_jobs(1).size(), 1);
        QCOMPARE(printer->status_requests(), 2);
        QCOMPARE(boxes->size(), 1);
        QVERIFY2(boxes->first().text.contains(QStringLiteral("O ribbon acabou.")), qPrintable(boxes->first().text));
        QCOMPARE(window->statusBar()->currentMessage(),
                 QStringLiteral("ZPL entregue a %1, mas a impressora não está pronta: O ribbon acabou.").arg(where()));
    }

    // The settings chosen in the dialog go with every program, and the
    // window names them.
    void settings_dialog_sets_the_program()
    {
        prepare({FakeZplPrinter::ready()});
        QString notes, title;
        answer_modals({[&](QWidget *modal) {
            auto *dialog = qobject_cast<PrinterSettingsDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            title = dialog->windowTitle();
            dialog->darkness_check->setChecked(true);
            dialog->darkness_spin->setValue(20);
            dialog->after_combo->setCurrentIndex(dialog->after_combo->findText(QStringLiteral("Cortar cada etiqueta")));
            notes = dialog->notes_label->text();
            click_button(dialog, QStringLiteral("OK"));
        }});
        menu_action(window->menuBar(), QStringLiteral("Ajustes da impressora…"))->trigger();
        QCOMPARE(title, QStringLiteral("Ajustes da impressora"));
        QVERIFY2(notes.contains(QStringLiteral("cada linha de etiquetas é um só corte")), qPrintable(notes));
        PrinterSettings expected;
        expected.darkness = 20;
        expected.after_printing = AfterPrinting::CutEach;
        QSettings settings = app_settings();
        QCOMPARE(load_printer_settings(settings, target()), expected);
        QCOMPARE(target_status(), QStringLiteral("Impressora ZPL: %1 | Escurecimento 20 · Cortar cada etiqueta").arg(where()));

        answer_modals({enter_quantity(4)});
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();
        const QList<QByteArray> jobs = printer->wait_for_jobs(1);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(setting_lines(jobs.first()), (QByteArrayList{"~SD20", "^MMC"}));
        QVERIFY2(window->statusBar()->currentMessage().endsWith(QStringLiteral("Total impresso: 6 | Escurecimento 20 · Cortar "
                                                                               "cada etiqueta")),
                 qPrintable(window->statusBar()->currentMessage()));

        window->printing()->open_print_preview();
        auto *preview = window->findChild<PrintPreviewDialog *>();
        QVERIFY(preview);
        QVERIFY2(preview->caption_label->text().contains(
                     QStringLiteral("Ajustes da impressora: Escurecimento 20 · Cortar cada etiqueta.")),
                 qPrintable(preview->caption_label->text()));
        preview->close();
    }

    // "Imprimir etiqueta de teste" sends the settings as they stand in the
    // dialog, which stays open; cancelling it stores nothing.
    void test_label_from_the_dialog()
    {
        prepare({FakeZplPrinter::ready()});
        bool still_open = false;
        answer_modals({[&](QWidget *modal) {
            auto *dialog = qobject_cast<PrinterSettingsDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            dialog->top_check->setChecked(true);
            dialog->top_spin->setValue(1.0);
            dialog->media_combo->setCurrentIndex(dialog->media_combo->findText(QStringLiteral("Contínuo")));
            click_button(dialog, QStringLiteral("Imprimir etiqueta de teste"));
            still_open = dialog->isVisible();
            click_button(dialog, QStringLiteral("Cancelar"));
        }});
        menu_action(window->menuBar(), QStringLiteral("Ajustes da impressora…"))->trigger();
        QVERIFY(still_open);
        const QList<QByteArray> jobs = printer->wait_for_jobs(1);
        QCOMPARE(jobs.size(), 1);
        ZplProgram program;
        QString problem;
        QVERIFY2(decode_zpl(jobs.first(), &program, &problem), qPrintable(problem));
        QCOMPARE(program.copies, 1);
        QCOMPARE(program.media, 'N');
        QCOMPARE(program.label_top, std::optional<int>(8));
        QCOMPARE(program.label_length, program.height + 24);
        QCOMPARE(qGray(program.bitmap.pixel(0, program.height / 2)), 0); // the frame of the first column
        QSettings settings = app_settings();
        QCOMPARE(load_printer_settings(settings, target()), PrinterSettings{});
        QCOMPARE(window->statusBar()->currentMessage(),
                 QStringLiteral("Etiqueta de teste (ZPL 203 dpi) enviada para %1 | Contínuo, espaço de 3 mm · Topo +1 mm")
                     .arg(where()));
    }

    // The button in "Impressora ZPL…" sets the printer typed there.
    void printer_dialog_opens_the_settings_of_its_choice()
    {
        prepare({FakeZplPrinter::ready()});
        const PrintTarget other = PrintTarget::network({QStringLiteral("192.0.2.77"), 9101});
        QString heading;
        answer_modals({[&](QWidget *modal) {
            auto *dialog = qobject_cast<ZplPrinterDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            dialog->network_choice->setChecked(true);
            dialog->address_edit->setText(QStringLiteral("192.0.2.77:9101"));
            when_modal_appears([&heading](QWidget *inner) {
                auto *settings = qobject_cast<PrinterSettingsDialog *>(inner);
                if (!settings) {
                    inner->close();
                    return;
                }
                heading = settings->findChild<QLabel *>()->text();
                settings->upside_down_check->setChecked(true);
                click_button(settings, QStringLiteral("OK"));
            });
            click_button(dialog, QStringLiteral("Ajustes da impressora…"));
            click_button(dialog, QStringLiteral("Cancelar"));
        }});
        window->printing()->_open_zpl_printer_dialog();
        QVERIFY2(heading.contains(QStringLiteral("192.0.2.77:9101")), qPrintable(heading));
        QSettings settings = app_settings();
        QVERIFY(load_printer_settings(settings, other).upside_down);
        QCOMPARE(load_printer_settings(settings, target()), PrinterSettings{});
    }

    // A printer that never answers ~HS, with the question turned off.
    void question_turned_off()
    {
        prepare({Answer{QByteArray(), 0, true}});
        PrinterSettings quiet;
        quiet.check_status = false;
        QSettings settings = app_settings();
        store_printer_settings(settings, target(), quiet);
        answer_modals({enter_quantity(1)});
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();
        QCOMPARE(printer->wait_for_jobs(1).size(), 1);
        QCOMPARE(printer->status_requests(), 0);
        QVERIFY2(window->statusBar()->currentMessage().startsWith(QStringLiteral("ZPL 203 dpi enviado para %1").arg(where())),
                 qPrintable(window->statusBar()->currentMessage()));
    }
};

QTEST_MAIN(TestPrinterWindow)
#include "test_printer_window.moc"
