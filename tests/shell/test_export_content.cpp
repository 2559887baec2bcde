// Labels for export through the window's assistants: the composition and
// the origin written in the chosen languages and opened again with their
// rows and languages, and the care instructions in words that follow the
// symbols when the operator agrees.
#include "support/modal_driver.h"
#include "support/window_fixture.h"

#include "dialogs/care_symbols_wizard_dialog.h"
#include "dialogs/composition_dialog.h"
#include "dialogs/content_languages_box.h"
#include "dialogs/origin_product_dialog.h"
#include "editor/canvas_view.h"
#include "editor/document_editor.h"
#include "editor/label_scene.h"
#include "editor/laundry_symbols_group_item.h"
#include "editor/text_item.h"
#include "rules/content_languages.h"
#include "shell/main_window.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

namespace {

using content_languages::Choice;
using content_languages::Language;

void remember_languages(const Choice &choice)
{
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
    content_languages::write_choice(settings, choice);
}

Choice remembered_languages()
{
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
    return content_languages::read_choice(settings);
}

QList<TextItem *> blocks_of(MainWindow &window, const QString &role)
{
    QList<TextItem *> blocks;
    for (BaseDesignItem *item : window.canvas->design_items())
        if (auto *text = qgraphicsitem_cast<TextItem *>(item); text && text->custom_role == role)
            blocks << text;
    return blocks;
}

QStringList rows_of(const CompositionDialog &dialog)
{
    QStringList rows;
    for (const CompositionDialog::Row &row : dialog.rows)
        rows << QString::number(row.percent_spin->value()) + QLatin1Char('|') + row.material_edit->text();
    return rows;
}

// Chooses the files named in each of the five steps and walks to the last one.
void choose_symbols(CareSymbolsWizardDialog *wizard, const QList<QStringList> &per_step)
{
    for (int step = 0; step < 5; ++step) {
        for (const QString &name : per_step.value(step))
            for (const auto &[path, button] : wizard->symbol_buttons())
                if (QFileInfo(path).fileName() == name)
                    button->click();
        if (step < 4)
            wizard->next_button->click();
    }
}

const QList<QStringList> FIVE{{"07 - Lavagem a 40 °C.svg"},
                              {"03 - Não alvejar.svg"},
                              {"03 - Não usar secadora.svg"},
                              {"02 - Passar a ferro até 150 °C.svg"},
                              {"05 - Não limpar a seco.svg"}};

} // namespace

class TestExportContent : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { prepare_test_case(); }
    void init() { QVERIFY(set_up()); }
    void cleanup() { tear_down(); }

    void composition_in_three_languages_opens_with_its_rows()
    {
        remember_languages({{Language::Portuguese, Language::Spanish, Language::English}, false});
        open_window();
        answer_modals({[](QWidget *modal) {
            auto *dialog = qobject_cast<CompositionDialog *>(modal);
            QVERIFY(dialog->languages_box->spanish_check->isChecked());
            dialog->rows[0].percent_spin->setValue(95);
            dialog->_add_row(5.0, QStringLiteral("elastano"));
            dialog->insert_btn->click();
        }});
        QVERIFY(window->open_composition_dialog());
        const QList<TextItem *> blocks = blocks_of(*window, QStringLiteral("composition"));
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first()->text, QStringLiteral("COMPOSIÇÃO / COMPOSICIÓN / COMPOSITION:\n95% ALGODÃO / ALGODÓN / COTTON\n"
                                                      "5% ELASTANO / ELASTANE"));

        // Opened again with Portuguese alone remembered: the block's own languages and rows.
        remember_languages(Choice{});
        QStringList rows;
        bool spanish = false;
        bool english = false;
        answer_modals({[&](QWidget *modal) {
            auto *dialog = qobject_cast<CompositionDialog *>(modal);
            rows = rows_of(*dialog);
            spanish = dialog->languages_box->spanish_check->isChecked();
            english = dialog->languages_box->english_check->isChecked();
            // One language per line, chosen now, is remembered for the next assistants.
            dialog->languages_box->one_per_line_check->setChecked(true);
            dialog->languages_box->spanish_check->setChecked(false);
            dialog->insert_btn->click();
        }});
        blocks.first()->setSelected(true);
        QVERIFY(window->open_composition_dialog(blocks.first()));
        QCOMPARE(rows, (QStringList{"95|ALGODÃO", "5|ELASTANO"}));
        QVERIFY(spanish && english);
        QCOMPARE(blocks.first()->text,
                 QStringLiteral("COMPOSIÇÃO:\n95% ALGODÃO\n5% ELASTANO\nCOMPOSITION:\n95% COTTON\n5% ELASTANE"));
        QCOMPARE(remembered_languages(), (Choice{{Language::Portuguese, Language::English}, true}));
    }

    void origin_in_two_languages_opens_on_its_ready_text()
    {
        remember_languages({{Language::Portuguese, Language::Spanish}, true});
        open_window();
        answer_modals({[](QWidget *modal) {
            auto *dialog = qobject_cast<OriginProductDialog *>(modal);
            dialog->option_buttons.value(QStringLiteral("FEITO NO BRASIL"))->click();
            QCOMPARE(dialog->text_for_label(), QStringLiteral("FEITO NO BRASIL\nHECHO EN BRASIL"));
            dialog->insert_button->click();
        }});
        QVERIFY(window->open_product_origin_dialog());
        TextItem *origin = blocks_of(*window, QStringLiteral("product_origin")).value(0);
        QVERIFY(origin);
        QCOMPARE(origin->text, QStringLiteral("FEITO NO BRASIL\nHECHO EN BRASIL"));

        bool ready_text_chosen = false;
        answer_modals({[&](QWidget *modal) {
            auto *dialog = qobject_cast<OriginProductDialog *>(modal);
            ready_text_chosen = dialog->option_buttons.value(QStringLiteral("FEITO NO BRASIL"))->isChecked()
                                && dialog->custom_edit->toPlainText().isEmpty();
            dialog->languages_box->english_check->setChecked(true);
            dialog->languages_box->one_per_line_check->setChecked(false);
            dialog->insert_button->click();
        }});
        QVERIFY(window->open_product_origin_dialog(origin));
        QVERIFY(ready_text_chosen);
        QCOMPARE(origin->text, QStringLiteral("FEITO NO BRASIL / HECHO EN BRASIL / MADE IN BRAZIL"));
    }

    void care_instructions_follow_the_symbols_when_asked()
    {
        // The shipped symbol files, in the application folder's assets.
        const QStringList folders{"1 Lavagem", "2 Alvejamento", "3 Secagem", "4 Passadoria", "5 Limpeza Profissional"};
        QList<QStringList> files = FIVE;
        files[0] << QStringLiteral("10 - Lavagem a 30 °C.svg");
        for (int step = 0; step < 5; ++step) {
            QVERIFY(QDir().mkpath(path("app/Assets/" + folders[step])));
            for (const QString &name : files[step])
                QVERIFY(QFile::copy(QStringLiteral(NORVIX_SOURCE_ASSETS_DIR) + '/' + folders[step] + '/' + name,
                                    path("app/Assets/" + folders[step] + '/' + name)));
        }
        remember_languages({{Language::Portuguese, Language::English}, false});
        open_window();
        answer_modals({[](QWidget *modal) {
            auto *wizard = qobject_cast<CareSymbolsWizardDialog *>(modal);
            choose_symbols(wizard, FIVE);
            QVERIFY(wizard->instructions_check && wizard->instructions_check->isVisible());
            wizard->instructions_check->setChecked(true);
            wizard->finish_button->click();
        }});
        window->open_care_symbols_wizard();
        TextItem *instructions = blocks_of(*window, QStringLiteral("care_instructions")).value(0);
        QVERIFY(instructions);
        const QString five = QStringLiteral("LAVAR A 40 °C / WASH AT 40 °C\nNÃO ALVEJAR / DO NOT BLEACH\n"
                                            "NÃO USAR SECADORA / DO NOT TUMBLE DRY\n"
                                            "PASSAR A FERRO ATÉ 150 °C / IRON AT UP TO 150 °C\n"
                                            "NÃO LIMPAR A SECO / DO NOT DRY CLEAN");
        QCOMPARE(instructions->text, five);
        QVERIFY(instructions->custom_sequence > 0);
        LaundrySymbolsGroupItem *group = nullptr;
        for (BaseDesignItem *item : window->canvas->design_items())
            if (!group)
                group = qgraphicsitem_cast<LaundrySymbolsGroupItem *>(item);
        QVERIFY(group);

        // Another washing symbol: asked, and "Não" leaves the words as they were.
        const auto another_wash = [](QWidget *modal) {
            auto *wizard = qobject_cast<CareSymbolsWizardDialog *>(modal);
            QVERIFY(!wizard->instructions_check);
            QCOMPARE(wizard->instruction_languages(), (Choice{{Language::Portuguese, Language::English}, false}));
            choose_symbols(wizard, {{"07 - Lavagem a 40 °C.svg", "10 - Lavagem a 30 °C.svg"}});
            wizard->finish_button->click();
        };
        QString question;
        answer_modals({another_wash, [&](QWidget *box) {
                           question = qobject_cast<QMessageBox *>(box) ? qobject_cast<QMessageBox *>(box)->text() : QString();
                           QVERIFY(click_button(box, QStringLiteral("Não")));
                       }});
        window->open_care_symbols_wizard(group);
        QVERIFY2(question.contains(QStringLiteral("Instruções de cuidado")), qPrintable(question));
        QCOMPARE(instructions->text, five);

        // Opened again with the same symbols: the words still differ, and "Sim"
        // writes them in one undo step (the unchanged group adds none).
        const int steps = window->canvas->editor()->undo_stack()->count();
        answer_modals({[](QWidget *modal) {
                           choose_symbols(qobject_cast<CareSymbolsWizardDialog *>(modal), {});
                           qobject_cast<CareSymbolsWizardDialog *>(modal)->finish_button->click();
                       },
                       [](QWidget *box) { QVERIFY(click_button(box, QStringLiteral("Sim"))); }});
        window->open_care_symbols_wizard(group);
        QVERIFY2(instructions->text.startsWith(QStringLiteral("LAVAR A 30 °C / WASH AT 30 °C\nNÃO ALVEJAR")),
                 qPrintable(instructions->text));
        QCOMPARE(window->canvas->editor()->undo_stack()->count(), steps + 1);
    }
};

QTEST_MAIN(TestExportContent)
#include "test_export_content.moc"
