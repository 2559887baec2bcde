// The window's ZPL targets, driven as an operator drives them: "Impressora
// ZPL…" lists the CUPS queues of a scheduler started by the test and offers a
// network address with "Testar conexão"; the choice and "Compactar ZPL (Z64)"
// are remembered and shown in the status bar; "Imprimir" sends to the CUPS
// queue and to a receiver on the loopback interface what norvix-zpl would
// write, shows a progress dialog with "Cancelar" while it runs, and reports a
// printer that is off or a stopped queue in the error box. A send cancelled
// halfway says so and offers to clear the printer with ~JA.
#include "support/cups_server.h"
#include "support/modal_driver.h"
#include "support/tcp_receiver.h"
#include "support/window_fixture.h"
#include "support/zpl_decode.h"

#include "dialogs/zpl_printer_dialog.h"
#include "editor/canvas_view.h"
#include "editor/label_rasterizer.h"
#include "model/document.h"
#include "output/print_target.h"
#include "output/zpl_encoding.h"
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using Step = std::function<void(QWidget *)>;

QSettings app_settings() { return QSettings(QStringLiteral("Morvane"), QStringLiteral("Norvix")); }

struct Box {
    QString title, text;
    int icon = -1;
};

// Waits past the progress dialog for the message box, notes it and closes it.
Step note_box_after_progress(Box *box)
{
    return [box](QWidget *) {
        when_modal_appears_matching([](QWidget *modal) { return qobject_cast<QMessageBox *>(modal) != nullptr; },
                                    [box](QWidget *modal) {
                                        auto *message = qobject_cast<QMessageBox *>(modal);
                                        box->title = message->windowTitle();
                                        box->text = message->text();
                                        box->icon = message->icon();
                                        message->button(QMessageBox::Ok)->click();
                                    });
    };
}

quint16 closed_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestZplTargetsWindow : public QObject, private WindowFixture {
    Q_OBJECT

private:
    CupsTestServer server;
    std::unique_ptr<ScopedEnvironment> environment;

    // 3 columns of 30 × 20 mm with a black block, in the given ZPL mode.
    void prepare_label(const QString &mode)
    {
        Document document;
        document.config.width_mm = 30;
        document.config.height_mm = 20;
        document.config.columns = 3;
        document.config.column_spacing_mm = 2;
        document.items.push_back(Record::parse(
            R"({"type": "frame", "x": 10.0, "y": 10.0, "w": 60.0, "h": 40.0, "line_width_h": 4.0, "line_width_v": 4.0})"));
        window->canvas->load_document(document);
        window->_set_default_print_mode(print_mode_from_text(mode));
    }

    void choose(const PrintTarget &target)
    {
        QSettings settings = app_settings();
        store_print_target(settings, target);
        window->printing()->_update_print_target_status();
    }

    QString target_status() const { return window->statusBar()->findChild<QLabel *>(QStringLiteral("zplTargetStatus"))->text(); }

    // A program too large for the buffers between the two ends: 3 columns of
    // 100 × 150 mm at 305 dpi, about 1.6 MB of hexadecimal data.
    void prepare_large_label()
    {
        prepare_label(QStringLiteral("zpl_305"));
        LabelConfig config = window->canvas->config();
        config.width_mm = 100;
        config.height_mm = 150;
        window->canvas->set_config(config);
    }

private slots:
    void initTestCase()
    {
        prepare_test_case();
        const QString problem =
            server.start({{QStringLiteral("zebra-expedicao"), true, false, true, QStringLiteral("Zebra da expedição")},
                          {QStringLiteral("zebra-corte"), false, false, true, QString()},
                          {QStringLiteral("parada"), false, true, true, QString()},
                          {QStringLiteral("recusa"), false, false, false, QString()}});
        if (problem.startsWith(QLatin1String("cupsd was not found")))
            QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        environment = std::make_unique<ScopedEnvironment>("CUPS_SERVER", server.address().toUtf8());
    }

    void cleanupTestCase()
    {
        environment.reset();
        server.stop();
    }

    void init()
    {
        QVERIFY(set_up());
        // These labels are not complete care labels: the label check's
        // question before printing is tested on its own.
        QSettings settings = app_settings();
        settings.setValue(QStringLiteral("print/ask_on_check_errors"), false);
        settings.sync();
        open_window();
    }

    void cleanup() { tear_down(); }

    // The dialog lists the queues; the one chosen is stored next to the print
    // mode, named in the status bar and chosen again when the dialog reopens.
    void dialog_chooses_a_system_printer()
    {
        QCOMPARE(target_status(), QStringLiteral("Impressora ZPL: padrão do sistema"));
        QStringList listed;
        QString default_text, title;
        bool default_checked = false;
        answer_modals({[&](QWidget *modal) {
            auto *dialog = qobject_cast<ZplPrinterDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            title = dialog->windowTitle();
            default_text = dialog->default_choice->text();
            default_checked = dialog->default_choice->isChecked();
            for (int row = 0; row < dialog->printer_list->count(); ++row)
                listed << dialog->printer_list->item(row)->text();
            for (int row = 0; row < dialog->printer_list->count(); ++row)
                if (dialog->printer_list->item(row)->text() == QLatin1String("zebra-corte"))
                    dialog->printer_list->setCurrentRow(row);
            dialog->printer_choice->setChecked(true);
            click_button(dialog, QStringLiteral("OK"));
        }});
        menu_action(window->menuBar(), QStringLiteral("Impressora ZPL…"))->trigger();

        QCOMPARE(title, QStringLiteral("Impressora ZPL"));
        QCOMPARE(default_text, QStringLiteral("Impressora padrão do sistema (zebra-expedicao)"));
        QVERIFY(default_checked);
        listed.sort();
        QCOMPARE(listed, (QStringList{"parada (parada)", "recusa (não aceita trabalhos)", "zebra-corte",
                                      "zebra-expedicao — Zebra da expedição (padrão)"}));
        QCOMPARE(app_settings().value(QStringLiteral("print/target")).toString(), QStringLiteral("printer"));
        QCOMPARE(app_settings().value(QStringLiteral("print/printer_name")).toString(), QStringLiteral("zebra-corte"));
        QCOMPARE(target_status(), QStringLiteral("Impressora ZPL: zebra-corte"));

        // A new window starts with it; the dialog shows it chosen.
        window.reset();
        open_window();
        QCOMPARE(target_status(), QStringLiteral("Impressora ZPL: zebra-corte"));
        QString current;
        bool printer_checked = false;
        answer_modals({[&](QWidget *modal) {
            if (auto *dialog = qobject_cast<ZplPrinterDialog *>(modal)) {
                printer_checked = dialog->printer_choice->isChecked();
                if (QListWidgetItem *item = dialog->printer_list->currentItem())
                    current = item->text();
            }
            click_button(modal, QStringLiteral("Cancelar"));
        }});
        window->printing()->_open_zpl_printer_dialog();
        QVERIFY(printer_checked);
        QCOMPARE(current, QStringLiteral("zebra-corte"));
        QCOMPARE(app_settings().value(QStringLiteral("print/printer_name")).toString(), QStringLiteral("zebra-corte"));
    }

    // "Testar conexão" answers without closing the dialog; an address that
    // does not read keeps the dialog open with the reason.
    void dialog_tests_and_chooses_a_network_printer()
    {
        TcpReceiver receiver(TcpReceiver::Mode::ReadAll);
        const QString address = QStringLiteral("127.0.0.1:%1").arg(receiver.port());
        const QString nobody = QStringLiteral("127.0.0.1:%1").arg(closed_port());
        QString reached, refused, bad_address;
        bool stayed_open = false;
        answer_modals({[&](QWidget *modal) {
            auto *dialog = qobject_cast<ZplPrinterDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            const auto try_address = [dialog](const QString &text) {
                dialog->address_edit->setText(text);
                QSignalSpy tested(dialog, &ZplPrinterDialog::connection_tested);
                click_button(dialog, QStringLiteral("Testar conexão"));
                tested.wait(10000);
                return dialog->test_result->text();
            };
            refused = try_address(nobody);
            reached = try_address(address);
            dialog->address_edit->setText(QStringLiteral("192.0.2.10:0"));
            dialog->network_choice->setChecked(true);
            click_button(dialog, QStringLiteral("OK"));
            stayed_open = dialog->isVisible();
            bad_address = dialog->problem_label->text();
            dialog->address_edit->setText(address);
            click_button(dialog, QStringLiteral("OK"));
        }});
        window->printing()->_open_zpl_printer_dialog();

        QCOMPARE(reached, QStringLiteral("Conexão estabelecida com %1.\nA impressora está pronta (modo Destacar, "
                                         "transferência térmica).")
                              .arg(address));
        QVERIFY2(refused.startsWith(QStringLiteral("A impressora em %1 recusou a conexão").arg(nobody)), qPrintable(refused));
        QVERIFY(stayed_open);
        QVERIFY2(bad_address.startsWith(QStringLiteral("A porta de \"192.0.2.10:0\" não é válida")), qPrintable(bad_address));
        QCOMPARE(app_settings().value(QStringLiteral("print/target")).toString(), QStringLiteral("network"));
        QCOMPARE(app_settings().value(QStringLiteral("print/network_address")).toString(), address);
        QCOMPARE(target_status(), QStringLiteral("Impressora ZPL: %1").arg(address));
        // The test asked the printer for its state, which is no job.
        QCOMPARE(receiver.connections(), 0);
    }

    void z64_option_is_remembered()
    {
        QAction *z64 = menu_action(window->menuBar(), QStringLiteral("Compactar ZPL (Z64)"));
        QVERIFY(z64 && z64->isCheckable() && !z64->isChecked());
        z64->trigger();
        QVERIFY(app_settings().value(QStringLiteral("print/z64")).toBool());
        QCOMPARE(target_status(), QStringLiteral("Impressora ZPL: padrão do sistema (Z64)"));
        window.reset();
        open_window();
        QVERIFY(window->act_zpl_z64->isChecked());
        window->act_zpl_z64->trigger();
        QVERIFY(!app_settings().value(QStringLiteral("print/z64")).toBool());
    }

    void prints_to_a_cups_queue_data()
    {
        QTest::addColumn<bool>("z64");
        QTest::addColumn<QString>("printer");
        QTest::newRow("default queue, hex") << false << QString();
        QTest::newRow("chosen queue, Z64") << true << "zebra-corte";
    }

    // What arrives in the queue's device is the program norvix-zpl writes.
    void prints_to_a_cups_queue()
    {
        QFETCH(bool, z64);
        QFETCH(QString, printer);
        prepare_label(QStringLiteral("zpl_203"));
        choose(printer.isEmpty() ? PrintTarget::system_default() : PrintTarget::system_printer(printer));
        window->act_zpl_z64->setChecked(z64);
        answer_modals({enter_quantity(7)});
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();

        const QString queue = printer.isEmpty() ? QStringLiteral("zebra-expedicao") : printer;
        QCOMPARE(window->statusBar()->currentMessage(),
                 QStringLiteral("ZPL 203 dpi enviado para %1 | Solicitadas: 7 | Colunas: 3 | Linhas impressas: 3 | "
                                "Total impresso: 9")
                     .arg(queue));
        const std::optional<QByteArray> printed = server.wait_for_output(queue);
        QVERIFY2(printed, qPrintable(server.log_tail()));
        const ZplBitmapEncoding encoding = z64 ? ZplBitmapEncoding::Z64 : ZplBitmapEncoding::Hex;
        QCOMPARE(*printed, build_zpl_from_canvas(*window->canvas->scene_obj, 203, 3, encoding));
        ZplProgram sent, plain;
        QString problem;
        QVERIFY2(decode_zpl(*printed, &sent, &problem), qPrintable(problem));
        QVERIFY(decode_zpl(build_zpl_from_canvas(*window->canvas->scene_obj, 203, 3), &plain, &problem));
        QCOMPARE(sent.z64, z64);
        QCOMPARE(sent.copies, 3);
        QCOMPARE(sent.bitmap, plain.bitmap);
        QImage white(plain.bitmap.size(), QImage::Format_Grayscale8);
        white.fill(255);
        QVERIFY(count_differing_dots(plain.bitmap, white) > 0); // the frame printed
    }

    void prints_to_a_network_printer()
    {
        TcpReceiver receiver(TcpReceiver::Mode::ReadAll);
        prepare_label(QStringLiteral("zpl_305"));
        choose(PrintTarget::network({QStringLiteral("127.0.0.1"), receiver.port()}));
        // The send may end before the progress dialog is seen: the step then
        // outlives the test, and must not write into it.
        const auto progress_seen = std::make_shared<QString>();
        answer_modals({enter_quantity(5), [progress_seen](QWidget *modal) {
                           if (auto *progress = qobject_cast<QProgressDialog *>(modal))
                               *progress_seen = progress->labelText();
                       }});
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();

        const QString where = QStringLiteral("127.0.0.1:%1").arg(receiver.port());
        QCOMPARE(window->statusBar()->currentMessage(),
                 QStringLiteral("ZPL 305 dpi enviado para %1 | Solicitadas: 5 | Colunas: 3 | Linhas impressas: 2 | "
                                "Total impresso: 6")
                     .arg(where));
        QCOMPARE(receiver.wait_for_bytes(), build_zpl_from_canvas(*window->canvas->scene_obj, 305, 2));
        const QString progress_label = *progress_seen;
        QVERIFY(progress_label.isEmpty() || progress_label == QStringLiteral("Enviando o ZPL para %1…").arg(where));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A printer that is off: the progress dialog shows while the window goes
    // on, then the error box names the printer and the time-out.
    void a_printer_that_is_off_is_reported()
    {
        TcpReceiver receiver(TcpReceiver::Mode::Unresponsive);
        prepare_label(QStringLiteral("zpl_203"));
        choose(PrintTarget::network({QStringLiteral("127.0.0.1"), receiver.port()}));
        window->printing()->set_zpl_send_timeouts(SendTimeouts{1000, 1000});
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(20);
        QString progress_label, cancel_text;
        Box box;
        answer_modals({enter_quantity(1), [&](QWidget *modal) {
                           if (auto *progress = qobject_cast<QProgressDialog *>(modal)) {
                               progress_label = progress->labelText();
                               if (QPushButton *cancel = progress->findChild<QPushButton *>())
                                   cancel_text = cancel->text();
                           }
                           note_box_after_progress (&box)(modal);
                       }});
        QElapsedTimer clock;
        clock.start();
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();
        const qint64 elapsed = clock.elapsed();

        const QString where = QStringLiteral("127.0.0.1:%1").arg(receiver.port());
        QCOMPARE(progress_label, QStringLiteral("Enviando o ZPL para %1…").arg(where));
        QCOMPARE(cancel_text, QStringLiteral("Cancelar"));
        QCOMPARE(box.title, QStringLiteral("Erro ao enviar para a impressora"));
        QCOMPARE(box.icon, int(QMessageBox::Critical));
        QCOMPARE(box.text, QStringLiteral("Não foi possível enviar o ZPL para a impressora de rede %1.\n\n"
                                          "A impressora em %1 não respondeu em 1 s. Verifique se ela está ligada e "
                                          "conectada à rede.\n\n"
                                          "Observação: esse envio funciona corretamente apenas quando a impressora "
                                          "aceita ZPL em modo RAW nessa porta.")
                               .arg(where));
        QVERIFY(elapsed < 8000);
        QVERIFY2(ticks >= 1000 / 20 / 3, qPrintable(QString::number(ticks)));
        QCOMPARE(window->statusBar()->currentMessage(), QString());
    }

    // "Cancelar" in the progress dialog: no error box, the status bar says
    // that the send was cancelled.
    void cancelar_stops_the_send()
    {
        TcpReceiver receiver(TcpReceiver::Mode::Unresponsive);
        prepare_label(QStringLiteral("zpl_203"));
        choose(PrintTarget::network({QStringLiteral("127.0.0.1"), receiver.port()}));
        window->printing()->set_zpl_send_timeouts(SendTimeouts{60000, 60000});
        bool clicked = false;
        answer_modals({enter_quantity(1), [&clicked](QWidget *modal) {
                           QTimer::singleShot(200, modal,
                                              [modal, &clicked] { clicked = click_button(modal, QStringLiteral("Cancelar")); });
                       }});
        QElapsedTimer clock;
        clock.start();
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();
        QVERIFY(clicked);
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY2(window->statusBar()->currentMessage().startsWith(QStringLiteral("Envio cancelado pelo usuário (0 de ")),
                 qPrintable(window->statusBar()->currentMessage()));
        // Nothing reached the printer: there is nothing to clear, and nothing is asked.
        bool asked = false;
        when_modal_appears(
            [&asked](QWidget *modal) {
                asked = true;
                modal->close();
            },
            200);
        QTest::qWait(300);
        QVERIFY(!asked);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // "Cancelar" while the program is halfway out: the status bar says the
    // send was cancelled and a question offers to clear the printer, which
    // then receives ~JA on a connection of its own.
    void cancelling_halfway_offers_to_clear_the_printer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("clear it") << "Sim";
        QTest::newRow("leave it") << "Não";
    }

    void cancelling_halfway_offers_to_clear_the_printer()
    {
        QFETCH(QString, answer);
        TcpReceiver receiver(TcpReceiver::Mode::StallFirst, QHostAddress(QHostAddress::LocalHost), 1000);
        prepare_large_label();
        choose(PrintTarget::network({QStringLiteral("127.0.0.1"), receiver.port()}));
        window->printing()->set_zpl_send_timeouts(SendTimeouts{60000, 60000});
        bool cancelled = false;
        QString question_title, question_text;
        answer_modals({enter_quantity(1), [&](QWidget *modal) {
                           QTimer::singleShot(300, modal, [&, modal] {
                               when_modal_appears_matching(
                                   [](QWidget *widget) { return qobject_cast<QMessageBox *>(widget) != nullptr; },
                                   [&](QWidget *box) {
                                       question_title = box->windowTitle();
                                       question_text = qobject_cast<QMessageBox *>(box)->text();
                                       click_button(box, answer);
                                   });
                               cancelled = click_button(modal, QStringLiteral("Cancelar"));
                           });
                       }});
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();
        QVERIFY(cancelled);

        const QString where = QStringLiteral("127.0.0.1:%1").arg(receiver.port());
        QCOMPARE(question_title, QStringLiteral("Envio cancelado"));
        QCOMPARE(question_text, QStringLiteral("O envio para %1 foi cancelado no meio do programa ZPL. A impressora pode ter "
                                               "guardado a parte que já recebeu, e essa parte estragaria a próxima etiqueta.\n\n"
                                               "Deseja limpar a impressora agora? Ela receberá o comando ~JA, que descarta o que "
                                               "está na memória dela sem imprimir nada.")
                                    .arg(where));
        const QString status = window->statusBar()->currentMessage();
        QVERIFY2(status.startsWith(QStringLiteral("Envio cancelado pelo usuário (")), qPrintable(status));
        if (answer == QLatin1String("Sim")) {
            QVERIFY2(status.endsWith(QStringLiteral("bytes confirmados pela impressora). A impressora foi limpa "
                                                    "(~JA).")),
                     qPrintable(status));
            QCOMPARE(receiver.wait_for_bytes(), QByteArray("~JA"));
            QCOMPARE(receiver.connections(), 2);
        } else {
            QVERIFY2(status.endsWith(QStringLiteral("). A impressora não foi limpa.")), qPrintable(status));
            QTest::qWait(200);
            QCOMPARE(receiver.connections(), 1);
        }
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A cancelled CUPS send also says so; with nothing sent yet (the
    // scheduler never answered the lookup of the queue) nothing is asked.
    void cancelling_a_cups_send_says_so()
    {
        TcpReceiver silent(TcpReceiver::Mode::NeverRead);
        ScopedEnvironment there("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(silent.port()).toUtf8());
        prepare_label(QStringLiteral("zpl_203"));
        choose(PrintTarget::system_printer(QStringLiteral("zebra-expedicao")));
        window->printing()->set_zpl_send_timeouts(SendTimeouts{60000, 60000});
        bool clicked = false;
        bool asked = false;
        answer_modals({enter_quantity(1), [&](QWidget *modal) {
                           QTimer::singleShot(300, modal, [&, modal] {
                               when_modal_appears_matching(
                                   [](QWidget *widget) { return qobject_cast<QMessageBox *>(widget) != nullptr; },
                                   [&asked](QWidget *box) {
                                       asked = true;
                                       box->close();
                                   },
                                   1000);
                               clicked = click_button(modal, QStringLiteral("Cancelar"));
                           });
                       }});
        QElapsedTimer clock;
        clock.start();
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();
        QVERIFY(clicked);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Envio cancelado pelo usuário; nada foi enviado."));
        QTest::qWait(1200);
        QVERIFY(!asked);
    }

    void a_stopped_queue_is_reported()
    {
        prepare_label(QStringLiteral("zpl_203"));
        choose(PrintTarget::system_printer(QStringLiteral("parada")));
        Box box;
        answer_modals({enter_quantity(2), note_box_after_progress(&box)});
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();
        QCOMPARE(box.title, QStringLiteral("Erro ao enviar para a impressora"));
        QCOMPARE(box.text, QStringLiteral("Não foi possível enviar o ZPL para a impressora \"parada\" do CUPS.\n\n"
                                          "A fila \"parada\" do CUPS está parada: o trabalho ficaria retido sem "
                                          "imprimir, por isso nada foi enviado. Retome a fila (cupsenable parada) e "
                                          "tente de novo.\n\n"
                                          "Observação: esse envio funciona corretamente apenas quando a impressora "
                                          "aceita ZPL em modo RAW."));
        for (const CupsTestServer::Job &job : server.jobs())
            QVERIFY(job.queue != QLatin1String("parada"));
    }
};

QTEST_MAIN(TestZplTargetsWindow)
#include "test_zpl_targets_window.moc"
