// The label check in the main window as an operator meets it: the findings
// window and its clicks, the question before printing a label with errors,
// its setting, and the preview of the printed dots.
#include "support/care_label_fixture.h"
#include "support/modal_driver.h"
#include "support/window_fixture.h"

#include "base/app_settings.h"
#include "dialogs/label_check_dialog.h"
#include "dialogs/print_preview_dialog.h"
#include "editor/base_design_item.h"
#include "editor/canvas_view.h"
#include "editor/label_rasterizer.h"
#include "model/document.h"
#include "output/print_dots.h"
#include "shell/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

} // namespace

class TestLabelCheckWindow : public QObject, public WindowFixture {
    Q_OBJECT

    void load(const Document &document)
    {
        window->canvas->load_document(document);
        window->_sync_dirty_state(true);
    }

private slots:
    void initTestCase() { prepare_test_case(); }

    void init()
    {
        QVERIFY(set_up());
        open_window();
    }

    void cleanup() { tear_down(); }

    void findings_window_selects_the_item_of_a_finding()
    {
        load(complete_care_label("CNPJ 44.038.188/0001-33"));
        QAction *check = menu_action(window->menuBar(), QStringLiteral("Conferir etiqueta"));
        QVERIFY(check);
        check->trigger();
        LabelCheckDialog *dialog = window->findChild<LabelCheckDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Conferir etiqueta"));
        QCOMPARE(dialog->findings_list->count(), 1);
        QVERIFY(dialog->findings_list->item(0)->text().startsWith("Erro: O CNPJ 44.038.188/0001-33"));
        QVERIFY(dialog->summary_label->text().startsWith("1 erro."));

        window->canvas->scene_obj->clear_selection_of_items();
        const QRect row = dialog->findings_list->visualItemRect(dialog->findings_list->item(0));
        QTest::mouseClick(dialog->findings_list->viewport(), Qt::LeftButton, {}, row.center());
        // The clicked finding keeps its text readable: dark ink across its row.
        QVERIFY(dialog->findings_list->item(0)->isSelected());
        const QImage shown = dialog->findings_list->viewport()->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                dark += qGray(shown.pixel(x, y)) < 110;
        QVERIFY2(dark > 40, qPrintable(QString::number(dark)));
        const QList<BaseDesignItem *> selected = window->canvas->selected_design_items();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0]->custom_role, QStringLiteral("manufacturer_cnpj"));

        // Fixing the label updates the open list.
        Record fix;
        fix["text"] = "CNPJ 44.038.188/0001-32";
        window->canvas->push_undo_state();
        selected[0]->set_properties(fix);
        window->canvas->notify_document_changed();
        QCOMPARE(dialog->findings_list->count(), 0);
        QCOMPARE(dialog->summary_label->text().left(27), QStringLiteral("Nenhum problema encontrado."));
    }

    void panel_button_opens_the_findings()
    {
        load(complete_care_label("CNPJ 44.038.188/0001-33"));
        QVERIFY(window->check_label_btn);
        QCOMPARE(window->check_label_btn->parentWidget(), window->floating_panel_host);
        QCOMPARE(window->check_label_btn->toolTip(), QStringLiteral("Conferir etiqueta"));
        QTest::mouseClick(window->check_label_btn, Qt::LeftButton);
        LabelCheckDialog *dialog = window->findChild<LabelCheckDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->findings_list->count(), 1);
    }

    // A character the font cannot draw and a picture that cannot be read
    // are in the list, each naming its item.
    void findings_window_lists_glyphs_and_pictures()
    {
        Document d = complete_care_label("CNPJ 44.038.188/0001-32");
        d.items[1]["text"] = "INDÚSTRIA BRASILEIRA \u0378";
        Record image;
        image["type"] = "image";
        image["x"] = 150.0;
        image["y"] = 120.0;
        image["w"] = 40.0;
        image["h"] = 40.0;
        image["path"] = dir->filePath(QStringLiteral("sumiu.png")).toStdString();
        d.items.push_back(image);
        load(d);
        window->open_label_check();
        LabelCheckDialog *dialog = window->findChild<LabelCheckDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        QStringList shown;
        for (int i = 0; i < dialog->findings_list->count(); ++i)
            shown << dialog->findings_list->item(i)->text();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].startsWith("Erro: O arquivo da imagem não pode ser lido") && shown[0].contains("sumiu.png"),
                 qPrintable(shown[0]));
        QVERIFY2(shown[1].startsWith(QStringLiteral("Aviso: O texto \"INDÚSTRIA BRASILEIRA \u0378\" tem o caractere "
                                                    "\"\u0378\" (U+0378)")),
                 qPrintable(shown[1]));
        QCOMPARE(dialog->findings()[1].items, QList<int>{1});
    }

    // The open window checks again for the print mode chosen in the menu
    // since it was opened.
    void findings_window_follows_the_print_mode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("context");
        QTest::newRow("driver") << "Usar impressão por driver"
                                << "(impressão por driver: pontos não conferidos)";
        QTest::newRow("zpl 203") << "Usar ZPL 203 dpi"
                                 << "(ZPL 203 dpi)";
        QTest::newRow("zpl 305") << "Usar ZPL 305 dpi"
                                 << "(ZPL 305 dpi)";
    }

    void findings_window_follows_the_print_mode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, context);
        window->_set_default_print_mode(mode == QLatin1String("Usar ZPL 305 dpi") ? PrintMode::Zpl203 : PrintMode::Zpl305);
        load(complete_care_label("CNPJ 44.038.188/0001-32"));
        window->open_label_check();
        LabelCheckDialog *dialog = window->findChild<LabelCheckDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!dialog->summary_label->text().endsWith(context));

        QAction *action = menu_action(window->menuBar(), mode);
        QVERIFY(action);
        action->trigger();
        dialog->recheck_button->click();
        QVERIFY2(dialog->summary_label->text().endsWith(context), qPrintable(dialog->summary_label->text()));
    }

    void print_asks_on_errors_data()
    {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("unreadable"); // "", "picture" or "symbol": a file of the label that is gone
        QTest::addColumn<bool>("ask_setting");
        QTest::addColumn<QString>("answer"); // "Sim", "Não" or "" when no question is expected
        QTest::addColumn<bool>("quantity_asked");
        QTest::addColumn<QString>("named"); // what the question names, once
        const QString wrong = QStringLiteral("CNPJ 44.038.188/0001-33");
        const QString right = QStringLiteral("CNPJ 44.038.188/0001-32");
        const QString digits = QStringLiteral("44.038.188/0001-33");
        QTest::newRow("error, print anyway") << wrong << "" << true << "Sim" << true << digits;
        QTest::newRow("error, do not print") << wrong << "" << true << "Não" << false << digits;
        QTest::newRow("error, question turned off") << wrong << "" << false << "" << true << "";
        QTest::newRow("no error") << right << "" << true << "" << true << "";
        // A character without a glyph is a warning, not an error.
        QTest::newRow("warning only") << "CNPJ 44.038.188/0001-32 \u0378"
                                      << "" << true << "" << true << "";
        // Placeholders never print without a question, even with it turned off.
        QTest::newRow("picture gone, question turned off, print anyway")
            << right << "picture" << false << "Sim" << true << "sumida.png";
        QTest::newRow("picture gone, do not print") << right << "picture" << false << "Não" << false << "sumida.png";
        QTest::newRow("symbol gone, with the check's question")
            << right << "symbol" << true << "Sim" << true << "07 - Sumido.svg";
        QTest::newRow("symbol gone, question turned off") << right << "symbol" << false << "Não" << false << "07 - Sumido.svg";
    }

    // In a ZPL mode, after the question the next dialog is the quantity.
    void print_asks_on_errors()
    {
        QFETCH(QString, cnpj);
        QFETCH(QString, unreadable);
        QFETCH(bool, ask_setting);
        QFETCH(QString, answer);
        QFETCH(bool, quantity_asked);
        QFETCH(QString, named);
        {
            QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
            app_settings::set_ask_on_check_errors(settings, ask_setting);
        }
        window->_set_default_print_mode(PrintMode::Zpl203);
        Document label = complete_care_label(cnpj.toUtf8().constData());
        if (unreadable == "picture") {
            Record image;
            image["type"] = "image";
            image["x"] = 20.0;
            image["y"] = 120.0;
            image["path"] = QDir::temp().filePath("norvix-nao-existe/sumida.png").toStdString();
            label.items.push_back(image);
        }
        for (Record &item : label.items)
            if (unreadable == "symbol" && item["type"] == "laundry_symbols")
                item["symbol_paths"][0] = "/norvix-nao-existe/1 Lavagem/07 - Sumido.svg";
        load(label);

        // Shared with the drivers, which may outlive this function when a
        // dialog they wait for never comes.
        auto question_text = std::make_shared<QString>();
        auto default_button = std::make_shared<QString>();
        auto quantity_seen = std::make_shared<bool>(false);
        auto arm_quantity = [quantity_seen] {
            // A short wait: when no quantity dialog comes, the driver is gone
            // before the next test.
            when_modal_appears(
                [quantity_seen](QWidget *modal) {
                    *quantity_seen = qobject_cast<QInputDialog *>(modal) != nullptr;
                    modal->close(); // cancel: nothing is sent
                },
                1500);
        };
        if (!answer.isEmpty()) {
            when_modal_appears([=](QWidget *modal) {
                for (QLabel *label : modal->findChildren<QLabel *>())
                    *question_text += label->text() + QLatin1Char('\n');
                for (QPushButton *button : modal->findChildren<QPushButton *>())
                    if (button->isDefault())
                        *default_button = button->text();
                arm_quantity();
                click_button(modal, answer);
            });
        } else {
            arm_quantity();
        }
        menu_action(window->menuBar(), QStringLiteral("Imprimir"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
        // Let an armed driver that found no dialog give up.
        if (!*quantity_seen)
            QTest::qWait(1700);

        if (!answer.isEmpty()) {
            QVERIFY2(question_text->contains("Imprimir assim mesmo?"), qPrintable(*question_text));
            QVERIFY2(question_text->count(named) == 1, qPrintable(*question_text));
            QCOMPARE(*default_button, QStringLiteral("Não"));
        }
        QCOMPARE(*quantity_seen, quantity_asked);
        // Refusing shows the findings.
        LabelCheckDialog *findings = window->findChild<LabelCheckDialog *>();
        QCOMPARE(findings && findings->isVisible(), answer == "Não");
    }

    void question_setting_from_the_findings_window()
    {
        load(complete_care_label("CNPJ 44.038.188/0001-33"));
        window->open_label_check();
        LabelCheckDialog *dialog = window->findChild<LabelCheckDialog *>();
        QVERIFY(dialog->ask_before_printing_check->isChecked());
        dialog->ask_before_printing_check->setChecked(false);
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        QVERIFY(!app_settings::ask_on_check_errors(settings));
        QCOMPARE(settings.value(settings_keys::PRINT_ASK_ON_CHECK_ERRORS).toBool(), false);
    }

    void preview_shows_the_printed_dots()
    {
        Document d = complete_care_label("CNPJ 44.038.188/0001-32");
        d.config.columns = 2;
        d.config.column_spacing_mm = 3;
        d.items.push_back(role_text_record("", "FORA DA ETIQUETA", 200, 20)); // sticks out on the right
        load(d);
        window->_set_default_print_mode(PrintMode::Zpl305);
        QAction *preview = menu_action(window->menuBar(), QStringLiteral("Visualizar impressão"));
        QVERIFY(preview);
        QCOMPARE(preview->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
        preview->trigger();
        PrintPreviewDialog *dialog = window->findChild<PrintPreviewDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Visualizar impressão"));
        const QImage expected = print_dots_image(compose_full_label_row(*window->canvas->scene_obj, 305));
        QCOMPARE(dialog->view->image(), expected);
        QCOMPARE(dialog->view->image().format(), QImage::Format_Mono);
        // The text outside is marked once per column.
        QCOMPARE(dialog->view->marks().size(), 2);
        QCOMPARE(dialog->view->marks()[0].severity, label_check::Severity::Erro);
        QVERIFY(dialog->view->marks()[1].rect.left() > expected.width() / 2);
        // It opens fitted to its window: the whole row shows and fills the
        // room in one direction (or shows at the largest opening zoom).
        const QSize room = dialog->scroll->viewport()->size();
        const QSize fitted = dialog->view->size();
        QVERIFY(fitted.width() <= room.width() && fitted.height() <= room.height());
        QVERIFY2(
            fitted.width() >= room.width() * 0.9 || fitted.height() >= room.height() * 0.9
                || dialog->view->zoom() == 4 * dialog->one_to_one_zoom(),
            qPrintable(
                QStringLiteral("%1x%2 in %3x%4").arg(fitted.width()).arg(fitted.height()).arg(room.width()).arg(room.height())));

        dialog->zoom_one_to_one();
        QCOMPARE(dialog->view->zoom() * dialog->devicePixelRatioF(), 1.0);
        QCOMPARE(dialog->view->size(), expected.size() / dialog->devicePixelRatioF());
        dialog->zoom_in();
        dialog->zoom_in();
        QCOMPARE(dialog->view->size(), expected.size() * 4 / dialog->devicePixelRatioF());
        // Drawn dot for dot: a printed dot is a black 4 × 4 block on screen.
        const QImage shown = dialog->view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int x = -1, y = -1;
        for (int yy = 0; yy < expected.height() && x < 0; ++yy)
            for (int xx = 0; xx < expected.width(); ++xx)
                if (expected.pixelIndex(xx, yy) == 1 && shown.pixel(xx * 4, yy * 4) != qRgb(255, 255, 255)) {
                    x = xx;
                    y = yy;
                    break;
                }
        QVERIFY(x >= 0);
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx)
                QCOMPARE(shown.pixel(x * 4 + dx, y * 4 + dy), qRgb(0, 0, 0));
        dialog->close();
    }

    void driver_preview_is_the_page()
    {
        Document d = complete_care_label("CNPJ 44.038.188/0001-32");
        d.config.columns = 2;
        d.config.column_spacing_mm = 3;
        d.config.margin_left_mm = 2;
        d.config.margin_right_mm = 2;
        load(d);
        window->_set_default_print_mode(PrintMode::Driver);
        window->open_print_preview();
        PrintPreviewDialog *dialog = window->findChild<PrintPreviewDialog *>();
        QVERIFY(dialog);
        // 127 × 50 mm at the printer's resolution (at most 300 dpi).
        const QImage &page = dialog->view->image();
        const double ratio = double(page.width()) / page.height();
        QVERIFY2(std::abs(ratio - 127.0 / 50.0) < 0.01, qPrintable(QString::number(ratio)));
        QVERIFY(page.height() <= int(50 / 25.4 * 300) + 1);
        QVERIFY(dialog->caption_label->text().contains("NorvixLabel"));
        dialog->close();
    }
};

QTEST_MAIN(TestLabelCheckWindow)
#include "test_label_check_window.moc"
