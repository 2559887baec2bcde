// The main window's printing: the print modes and their setting, the
// "Imprimir" command in the ZPL modes (quantity dialog, the error box of a
// failed send), the driver path printed for real into a PDF file, the
// printer resolution rules and the label image size.
#include "support/fake_spooler.h"
#include "support/modal_driver.h"
#include "support/test_settings.h"
#include "support/window_fixture.h"

#include "base/app_paths.h"
#include "base/app_settings.h"
#include "editor/canvas_view.h"
#include "editor/item_kinds.h"
#include "editor/label_rasterizer.h"
#include "model/document.h"
#include "shell/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using Step = std::function<void(QWidget *)>;

// What a modal dialog showed.
struct Seen {
    QString kind, title, text, label;
    int icon = -1;
    int value = 0, minimum = 0, maximum = 0, step = 0;
    QStringList buttons; // sorted, without mnemonics
};

// The quantity dialog: notes its settings, then enters `quantity` and
// accepts, or cancels when there is none.
Step answer_quantity(std::optional<int> quantity, Seen *seen)
{
    return [quantity, seen](QWidget *modal) {
        seen->kind = QString::fromLatin1(modal->metaObject()->className());
        seen->title = modal->windowTitle();
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        seen->label = dialog->labelText();
        seen->value = dialog->intValue();
        seen->minimum = dialog->intMinimum();
        seen->maximum = dialog->intMaximum();
        seen->step = dialog->intStep();
        for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            seen->buttons << button->text().remove(QLatin1Char('&'));
        seen->buttons.sort();
        if (!quantity) {
            dialog->reject();
            return;
        }
        dialog->setIntValue(*quantity);
        dialog->accept();
    };
}

// A message box: notes it and closes it with its OK button.
Step message_box(Seen *seen)
{
    return [seen](QWidget *modal) {
        seen->kind = QString::fromLatin1(modal->metaObject()->className());
        seen->title = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen->text = box->text();
            seen->icon = box->icon();
            if (QAbstractButton *ok = box->button(QMessageBox::Ok)) {
                ok->click();
                return;
            }
        }
        modal->close();
    };
}

QString stored_mode()
{
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
    return settings.value(QStringLiteral("print/default_mode")).toString();
}

// The numbers of "/MediaBox [x0 y0 x1 y1]" of every page of a PDF file.
QList<QList<double>> media_boxes(const QByteArray &pdf)
{
    QList<QList<double>> boxes;
    static const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])"));
    auto it = box.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        boxes << QList<double>{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                               m.captured(4).toDouble()};
    }
    return boxes;
}

struct PdfStream {
    QByteArray dict;
    QByteArray data; // inflated when the stream is FlateDecode
};

// The streams of a PDF file as Qt writes them (a flat dictionary right before
// each stream).
QList<PdfStream> pdf_streams(const QByteArray &pdf)
{
    QList<PdfStream> streams;
    qsizetype at = 0;
    while ((at = pdf.indexOf("stream", at)) >= 0) {
        if (at >= 3 && pdf.mid(at - 3, 3) == "end") {
            at += 6;
            continue;
        }
        const qsizetype dict_start = pdf.lastIndexOf("<<", at);
        PdfStream stream{pdf.mid(dict_start, at - dict_start), {}};
        qsizetype begin = at + 6;
        if (pdf.mid(begin, 2) == "\r\n")
            begin += 2;
        else if (pdf.at(begin) == '\n')
            begin += 1;
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            break;
        stream.data = pdf.mid(begin, end - begin);
        if (stream.dict.contains("/FlateDecode")) {
            // qUncompress wants the expected size in front; it is only a hint.
            QByteArray framed(4, '\0');
            const quint32 hint = quint32(stream.data.size()) * 8 + 1024;
            framed[0] = char(hint >> 24);
            framed[1] = char(hint >> 16);
            framed[2] = char(hint >> 8);
            framed[3] = char(hint);
            stream.data = qUncompress(framed + stream.data);
        }
        streams << stream;
        at = end + 9;
    }
    return streams;
}

// Where a page content stream draws images: Qt places each one with
// "a 0 0 d e f cm" followed by "W 0 0 -H 0 H cm /ImN Do"; the rectangle is in
// the page's device units (before the outer points transform).
QList<QRectF> image_draws(const QByteArray &content)
{
    static const QRegularExpression draw(
        QStringLiteral(R"(([-\d.]+) 0 0 ([-\d.]+) ([-\d.]+) ([-\d.]+) cm\s+(\d+) 0 0 -(\d+) 0 \d+ cm\s+/Im\d+\s+Do)"));
    QList<QRectF> rects;
    auto it = draw.globalMatch(QString::fromLatin1(content));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        rects << QRectF(m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(1).toDouble() * m.captured(5).toDouble(),
                        m.captured(2).toDouble() * m.captured(6).toDouble());
    }
    return rects;
}

// The darkest grey level in a square of `radius` around `centre`.
int darkest_near(const QImage &image, QPoint centre, int radius)
{
    int darkest = 255;
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
            if (image.rect().contains(x, y))
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

} // namespace

class TestPrinting : public QObject, private WindowFixture {
    Q_OBJECT

private:
    void set_stored_mode(const QVariant &mode)
    {
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        if (mode.isValid())
            settings.setValue(QStringLiteral("print/default_mode"), mode);
        else
            settings.remove(QStringLiteral("print/default_mode"));
        settings.sync();
    }

    void set_config(const LabelConfig &config)
    {
        Document document;
        document.config = config;
        window->canvas->load_document(document);
    }

private slots:
    void initTestCase() { prepare_test_case(); }

    void init()
    {
        QVERIFY(set_up());
        // These labels are not complete care labels: the label check's
        // question before printing is tested on its own.
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        app_settings::set_ask_on_check_errors(settings, false);
        settings.sync();
        open_window();
    }

    void cleanup()
    {
        set_default_printer_spooler_for_tests(nullptr);
        tear_down();
    }

    void normalized_print_mode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("driver") << "driver"
                                << "driver";
        QTest::newRow("zpl_203") << "zpl_203"
                                 << "zpl_203";
        QTest::newRow("zpl_305") << "zpl_305"
                                 << "zpl_305";
        QTest::newRow("capitals and blanks") << " ZPL_203 "
                                             << "zpl_203";
        QTest::newRow("tab and line feed") << "\tZpl_305\n"
                                           << "zpl_305";
        QTest::newRow("DRIVER") << "DRIVER"
                                << "driver";
        QTest::newRow("unknown") << "foo"
                                 << "driver";
        QTest::newRow("300 dpi is no mode") << "zpl_300"
                                            << "driver";
        QTest::newRow("inner blank") << "zpl 203"
                                     << "driver";
        QTest::newRow("empty") << ""
                               << "driver";
    }

    void normalized_print_mode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        QCOMPARE(print_mode_text(window->_normalized_print_mode(mode)), expected);

        // Setting a mode stores and checks its normalised form; without an
        // argument the current mode is given.
        window->_set_default_print_mode(window->_normalized_print_mode(mode));
        QCOMPARE(print_mode_text(window->_normalized_print_mode()), expected);
        QCOMPARE(print_mode_text(window->_current_print_mode()), expected);
        QCOMPARE(print_mode_text(window->_current_print_mode()), expected);
        QCOMPARE(stored_mode(), expected);
    }

    void stored_mode_is_normalised_and_written_at_start_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("checked");
        QTest::newRow("nothing stored") << QVariant() << "driver"
                                        << "Usar impressão por driver";
        QTest::newRow("foo") << QVariant(QStringLiteral("foo")) << "driver"
                             << "Usar impressão por driver";
        QTest::newRow("capitals and blanks") << QVariant(QStringLiteral(" ZPL_203 ")) << "zpl_203"
                                             << "Usar ZPL 203 dpi";
        QTest::newRow("zpl_305") << QVariant(QStringLiteral("zpl_305")) << "zpl_305"
                                 << "Usar ZPL 305 dpi";
        QTest::newRow("a number") << QVariant(305) << "driver"
                                  << "Usar impressão por driver";
    }

    void stored_mode_is_normalised_and_written_at_start()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, mode);
        QFETCH(QString, checked);

        window.reset();
        set_stored_mode(stored);
        open_window();

        QCOMPARE(stored_mode(), mode);
        QCOMPARE(print_mode_text(window->_current_print_mode()), mode);
        QVERIFY(window->print_mode_group->checkedAction());
        QCOMPARE(window->print_mode_group->checkedAction()->text(), checked);
    }

    void mode_actions_check_one_and_store_it_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("mode");
        QTest::newRow("ZPL 305") << "Usar ZPL 305 dpi"
                                 << "zpl_305";
        QTest::newRow("ZPL 203") << "Usar ZPL 203 dpi"
                                 << "zpl_203";
        QTest::newRow("driver") << "Usar impressão por driver"
                                << "driver";
    }

    // Triggered from another mode, the action is the only one checked, the
    // mode is stored and survives a restart.
    void mode_actions_check_one_and_store_it()
    {
        QFETCH(QString, action);
        QFETCH(QString, mode);
        const QList<QAction *> actions{window->act_print_mode_driver, window->act_print_mode_zpl_203,
                                       window->act_print_mode_zpl_305};
        QAction *chosen = menu_action(window->menuBar(), action);
        QVERIFY(chosen);
        QVERIFY(actions.contains(chosen));
        // Start from a different mode than the one to choose.
        window->_set_default_print_mode(mode == QLatin1String("zpl_305") ? PrintMode::Driver : PrintMode::Zpl305);
        QVERIFY(!chosen->isChecked());

        chosen->trigger();
        for (QAction *each : actions)
            QCOMPARE(each->isChecked(), each == chosen);
        QCOMPARE(print_mode_text(window->_current_print_mode()), mode);
        QCOMPARE(stored_mode(), mode);

        window.reset();
        open_window();
        QCOMPARE(print_mode_text(window->_current_print_mode()), mode);
        QCOMPARE(window->print_mode_group->checkedAction()->text(), action);
    }

    void quantity_dialog_data()
    {
        // -1: the dialog is cancelled, or nothing is returned.
        QTest::addColumn<int>("entered");
        QTest::addColumn<int>("result");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("7") << 7 << 7;
        QTest::newRow("999999") << 999999 << 999999;
        QTest::newRow("1000000 stops at 999999") << 1000000 << 999999;
        QTest::newRow("0 stops at 1") << 0 << 1;
        QTest::newRow("cancelled") << -1 << -1;
    }

    void quantity_dialog()
    {
        QFETCH(int, entered);
        QFETCH(int, result);
        Seen seen;
        answer_modals({answer_quantity(entered < 0 ? std::nullopt : std::optional<int>(entered), &seen)});
        const std::optional<int> quantity = window->_ask_zpl_quantity();

        QCOMPARE(seen.kind, QStringLiteral("QInputDialog"));
        QCOMPARE(seen.title, QStringLiteral("Quantidade de etiquetas"));
        QCOMPARE(seen.label, QStringLiteral("Informe a quantidade de etiquetas:"));
        QCOMPARE(seen.value, 1);
        QCOMPARE(seen.minimum, 1);
        QCOMPARE(seen.maximum, 999999);
        QCOMPARE(seen.step, 1);
        QCOMPARE(seen.buttons, QStringList({QStringLiteral("Cancelar"), QStringLiteral("OK")}));
        QCOMPARE(quantity.value_or(-1), result);
    }

    void zpl_print_reports_the_failed_send_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("zpl_203") << "zpl_203";
        QTest::newRow("zpl_305") << "zpl_305";
    }

    // "Imprimir" in a ZPL mode asks the quantity, shows no print dialog, and
    // with no target chosen sends to the system's default printer: off
    // Windows the default CUPS destination, here with no CUPS server to
    // answer. The error box says so; the design stays as it was.
    void zpl_print_reports_the_failed_send()
    {
#ifdef Q_OS_WIN
        QSKIP("On Windows the send reaches the real spooler.");
#endif
        QFETCH(QString, mode);
        const QByteArray previous_server = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", "127.0.0.1:1");
        window->_set_default_print_mode(print_mode_from_text(mode));
        window->canvas->load_document(Document());
        window->_sync_dirty_state(true);
        const Document before = window->canvas->to_document();
        QAction *print = menu_action(window->menuBar(), QStringLiteral("Imprimir"));
        QVERIFY(print);

        Seen quantity, box;
        answer_modals({answer_quantity(7, &quantity), [&box](QWidget *) {
                           // The progress dialog of the send comes first; the box follows it.
                           when_modal_appears_matching(
                               [](QWidget *modal) { return qobject_cast<QMessageBox *>(modal) != nullptr; }, message_box(&box));
                       }});
        print->trigger();
        qputenv("CUPS_SERVER", previous_server);

        QCOMPARE(quantity.kind, QStringLiteral("QInputDialog"));
        QCOMPARE(quantity.title, QStringLiteral("Quantidade de etiquetas"));
        QCOMPARE(box.kind, QStringLiteral("QMessageBox"));
        QCOMPARE(box.icon, int(QMessageBox::Critical));
        QCOMPARE(box.title, QStringLiteral("Erro ao enviar para a impressora"));
        QCOMPARE(box.text, QStringLiteral("Não foi possível enviar o ZPL para a impressora padrão do CUPS.\n\n"
                                          "O servidor de impressão CUPS (127.0.0.1:1) não está respondendo. "
                                          "Verifique se o serviço CUPS está em execução.\n\n"
                                          "Observação: esse envio funciona corretamente apenas quando a impressora "
                                          "padrão aceita ZPL em modo RAW."));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(window->statusBar()->currentMessage(), QString());
        QCOMPARE(window->canvas->to_document(), before);
        QVERIFY(!window->windowTitle().endsWith(QStringLiteral(" *")));
    }

    void zpl_print_through_a_spooler_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("box");
        QTest::newRow("7 labels on 3 columns at 203 dpi")
            << "zpl_203" << 3 << 7 << "ZDesigner GK420t" << QString()
            << "ZPL 203 dpi enviado para ZDesigner GK420t | Solicitadas: 7 | Colunas: 3 | Linhas impressas: 3 | "
               "Total impresso: 9"
            << QString();
        QTest::newRow("5 labels on 2 columns at 305 dpi, a printer named with %3")
            << "zpl_305" << 2 << 5 << "Zebra %3 (100%)" << QString()
            << "ZPL 305 dpi enviado para Zebra %3 (100%) | Solicitadas: 5 | Colunas: 2 | Linhas impressas: 3 | "
               "Total impresso: 6"
            << QString();
        QTest::newRow("the printer cannot be opened")
            << "zpl_203" << 3 << 7 << "ZDesigner GK420t"
            << "OpenPrinterW" << QString()
            << "Não foi possível enviar o ZPL para a impressora padrão do Windows.\n\n"
               "Falha em OpenPrinterW (erro do Windows 1801): O nome da impressora é inválido.\n\n"
               "Observação: esse envio funciona corretamente apenas quando a impressora padrão aceita ZPL em modo RAW.";
    }

    // "Imprimir" in a ZPL mode against a scripted spooler: after the quantity
    // (and no print dialog) the program of the needed rows goes to the default
    // printer under the job name of its dpi, and the status bar confirms it;
    // a system error reaches the error box with its code and text instead.
    // The design is not touched either way.
    void zpl_print_through_a_spooler()
    {
        QFETCH(QString, mode);
        QFETCH(int, columns);
        QFETCH(int, quantity);
        QFETCH(QString, printer);
        QFETCH(QString, failing);
        QFETCH(QString, status);
        QFETCH(QString, box);

        LabelConfig config;
        config.width_mm = 30;
        config.height_mm = 20;
        config.columns = columns;
        config.column_spacing_mm = 2;
        set_config(config);
        window->_set_default_print_mode(print_mode_from_text(mode));
        window->_sync_dirty_state(true);
        const Document before = window->canvas->to_document();

        FakeSpooler fake;
        fake.default_printer = printer.toStdWString();
        fake.failing_call = failing;
        const spooler::Api api = fake.api();
        set_default_printer_spooler_for_tests(&api);
        Seen asked, shown;
        QList<Step> steps{answer_quantity(quantity, &asked)};
        if (!box.isEmpty())
            steps << message_box(&shown);
        answer_modals(steps);
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();
        set_default_printer_spooler_for_tests(nullptr);

        QCOMPARE(asked.kind, QStringLiteral("QInputDialog"));
        const int dpi = mode == QLatin1String("zpl_305") ? 305 : 203;
        const int rows = (quantity + columns - 1) / columns;
        QCOMPARE(fake.open_handles, 0);
        QCOMPARE(fake.open_documents, 0);
        if (box.isEmpty()) {
            QCOMPARE(QString::fromStdWString(fake.doc_name), QStringLiteral("Norvix ZPL %1 dpi").arg(dpi));
            QCOMPARE(fake.received, build_zpl_from_canvas(*window->canvas->scene_obj, dpi, rows));
            QVERIFY(fake.received.contains("\n^PQ" + QByteArray::number(rows) + "\n"));
            QCOMPARE(window->statusBar()->currentMessage(), status);
        } else {
            QCOMPARE(shown.kind, QStringLiteral("QMessageBox"));
            QCOMPARE(shown.icon, int(QMessageBox::Critical));
            QCOMPARE(shown.title, QStringLiteral("Erro ao enviar para a impressora"));
            QCOMPARE(shown.text, box);
            QCOMPARE(window->statusBar()->currentMessage(), QString());
        }
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(window->canvas->to_document(), before);
        QVERIFY(!window->windowTitle().endsWith(QStringLiteral(" *")));
    }

    void cancelled_quantity_shows_nothing_data() { zpl_print_reports_the_failed_send_data(); }

    void cancelled_quantity_shows_nothing()
    {
        QFETCH(QString, mode);
        window->_set_default_print_mode(print_mode_from_text(mode));
        Seen quantity, after;
        answer_modals({answer_quantity(std::nullopt, &quantity)});
        window->print_project();
        QCOMPARE(quantity.kind, QStringLiteral("QInputDialog"));

        // Nothing else opens, now or a moment later.
        when_modal_appears(message_box(&after), 200);
        QTest::qWait(300);
        QCOMPARE(after.kind, QString());
        QCOMPARE(window->statusBar()->currentMessage(), QString());
    }

    // In the driver mode "Imprimir" opens the print dialog on the label
    // page; cancelled, nothing else happens.
    void driver_mode_opens_the_print_dialog()
    {
        window->_set_default_print_mode(PrintMode::Driver);
        QString kind, title, page;
        Seen after;
        answer_modals({[&](QWidget *modal) {
            kind = QString::fromLatin1(modal->metaObject()->className());
            title = modal->windowTitle();
            if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
                page = dialog->printer()->pageLayout().pageSize().name();
                dialog->reject();
                return;
            }
            modal->close();
        }});
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();
        QVERIFY2(kind.contains(QLatin1String("PrintDialog")), qPrintable(kind));
        QCOMPARE(title, QStringLiteral("Imprimir"));
        QCOMPARE(page, QStringLiteral("NorvixLabel"));

        when_modal_appears(message_box(&after), 200);
        QTest::qWait(300);
        QCOMPARE(after.kind, QString());
    }

    // "Imprimir" in the driver mode with the print dialog accepted on its PDF
    // printer: the file holds one page of the label row (207 × 60 mm), not the
    // paper the dialog puts on the printer.
    void driver_print_through_the_dialog_keeps_the_label_page()
    {
        LabelConfig config;
        config.columns = 2;
        config.column_spacing_mm = 3;
        config.margin_left_mm = 2;
        config.margin_right_mm = 2;
        set_config(config);
        window->_set_default_print_mode(PrintMode::Driver);
        const QString path = dir->filePath(QStringLiteral("pelo_dialogo.pdf"));
        bool to_pdf = false;
        answer_modals({[&](QWidget *modal) {
            auto *dialog = qobject_cast<QPrintDialog *>(modal);
            auto *printers = modal->findChild<QComboBox *>(QStringLiteral("printers"));
            auto *file_name = modal->findChild<QLineEdit *>(QStringLiteral("filename"));
            const int pdf = printers ? printers->findText(QStringLiteral("PDF"), Qt::MatchContains) : -1;
            if (!dialog || !file_name || pdf < 0) {
                modal->close();
                return;
            }
            printers->setCurrentIndex(pdf);
            file_name->setText(path);
            to_pdf = true;
            dialog->accept();
        }});
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();
        if (!to_pdf)
            QSKIP("this print dialog offers no PDF printer with a file name field");

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QList<double>> boxes = media_boxes(file.readAll());
        QCOMPARE(boxes.size(), 1);
        const QList<double> &box = boxes.first();
        QVERIFY2(qAbs(box[2] - box[0] - 586.77) <= 0.5 && qAbs(box[3] - box[1] - 170.08) <= 0.5,
                 qPrintable(QStringLiteral("MediaBox %1 %2 %3 %4").arg(box[0]).arg(box[1]).arg(box[2]).arg(box[3])));
    }

    // A label too large to rasterise is refused with a message before the
    // job starts: no page, no file.
    void driver_page_too_large_is_refused()
    {
        LabelConfig config;
        config.width_mm = 1000;
        config.height_mm = 1000;
        config.columns = 20;
        set_config(config);

        const QString path = dir->filePath(QStringLiteral("grande.pdf"));
        std::unique_ptr<QPrinter> printer(window->_create_print_printer());
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        Seen box;
        answer_modals({message_box(&box)});
        window->_render_print_page(printer.get());

        QCOMPARE(box.kind, QStringLiteral("QMessageBox"));
        QCOMPARE(box.icon, int(QMessageBox::Critical));
        QVERIFY2(box.text.startsWith(QStringLiteral("Não foi possível imprimir a etiqueta.")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("grande demais")), qPrintable(box.text));
        QVERIFY(!QFileInfo::exists(path));
    }

    // The driver page: "NorvixLabel", row width × label height, full page,
    // at most 300 dpi.
    void print_printer_page()
    {
        LabelConfig config;
        config.columns = 2;
        config.column_spacing_mm = 3;
        config.margin_left_mm = 2;
        config.margin_right_mm = 2;
        set_config(config);

        std::unique_ptr<QPrinter> printer(window->_create_print_printer());
        QVERIFY(printer);
        QVERIFY(printer->fullPage());
        const QPageSize size = printer->pageLayout().pageSize();
        QCOMPARE(size.name(), QStringLiteral("NorvixLabel"));
        const QSizeF mm = size.size(QPageSize::Millimeter);
        QVERIFY2(qAbs(mm.width() - 207) < 0.05 && qAbs(mm.height() - 60) < 0.05,
                 qPrintable(QStringLiteral("%1 × %2 mm").arg(mm.width()).arg(mm.height())));
        QVERIFY(printer->resolution() > 0);
        QVERIFY(printer->resolution() <= 300);
    }

    // Printed for real into a PDF file: one page of 207 × 60 mm holding the
    // label image, without the face outline, once per column, each scaled
    // into its own unrounded rectangle.
    void driver_page_prints_every_column_into_a_pdf()
    {
        LabelConfig config;
        config.columns = 2;
        config.column_spacing_mm = 3;
        config.margin_left_mm = 2;
        config.margin_right_mm = 2;
        Document document;
        document.config = config;
        Record frame = Record::object();
        frame["type"] = "frame";
        frame["x"] = 37.8; // 10 mm
        frame["y"] = 37.8;
        frame["w"] = 189.0; // 50 mm
        frame["h"] = 75.6;  // 20 mm
        frame["line_width_h"] = 4.0;
        frame["line_width_v"] = 4.0;
        document.items.push_back(frame);
        window->canvas->load_document(document);
        // Selected, it would show its handles on screen, never on paper.
        window->canvas->design_items().first()->setSelected(true);

        const QString path = dir->filePath(QStringLiteral("etiqueta.pdf"));
        std::unique_ptr<QPrinter> printer(window->_create_print_printer());
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        const int dpi = window->_printer_dpi(printer.get());
        QVERIFY(dpi >= 120 && dpi <= 300);
        window->_render_print_page(printer.get());
        QVERIFY(window->canvas->design_items().first()->isSelected());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        QVERIFY(pdf.startsWith("%PDF-"));

        // One page, 207 × 60 mm (586.77 × 170.08 pt; Qt writes whole points).
        const QList<QList<double>> boxes = media_boxes(pdf);
        QCOMPARE(boxes.size(), 1);
        const QList<double> &box = boxes.first();
        QVERIFY2(qAbs(box[2] - box[0] - 586.77) <= 0.5 && qAbs(box[3] - box[1] - 170.08) <= 0.5,
                 qPrintable(QStringLiteral("MediaBox %1 %2 %3 %4").arg(box[0]).arg(box[1]).arg(box[2]).arg(box[3])));

        // The label image at the drawing resolution, drawn once per column.
        const QSize label = window->_label_image_size_px(dpi);
        QList<QRectF> draws;
        QImage picture;
        for (const PdfStream &stream : pdf_streams(pdf)) {
            draws << image_draws(stream.data);
            if (stream.dict.contains("/Subtype /Image")) {
                QVERIFY(stream.dict.contains("/Width " + QByteArray::number(label.width())));
                QVERIFY(stream.dict.contains("/Height " + QByteArray::number(label.height())));
                // Lossless: never JPEG, whose fringes blur bars and letters.
                QVERIFY2(!stream.dict.contains("/DCTDecode"), stream.dict.constData());
                if (stream.dict.contains("/FlateDecode") && stream.data.size() == label.width() * label.height() * 3)
                    picture = QImage(reinterpret_cast<const uchar *>(stream.data.constData()), label.width(), label.height(),
                                     label.width() * 3, QImage::Format_RGB888)
                                  .copy();
            }
        }
        const double p = dpi / 25.4;
        QCOMPARE(draws.size(), 2);
        for (int c = 0; c < 2; ++c) {
            const QRectF expected(2 * p + c * (100 + 3) * p, 0, 100 * p, 60 * p);
            const QRectF &got = draws[c];
            QVERIFY2(qAbs(got.x() - expected.x()) < 0.01 && qAbs(got.y() - expected.y()) < 0.01
                         && qAbs(got.width() - expected.width()) < 0.01 && qAbs(got.height() - expected.height()) < 0.01,
                     qPrintable(QStringLiteral("column %1 drawn at %2, %3, %4 × %5")
                                    .arg(c)
                                    .arg(got.x())
                                    .arg(got.y())
                                    .arg(got.width())
                                    .arg(got.height())));
        }

        // What the image shows: the frame's thick border, and no face outline.
        QVERIFY2(!picture.isNull(), "the label image in the PDF could not be read");
        QCOMPARE(picture.size(), label);
        // Dot for dot the label as rendered for print.
        QVERIFY(picture == window->_render_label_to_image(dpi).convertToFormat(QImage::Format_RGB888));
        const auto at_mm = [p](double x, double y) { return QPoint(qRound(x * p), qRound(y * p)); };
        QVERIFY(darkest_near(picture, at_mm(35, 10), 3) < 100);  // top edge
        QVERIFY(darkest_near(picture, at_mm(10, 20), 3) < 100);  // left edge
        QVERIFY(darkest_near(picture, at_mm(35, 20), 20) > 200); // inside
        QVERIFY(darkest_near(picture, at_mm(80, 45), 20) > 200); // empty label
        for (int x = 0; x < picture.width(); x += 7) {
            QVERIFY2(qGray(picture.pixel(x, 0)) > 200, qPrintable(QString::number(x)));
            QVERIFY2(qGray(picture.pixel(x, picture.height() - 1)) > 200, qPrintable(QString::number(x)));
        }
        for (int y = 0; y < picture.height(); y += 7) {
            QVERIFY2(qGray(picture.pixel(0, y)) > 200, qPrintable(QString::number(y)));
            QVERIFY2(qGray(picture.pixel(picture.width() - 1, y)) > 200, qPrintable(QString::number(y)));
        }
    }

    // A print dialog may leave the printer at a resolution of its own, above
    // the 300 dpi the label picture is made at: each column still covers its
    // label's millimetres on paper.
    void driver_page_keeps_millimetres_at_another_resolution()
    {
        LabelConfig config;
        config.columns = 2;
        config.column_spacing_mm = 3;
        config.margin_left_mm = 2;
        Document document;
        document.config = config;
        window->canvas->load_document(document);

        const QString path = dir->filePath(QStringLiteral("600dpi.pdf"));
        std::unique_ptr<QPrinter> printer(window->_create_print_printer());
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        printer->setResolution(600);
        QCOMPARE(window->_printer_dpi(printer.get()), 300);
        window->_render_print_page(printer.get());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QRectF> draws;
        for (const PdfStream &stream : pdf_streams(file.readAll()))
            draws << image_draws(stream.data);
        QCOMPARE(draws.size(), 2);
        const double device_p = 600 / 25.4;
        for (int c = 0; c < 2; ++c) {
            const QRectF expected(2 * device_p + c * 103 * device_p, 0, 100 * device_p, 60 * device_p);
            QVERIFY2(qAbs(draws[c].x() - expected.x()) < 0.01 && qAbs(draws[c].width() - expected.width()) < 0.01
                         && qAbs(draws[c].height() - expected.height()) < 0.01,
                     qPrintable(QStringLiteral("column %1 drawn %2 wide at %3").arg(c).arg(draws[c].width()).arg(draws[c].x())));
        }
    }

    void printer_dpi_is_limited_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("dpi");
        QTest::newRow("600") << 600 << 300;
        QTest::newRow("1200") << 1200 << 300;
        QTest::newRow("300") << 300 << 300;
        QTest::newRow("203") << 203 << 203;
        QTest::newRow("120") << 120 << 120;
        QTest::newRow("100") << 100 << 120;
        QTest::newRow("0 is unreadable") << 0 << 203;
        QTest::newRow("no printer") << -1 << 203;
    }

    void printer_dpi_is_limited()
    {
        QFETCH(int, resolution);
        QFETCH(int, dpi);
        if (resolution < 0) {
            QCOMPARE(window->_printer_dpi(nullptr), dpi);
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(resolution);
        QCOMPARE(printer.resolution(), resolution);
        QCOMPARE(window->_printer_dpi(&printer), dpi);
    }

    void label_image_size_data()
    {
        QTest::addColumn<double>("width_mm");
        QTest::addColumn<double>("height_mm");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("size");
        QTest::newRow("100 × 60 at 203") << 100.0 << 60.0 << 203 << QSize(799, 480);
        QTest::newRow("100 × 60 at 305") << 100.0 << 60.0 << 305 << QSize(1201, 720);
        QTest::newRow("12.7 mm at 203: 101.5 goes to 102") << 12.7 << 12.7 << 203 << QSize(102, 102);
        QTest::newRow("12.7 mm at 305: 152.5 goes to 152") << 12.7 << 12.7 << 305 << QSize(152, 152);
        QTest::newRow("100 × 60 at 300") << 100.0 << 60.0 << 300 << QSize(1181, 709);
    }

    void label_image_size()
    {
        QFETCH(double, width_mm);
        QFETCH(double, height_mm);
        QFETCH(int, dpi);
        QFETCH(QSize, size);
        LabelConfig config;
        config.width_mm = width_mm;
        config.height_mm = height_mm;
        set_config(config);
        QCOMPARE(window->_label_image_size_px(dpi), size);
        const QImage image = window->_render_label_to_image(dpi);
        QCOMPARE(image.size(), size);
        QCOMPARE(image.format(), QImage::Format_RGB32);
    }

    // The numbers of the success message ("Solicitadas", "Colunas", "Linhas
    // impressas", "Total impresso"), which a send on this platform never reaches.
    void rows_for_requested_labels_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("rows");
        QTest::addColumn<long long>("total");
        QTest::newRow("7 on 3") << 3 << 7 << 7 << 3 << 9LL;
        QTest::newRow("5 on 2") << 2 << 5 << 5 << 3 << 6LL;
        QTest::newRow("6 on 3") << 3 << 6 << 6 << 2 << 6LL;
        QTest::newRow("1 on 4") << 4 << 1 << 1 << 1 << 4LL;
        QTest::newRow("999999 on 20") << 20 << 999999 << 999999 << 50000 << 1000000LL;
        QTest::newRow("0 counts as 1") << 3 << 0 << 1 << 1 << 3LL;
        QTest::newRow("0 columns count as 1") << 0 << 7 << 7 << 7 << 7LL;
    }

    void rows_for_requested_labels()
    {
        QFETCH(int, columns);
        QFETCH(int, requested);
        QFETCH(int, asked);
        QFETCH(int, rows);
        QFETCH(long long, total);
        LabelConfig config;
        config.width_mm = 30;
        config.columns = columns;
        window->canvas->set_config(config);
        const PrintRows result = requested_labels_to_print_rows(window->canvas->config(), requested);
        QCOMPARE(result.requested, asked);
        QCOMPARE(result.rows, rows);
        QCOMPARE(result.total, total);
    }
};

QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
