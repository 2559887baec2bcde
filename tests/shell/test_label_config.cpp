// The label configuration dialog and the main window's two geometry
// commands ("Configurar etiqueta" and "Configurar Margem de Costura"),
// with the dialogs driven for real.
#include "support/modal_driver.h"
#include "support/test_settings.h"
#include "support/window_fixture.h"

#include "base/app_paths.h"
#include "dialogs/label_config_dialog.h"
#include "editor/canvas_view.h"
#include "editor/text_item.h"
#include "model/document.h"
#include "model/project_io.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

// The field of the dialog that holds a value key.
QAbstractSpinBox *field(LabelConfigDialog &dialog, const QString &key)
{
    if (key == QLatin1String("width_mm"))
        return dialog.width_spin;
    if (key == QLatin1String("height_mm"))
        return dialog.height_spin;
    if (key == QLatin1String("columns"))
        return dialog.columns_spin;
    if (key == QLatin1String("margin_left_mm"))
        return dialog.margin_left_spin;
    if (key == QLatin1String("margin_right_mm"))
        return dialog.margin_right_spin;
    return dialog.column_spacing_spin;
}

// Replaces the whole text of a spin box by typing, as an operator does.
void type_into(QAbstractSpinBox *spin, const QString &text)
{
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Backspace);
    QTest::keyClicks(spin, text);
}

} // namespace

class TestLabelConfig : public QObject, private WindowFixture {
    Q_OBJECT

private:
    // Opens a project whose configuration is `config`, so that it is the saved state.
    void open_project_with(const LabelConfig &config, const QStringList &texts = {})
    {
        Document document;
        document.config = config;
        double x = 20;
        for (const QString &text : texts) {
            Record record = Record::object();
            record["type"] = "text";
            record["x"] = x;
            record["y"] = 25.0;
            record["text"] = text.toStdString();
            document.items.push_back(record);
            x += 70;
        }
        const QString file = dir->filePath(QStringLiteral("etiqueta.nvx"));
        ProjectIO::save(file, document);
        QVERIFY(window->open_project_path(file));
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10 - etiqueta.nvx"));
    }

private slots:
    void initTestCase() { prepare_test_case(); }

    void init()
    {
        QVERIFY(set_up());
        open_window();
    }

    void cleanup() { tear_down(); }

    // The range and decimals are in place before the value arrives.
    void dialog_holds_values_within_its_fields_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("width below the minimum") << "width_mm" << 5.0 << 10.0 << "10.00 mm";
        QTest::newRow("width with three decimals") << "width_mm" << 100.123 << 100.12 << "100.12 mm";
        QTest::newRow("width above the maximum") << "width_mm" << 1000.5 << 1000.0 << "1000.00 mm";
        QTest::newRow("height rounding up to the minimum") << "height_mm" << 9.999 << 10.0 << "10.00 mm";
        QTest::newRow("no columns") << "columns" << 0.0 << 1.0 << "1";
        QTest::newRow("twenty columns") << "columns" << 20.0 << 20.0 << "20";
        QTest::newRow("twenty-one columns") << "columns" << 21.0 << 20.0 << "20";
        QTest::newRow("left margin at its minimum") << "margin_left_mm" << -1000.0 << -1000.0 << "-1000.00 mm";
        QTest::newRow("left margin below it") << "margin_left_mm" << -1000.5 << -1000.0 << "-1000.00 mm";
        QTest::newRow("right margin negative") << "margin_right_mm" << -2.5 << -2.5 << "-2.50 mm";
        QTest::newRow("negative column spacing") << "column_spacing_mm" << -0.5 << 0.0 << "0.00 mm";
        QTest::newRow("column spacing rounded") << "column_spacing_mm" << 3.456 << 3.46 << "3.46 mm";
    }

    void dialog_holds_values_within_its_fields()
    {
        QFETCH(QString, key);
        QFETCH(double, given);
        QFETCH(double, value);
        QFETCH(QString, shown);
        LabelConfig config;
        Record values = config.to_dict();
        values[key.toStdString()] = given;
        const LabelConfig asked = LabelConfig::from_dict(values);
        LabelConfigDialog dialog(nullptr, asked.width_mm, asked.height_mm, key == QLatin1String("columns") ? int(given) : 1,
                                 asked.margin_left_mm, asked.margin_right_mm, asked.column_spacing_mm);
        QString text, title;
        when_modal_appears([&](QWidget *modal) {
            title = modal->windowTitle();
            text = field(dialog, key)->text();
            click_button(modal, QStringLiteral("OK"));
        });

        QCOMPARE(dialog.exec(), int(QDialog::Accepted));

        QCOMPARE(title, QStringLiteral("Configurar etiqueta"));
        QCOMPARE(text, shown);
        const Record result = dialog.values();
        QCOMPARE(result[key.toStdString()].get<double>(), value);
        if (key == QLatin1String("columns"))
            QVERIFY(result["columns"].is_number_integer());
    }

    void width_field_takes_the_first_keys()
    {
        LabelConfigDialog dialog(nullptr, 100.0, 60.0, 1, 0.0, 0.0, 0.0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        QTRY_VERIFY(dialog.width_spin->hasFocus());
        auto *editor = dialog.width_spin->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->selectedText(), editor->text());

        QTest::keyClicks(dialog.width_spin, QStringLiteral("55"));
        QCOMPARE(dialog.width_spin->value(), 55.0);
    }

    // A value typed outside a field's range and confirmed is not dropped: the
    // field takes the nearest allowed value and shows it before the dialog closes.
    void typed_values_outside_the_range_are_corrected_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("confirm"); // "enter" or "OK"
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("width 5, Enter") << "width_mm"
                                        << "5"
                                        << "enter" << 10.0 << "10.00 mm";
        QTest::newRow("width 5, OK") << "width_mm"
                                     << "5"
                                     << "OK" << 10.0 << "10.00 mm";
        QTest::newRow("height 3, Enter") << "height_mm"
                                         << "3"
                                         << "enter" << 10.0 << "10.00 mm";
        QTest::newRow("no columns, Enter") << "columns"
                                           << "0"
                                           << "enter" << 1.0 << "1";
        QTest::newRow("width 55, Enter") << "width_mm"
                                         << "55"
                                         << "enter" << 55.0 << "55.00 mm";
        QTest::newRow("width 12.5, OK") << "width_mm"
                                        << "12.5"
                                        << "OK" << 12.5 << "12.50 mm";
    }

    void typed_values_outside_the_range_are_corrected()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, confirm);
        QFETCH(double, value);
        QFETCH(QString, shown);
        LabelConfigDialog dialog(nullptr, 100.0, 60.0, 1, 0.0, 0.0, 0.0);
        QAbstractSpinBox *spin = field(dialog, key);
        QString shown_on_closing;
        connect(&dialog, &QDialog::accepted, &dialog, [&] { shown_on_closing = spin->text(); });
        when_modal_appears([&](QWidget *modal) {
            spin->setFocus();
            type_into(spin, typed);
            if (confirm == QLatin1String("enter"))
                QTest::keyClick(spin, Qt::Key_Return);
            else
                click_button(modal, QStringLiteral("OK"));
            if (modal->isVisible())
                qobject_cast<QDialog *>(modal)->reject();
        });

        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(shown_on_closing, shown);
        QCOMPARE(dialog.values()[key.toStdString()].get<double>(), value);
    }

    void seam_margin_field_opens_selected()
    {
        QString selected, text;
        bool focused = false;
        when_modal_appears([&](QWidget *modal) {
            auto *spin = modal->findChild<QDoubleSpinBox *>();
            if (!spin) {
                modal->close();
                return;
            }
            QTRY_VERIFY(spin->hasFocus());
            focused = spin->hasFocus();
            auto *editor = spin->findChild<QLineEdit *>();
            selected = editor ? editor->selectedText() : QString();
            text = editor ? editor->text() : QString();
            // Typing replaces the margin at once.
            QTest::keyClicks(spin, QStringLiteral("3"));
            click_button(modal, QStringLiteral("OK"));
        });
        window->configure_seam_margin();
        QVERIFY(focused);
        QCOMPARE(selected, text);
        QCOMPARE(window->canvas->config().seam_margin_mm, 3.0);
    }

    void configure_label_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("earlier_edit");
        QTest::newRow("OK after an earlier edit") << "OK" << true;
        QTest::newRow("OK with nothing to undo") << "OK" << false;
        QTest::newRow("Cancelar") << "Cancelar" << true;
    }

    void configure_label()
    {
        QFETCH(QString, answer);
        QFETCH(bool, earlier_edit);
        LabelConfig before;
        before.duplex_mode = true;
        before.seam_margin_mm = 3.5;
        before.margin_left_mm = 1.25;
        open_project_with(before, {QStringLiteral("fica")});
        CanvasView *canvas = window->canvas;
        if (earlier_edit)
            canvas->add_centered_text_item(QStringLiteral("depois"));
        const int snapshots = canvas->editor()->undo_stack()->index();
        const QPointF fixed = canvas->design_items().last()->pos();
        QList<double> shown;
        when_modal_appears([&](QWidget *modal) {
            auto *dialog = qobject_cast<LabelConfigDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            shown = {dialog->width_spin->value(), dialog->height_spin->value(), double(dialog->columns_spin->value()),
                     dialog->margin_left_spin->value()};
            type_into(dialog->width_spin, QStringLiteral("80"));
            type_into(dialog->height_spin, QStringLiteral("40"));
            dialog->columns_spin->setValue(3);
            dialog->column_spacing_spin->setValue(2);
            click_button(dialog, answer);
        });

        window->configure_label();

        QCOMPARE(shown, (QList<double>{100, 60, 1, 1.25}));
        QCOMPARE(canvas->editor()->undo_stack()->index(), snapshots);
        QCOMPARE(canvas->design_items().last()->pos(), fixed);
        const LabelConfig &now = canvas->config();
        if (answer == QLatin1String("Cancelar")) {
            QCOMPARE(now, before);
            return;
        }
        LabelConfig expected = before;
        expected.width_mm = 80;
        expected.height_mm = 40;
        expected.columns = 3;
        expected.column_spacing_mm = 2;
        QCOMPARE(now, expected);
        QCOMPARE(canvas->label_item()->rect().width(), 80 * 3.78);
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));

        // The new geometry goes with the edit before it, or stays when there is none.
        canvas->undo();
        QCOMPARE(canvas->config(), earlier_edit ? before : expected);
    }

    void configure_seam_margin_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("2.26 shows as 2.3 and is stored so") << 2.26 << ""
                                                            << "OK"
                                                            << "2.3 mm" << 2.3 << "Margem de costura configurada: 2.3 mm";
        QTest::newRow("the value already set") << 2.5 << ""
                                               << "OK"
                                               << "2.5 mm" << 2.5 << "";
        QTest::newRow("the value already set, typed") << 2.5 << "2.5"
                                                      << "OK"
                                                      << "2.5 mm" << 2.5 << "";
        QTest::newRow("a new value") << 2.5 << "4"
                                     << "OK"
                                     << "2.5 mm" << 4.0 << "Margem de costura configurada: 4.0 mm";
        QTest::newRow("one decimal only") << 0.0 << "1.27"
                                          << "OK"
                                          << "0.0 mm" << 1.2 << "Margem de costura configurada: 1.2 mm";
        QTest::newRow("back to zero") << 2.5 << "0"
                                      << "OK"
                                      << "2.5 mm" << 0.0 << "Margem de costura configurada: 0.0 mm";
        QTest::newRow("cancelled") << 2.5 << "4"
                                   << "Cancelar"
                                   << "2.5 mm" << 2.5 << "";
        QTest::newRow("a negative stored value counts as zero") << -3.0 << ""
                                                                << "OK"
                                                                << "0.0 mm" << -3.0 << "";
    }

    void configure_seam_margin()
    {
        QFETCH(double, stored);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        QFETCH(double, result);
        QFETCH(QString, message);
        LabelConfig config;
        config.seam_margin_mm = stored;
        open_project_with(config);
        CanvasView *canvas = window->canvas;
        QString title, label, text;
        when_modal_appears([&](QWidget *modal) {
            title = modal->windowTitle();
            if (QLabel *caption = modal->findChild<QLabel *>())
                label = caption->text();
            auto *spin = modal->findChild<QDoubleSpinBox *>();
            if (!spin) {
                modal->close();
                return;
            }
            text = spin->text();
            if (!typed.isEmpty())
                type_into(spin, typed);
            click_button(modal, answer);
        });

        window->configure_seam_margin();

        QCOMPARE(title, QStringLiteral("Configurar Margem de Costura"));
        QCOMPARE(label, QStringLiteral("Informe a margem de segurança para costura (mm):"));
        QCOMPARE(text, shown);
        QCOMPARE(canvas->config().seam_margin_mm, result);
        QCOMPARE(window->statusBar()->currentMessage(), message);
        const bool changed = !message.isEmpty();
        QCOMPARE(canvas->editor()->undo_stack()->index(), changed ? 1 : 0);
        QCOMPARE(window->windowTitle(),
                 changed ? QStringLiteral("Norvix v10 - etiqueta.nvx *") : QStringLiteral("Norvix v10 - etiqueta.nvx"));
        if (!changed)
            return;

        // Closing now asks about the change.
        QString question;
        when_modal_appears([&](QWidget *modal) {
            for (QLabel *caption : modal->findChildren<QLabel *>())
                if (caption->wordWrap())
                    question = caption->text();
            click_button(modal, QStringLiteral("Cancelar"));
        });
        QVERIFY(!window->close());
        QCOMPARE(question, QStringLiteral("Deseja Salvar as Alterações?"));

        canvas->undo();
        QCOMPARE(canvas->config().seam_margin_mm, stored);
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10 - etiqueta.nvx"));
    }
};

QTEST_MAIN(TestLabelConfig)
#include "test_label_config.moc"
