// The composition and grade assistants: their dialogs and the main window's
// flows, driven for real through the modal dialogs.
#include "support/modal_driver.h"
#include "support/window_fixture.h"

#include "base/app_settings.h"
#include "dialogs/composition_dialog.h"
#include "dialogs/confirm_delete_dialog.h"
#include "dialogs/eliding_push_button.h"
#include "dialogs/grade_dialog.h"
#include "dialogs/long_text_display.h"
#include "editor/canvas_view.h"
#include "editor/text_item.h"
#include "model/record_values.h"
#include "shell/main_window.h"

#include <QCheckBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QUndoStack>
#include <QtTest>

namespace {

// Gives the dialog the rows written as "percent|material", in display order.
void set_rows(CompositionDialog &dialog, const QStringList &rows)
{
    while (dialog.rows.size() < std::size_t(rows.size()))
        dialog.add_btn->click();
    while (dialog.rows.size() > std::size_t(rows.size()))
        dialog.rows.back().remove_btn->click();
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList parts = rows[i].split(QLatin1Char('|'));
        dialog.rows[i].percent_spin->setValue(parts[0].toDouble());
        dialog.rows[i].material_edit->setText(parts[1]);
    }
}

QStringList row_texts(const CompositionDialog &dialog)
{
    QStringList result;
    for (const CompositionDialog::Row &row : dialog.rows)
        result.append(QString::number(row.percent_spin->value()) + QLatin1Char('|') + row.material_edit->text());
    return result;
}

// The preview's markup without the zero-width spaces that let long lines wrap.
QString shown_preview(const CompositionDialog &dialog) { return dialog.preview_label->text().remove(QChar(0x200B)); }

QStringList stored_grades()
{
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
    return app_settings::text_list(settings, settings_keys::GRADE_OPTIONS);
}

void store_grades(const QVariant &value)
{
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
    settings.setValue(settings_keys::GRADE_OPTIONS, value);
    settings.sync();
}

QStringList checked_grades(const GradeDialog &dialog)
{
    QStringList checked;
    for (auto it = dialog._buttons.cbegin(); it != dialog._buttons.cend(); ++it)
        if (it.value()->isChecked())
            checked.append(it.key());
    return checked;
}

// Answers a warning box: records its title and text and presses its button.
std::function<void(QWidget *)> read_warning(QString *title, QString *text)
{
    return [title, text](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box) {
            *title = box->windowTitle();
            *text = box->text();
        }
        modal->close();
    };
}

// A size of `length` letters, A to Z over and over.
QString letters(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(QChar(u'A' + i % 26));
    return text;
}

QString without_break_marks(QString text) { return text.remove(QChar(0x200B)); }

// True when `widget` lies wholly inside `area`'s visible width.
bool within_width_of(const QWidget *widget, const QWidget *area)
{
    const QRect rect(widget->mapTo(area, QPoint(0, 0)), widget->size());
    return rect.left() >= 0 && rect.right() < area->width();
}

// Turns the settings file into a folder for as long as it lives: nothing can write it, root included.
class BlockedSettingsFile {
public:
    BlockedSettingsFile()
    {
        _file = QSettings(QStringLiteral("Morvane"), QStringLiteral("Norvix")).fileName();
        QFile::remove(_file);
        QDir().mkpath(_file);
    }
    ~BlockedSettingsFile() { QDir(_file).removeRecursively(); }

private:
    QString _file;
};

TextItem *only_text_item(CanvasView *canvas)
{
    const QList<BaseDesignItem *> items = canvas->design_items();
    return items.size() == 1 ? qgraphicsitem_cast<TextItem *>(items.first()) : nullptr;
}

} // namespace

class TestCompositionGradeDialogs : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { prepare_test_case(); }
    void init() { QVERIFY(set_up()); }
    void cleanup() { tear_down(); }

    // --- Composition dialog --------------------------------------------------

    void composition_opens_with_one_cotton_row()
    {
        CompositionDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Adicionar Composição"));
        QCOMPARE(row_texts(dialog), QStringList{QStringLiteral("100|ALGODÃO")});
        QVERIFY(dialog.legend_check->isChecked());
        QVERIFY(!dialog.rows[0].remove_btn->isEnabled());
        QVERIFY(dialog.insert_btn->isEnabled());
        QCOMPARE(dialog.rows[0].percent_spin->decimals(), 2);
        QCOMPARE(dialog.rows[0].percent_spin->suffix(), QStringLiteral("%"));
        QCOMPARE(dialog.rows[0].percent_spin->singleStep(), 1.0);

        when_modal_appears([](QWidget *modal) { click_button(modal, QStringLiteral("Inserir")); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.selected_text(), QStringLiteral("COMPOSIÇÃO:\n100% ALGODÃO"));
    }

    void added_rows_take_the_remaining_percentage()
    {
        CompositionDialog dialog;
        dialog.rows[0].percent_spin->setValue(60);
        dialog.add_btn->click();
        QCOMPARE(dialog.rows.size(), std::size_t(2));
        QCOMPARE(dialog.rows[1].percent_spin->value(), 40.0);
        QCOMPARE(dialog.rows[1].material_edit->text(), QString());
        QVERIFY(dialog.rows[0].remove_btn->isEnabled() && dialog.rows[1].remove_btn->isEnabled());
        dialog.add_btn->click();
        QCOMPARE(dialog.rows[2].percent_spin->value(), 0.0);

        dialog.rows[0].remove_btn->click();
        dialog.rows[0].remove_btn->click();
        QCOMPARE(dialog.rows.size(), std::size_t(1));
        QVERIFY(!dialog.rows[0].remove_btn->isEnabled());
        dialog.rows[0].remove_btn->click();
        QCOMPARE(dialog.rows.size(), std::size_t(1));
    }

    void composition_accept_checks_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("legend");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("text");
        QTest::newRow("thirds short by one hundredth")
            << QStringList{"33.33|viscose", "33.33|modal", "33.33|liocel"} << true
            << "A composição precisa totalizar 100%. Total atual: 99,99%.\nFaltam 0,01% para completar 100%."
            << "";
        QTest::newRow("thirds completed") << QStringList{"33.33|viscose", "33.33|modal", "33.34|liocel"} << false << ""
                                          << "33,34% LIOCEL\n33,33% VISCOSE\n33,33% MODAL";
        QTest::newRow("over by ten") << QStringList{"70|algodão", "40|seda"} << true
                                     << "A composição precisa totalizar 100%. Total atual: 110%.\nO total passou 10% de 100%."
                                     << "";
        QTest::newRow("legend on, no material")
            << QStringList{"100|  "} << true << "Informe ao menos um material para inserir a composição."
            << "";
        QTest::newRow("a share without material, named by its row")
            << QStringList{"60|algodão", "40|  "} << true
            << "A linha 2 tem 40% e nenhum material. Informe o material ou remova a linha."
            << "";
        QTest::newRow("a fibre entered twice")
            << QStringList{"50|algodão", "50|ALGODAO"} << true
            << "O material ALGODÃO aparece nas linhas 1 e 2. Junte os percentuais em uma só linha."
            << "";
        QTest::newRow("longer than a label's text")
            << QStringList{"50|" + QString(6000, QLatin1Char('a')), "50|" + QString(6000, QLatin1Char('b'))} << true
            << "A composição tem 12.021 caracteres, e o texto de uma etiqueta pode ter no máximo 10.000. "
               "Encurte os materiais."
            << "";
        QTest::newRow("accents, decimals, zero share last")
            << QStringList{"0|elastano", "45.5|algodão", "54.5|  poliéster  "} << true << ""
            << "COMPOSIÇÃO:\n54,5% POLIÉSTER\n45,5% ALGODÃO\nELASTANO";
    }

    void composition_accept_checks()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, legend);
        QFETCH(QString, warning);
        QFETCH(QString, text);
        CompositionDialog dialog;
        QString title, shown;
        bool stayed_open = false;
        QList<std::function<void(QWidget *)>> steps{[&](QWidget *modal) {
            set_rows(dialog, rows);
            dialog.legend_check->setChecked(legend);
            click_button(modal, QStringLiteral("Inserir"));
            stayed_open = dialog.isVisible();
            if (stayed_open)
                click_button(modal, QStringLiteral("Cancelar"));
        }};
        if (!warning.isEmpty())
            steps.append(read_warning(&title, &shown));
        answer_modals(steps);

        const int result = dialog.exec();

        QCOMPARE(shown, warning);
        if (warning.isEmpty()) {
            QCOMPARE(result, int(QDialog::Accepted));
            QCOMPARE(dialog.selected_text(), text);
        } else {
            QCOMPARE(title, QStringLiteral("Adicionar Composição"));
            QVERIFY(stayed_open);
            QCOMPARE(result, int(QDialog::Rejected));
            QCOMPARE(row_texts(dialog).size(), rows.size());
        }
    }

    void nothing_to_insert_without_legend_and_material()
    {
        CompositionDialog dialog;
        dialog.rows[0].material_edit->clear();
        QVERIFY(dialog.insert_btn->isEnabled());
        dialog.legend_check->setChecked(false);
        QCOMPARE(dialog.preview_label->text(), QStringLiteral("Nenhuma composição informada"));
        QVERIFY(!dialog.insert_btn->isEnabled());
        dialog.rows[0].material_edit->setText(QStringLiteral("seda"));
        QVERIFY(dialog.insert_btn->isEnabled());
        QVERIFY(shown_preview(dialog).contains(QStringLiteral("100%&nbsp;SEDA")));
    }

    void preview_shows_markup_as_text()
    {
        CompositionDialog dialog;
        dialog.rows[0].material_edit->setText(QStringLiteral("<b>seda</b> & lã"));
        const QString preview = shown_preview(dialog);
        QVERIFY2(preview.contains(QStringLiteral("100%&nbsp;&lt;B&gt;SEDA&lt;/B&gt;&nbsp;&amp;&nbsp;LÃ")), qPrintable(preview));
        QVERIFY(preview.contains(QStringLiteral("COMPOSIÇÃO:<br/>")));
        QVERIFY(preview.contains(QStringLiteral("line-height:0.80")));
    }

    void composition_read_back_into_rows_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("legend");
        QTest::newRow("both decimal marks") << "Composição:\n45,5 % Algodão\n54.5% Viscose"
                                            << QStringList{"45.5|ALGODÃO", "54.5|VISCOSE"} << true;
        QTest::newRow("legend and row on one line")
            << "COMPOSIÇÃO: 100% ALGODÃO" << QStringList{"0|COMPOSIÇÃO: 100% ALGODÃO"} << false;
        QTest::newRow("percent alone") << "50%" << QStringList{"0|50%"} << false;
        QTest::newRow("fields limit and round")
            << "150%\tseda\n33,337 %  linho   puro" << QStringList{"100|SEDA", "33.34|LINHO PURO"} << false;
        QTest::newRow("only a legend gives the default row") << "COMPOSICAO" << QStringList{"100|ALGODÃO"} << true;
    }

    void composition_read_back_into_rows()
    {
        QFETCH(QString, initial);
        QFETCH(QStringList, rows);
        QFETCH(bool, legend);
        CompositionDialog dialog(nullptr, initial);
        QCOMPARE(row_texts(dialog), rows);
        QCOMPARE(dialog.legend_check->isChecked(), legend);
    }

    void hundreds_of_hand_typed_lines_open_as_rows()
    {
        QStringList lines{QStringLiteral("Composição:")};
        for (int i = 0; i < 300; ++i)
            lines.append(QStringLiteral("  %1 %\tfio  %2 ").arg(i % 2 ? QStringLiteral("0,333") : QStringLiteral("250")).arg(i));
        CompositionDialog dialog(nullptr, lines.join(QLatin1Char('\n')));
        QCOMPARE(dialog.rows.size(), std::size_t(300));
        QCOMPARE(dialog.rows[0].percent_spin->value(), 100.0);
        QCOMPARE(dialog.rows[1].percent_spin->value(), 0.33);
        QCOMPARE(dialog.rows[299].material_edit->text(), QStringLiteral("FIO 299"));
        QVERIFY(dialog.rows[0].remove_btn->isEnabled());
    }

    void material_field_completes_fibre_names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("without accent") << "algod" << QStringList{"ALGODÃO"};
        QTest::newRow("lower case with accent") << "poliés" << QStringList{"POLIÉSTER"};
        QTest::newRow("short word with tilde") << "LA" << QStringList{"LÃ"};
        QTest::newRow("several") << "elast" << QStringList{"ELASTANO", "ELASTODIENO", "ELASTOMULTIÉSTER"};
        QTest::newRow("unknown fibre") << "fibra nova" << QStringList{};
    }

    void material_field_completes_fibre_names()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        CompositionDialog dialog;
        QCompleter *completer = dialog.rows[0].material_edit->completer();
        QVERIFY(completer);
        completer->setCompletionPrefix(typed);
        QStringList found;
        for (bool more = completer->setCurrentRow(0); more; more = completer->setCurrentRow(completer->currentRow() + 1))
            found.append(completer->currentCompletion());
        QCOMPARE(found, offered);
    }

    void free_material_text_is_composed_as_typed()
    {
        CompositionDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit *material = dialog.rows[0].material_edit;
        material->clear();
        material->setFocus();
        QTest::keyClicks(material, QStringLiteral("fibra  de bambu"));
        QCOMPARE(dialog.selected_text(), QStringLiteral("COMPOSIÇÃO:\n100% FIBRA DE BAMBU"));
        dialog.reject();
    }

    void enter_in_a_material_field_inserts_instead_of_removing_a_row()
    {
        CompositionDialog dialog;
        set_rows(dialog, {QStringLiteral("60|algodão"), QStringLiteral("40|seda")});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.rows[0].material_edit->setFocus();
        QTest::keyClick(dialog.rows[0].material_edit, Qt::Key_Return);
        QCOMPARE(dialog.rows.size(), std::size_t(2));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void refused_row_is_brought_into_view()
    {
        CompositionDialog dialog;
        QStringList rows;
        for (int i = 0; i < 30; ++i)
            rows.append(i == 24 ? QStringLiteral("4|") : QStringLiteral("3.2|fibra %1").arg(i));
        set_rows(dialog, rows);
        QString shown;
        bool focused = false, in_view = false;
        QString dummy;
        answer_modals({[&](QWidget *modal) {
                           click_button(modal, QStringLiteral("Inserir"));
                           focused = dialog.focusWidget() == dialog.rows[24].material_edit;
                           in_view = !dialog.rows[24].card->visibleRegion().isEmpty();
                           click_button(modal, QStringLiteral("Cancelar"));
                       },
                       read_warning(&dummy, &shown)});
        dialog.exec();
        QCOMPARE(shown, QStringLiteral("A linha 25 tem 4% e nenhum material. Informe o material ou remova a linha."));
        QVERIFY(focused);
        QVERIFY(in_view);
    }

    // The field shows and reads Brazilian numbers whatever the default locale.
    void percentage_field_reads_both_decimal_marks_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::newRow("C, comma") << "C"
                                  << "33,5";
        QTest::newRow("C, point") << "C"
                                  << "33.5";
        QTest::newRow("en_US, comma") << "en_US"
                                      << "33,5";
        QTest::newRow("en_US, point") << "en_US"
                                      << "33.5";
        QTest::newRow("pt_BR, comma") << "pt_BR"
                                      << "33,5";
        QTest::newRow("pt_BR, point") << "pt_BR"
                                      << "33.5";
    }

    void percentage_field_reads_both_decimal_marks()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

        CompositionDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QDoubleSpinBox *percent = dialog.rows[0].percent_spin;
        QCOMPARE(percent->text(), QStringLiteral("100,00%"));
        percent->setFocus();
        percent->selectAll();
        QTest::keyClicks(percent, typed);
        QCOMPARE(percent->value(), 33.5);
        QTest::keyClick(percent, Qt::Key_Tab);
        QCOMPARE(percent->text(), QStringLiteral("33,50%"));
        QVERIFY(shown_preview(dialog).contains(QStringLiteral("33,5%&nbsp;ALGODÃO")));
        dialog.reject();
    }

    void long_materials_and_many_rows_stay_inside_the_dialog_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("rows");
        QTest::newRow("a long material without spaces") << "60% " + letters(3000) + "\n40% algodão" << 2;
        QTest::newRow("a long material with spaces") << "100% " + QStringLiteral("fio de seda ").repeated(300) << 1;
        QStringList many;
        for (int i = 0; i < 100; ++i)
            many.append(QStringLiteral("1% fibra %1").arg(i));
        QTest::newRow("a hundred rows") << many.join(QLatin1Char('\n')) << 100;
    }

    void long_materials_and_many_rows_stay_inside_the_dialog()
    {
        QFETCH(QString, initial);
        QFETCH(int, rows);
        CompositionDialog dialog(nullptr, initial);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.rows.size(), std::size_t(rows));
        QVERIFY(dialog.minimumSizeHint().width() <= 760);
        QCOMPARE(dialog.size(), QSize(760, 680));
        QVERIFY(within_width_of(dialog.preview_label, &dialog));
        QVERIFY(dialog.preview_label->parentWidget()->height() <= CompositionDialog::PREVIEW_MAX_HEIGHT);
        QVERIFY(within_width_of(dialog.insert_btn, &dialog));
        QVERIFY(dialog.insert_btn->mapTo(&dialog, QPoint(0, dialog.insert_btn->height())).y() <= dialog.height());
        // The rows' area keeps room for more than two rows, whatever the preview holds.
        auto *rows_view = qobject_cast<QScrollArea *>(dialog.rows[0].card->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(rows_view);
        QVERIFY(rows_view->viewport()->height() > 2 * dialog.rows[0].card->height());
        QVERIFY(within_width_of(dialog.rows.back().remove_btn, rows_view->viewport()));
    }

    void material_input_stops_at_the_label_limit_data()
    {
        QTest::addColumn<bool>("legend");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("warning");
        QTest::newRow("the material alone fills the label")
            << false << 0.0 << "Um material chegou ao limite de 10.000 caracteres; o que passar disso não entra."
            << "A composição precisa totalizar 100%. Total atual: 0%.\nFaltam 100% para completar 100%.";
        QTest::newRow("with its share and the legend it is too long")
            << true << 100.0 << "A composição tem 10.017 caracteres, e o texto de uma etiqueta pode ter no máximo 10.000."
            << "A composição tem 10.017 caracteres, e o texto de uma etiqueta pode ter no máximo 10.000. "
               "Encurte os materiais.";
    }

    void material_input_stops_at_the_label_limit()
    {
        QFETCH(bool, legend);
        QFETCH(double, percent);
        QFETCH(QString, note);
        QFETCH(QString, warning);
        CompositionDialog dialog;
        dialog.legend_check->setChecked(legend);
        dialog.rows[0].percent_spin->setValue(percent);
        QLineEdit *material = dialog.rows[0].material_edit;
        QCOMPARE(material->maxLength(), record_values::MAX_TEXT_CHARS);
        QVERIFY(dialog.limit_label->isHidden());
        // As a paste of 12,000 characters.
        material->selectAll();
        material->insert(QString(12000, QLatin1Char('x')));
        QCOMPARE(material->text().size(), 10000);
        QVERIFY(!dialog.limit_label->isHidden());
        QCOMPARE(dialog.limit_label->text(), note);
        QString shown, title;
        answer_modals({[&](QWidget *modal) {
                           click_button(modal, QStringLiteral("Inserir"));
                           if (dialog.isVisible())
                               click_button(modal, QStringLiteral("Cancelar"));
                       },
                       read_warning(&title, &shown)});
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(shown, warning);
        QCOMPARE(material->text().size(), 10000);
        // Shortened below the limit, the note goes.
        material->setText(QStringLiteral("seda"));
        QVERIFY(dialog.limit_label->isHidden());
    }

    // --- Grade dialog ----------------------------------------------------------

    void standard_sizes_in_four_columns()
    {
        GradeDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Adicionar Grade"));
        QCOMPARE(GradeDialog::PRESET_GRADES.size(), 16);
        auto *grid = dialog.findChild<QGridLayout *>();
        QVERIFY(grid);
        for (int i = 0; i < GradeDialog::PRESET_GRADES.size(); ++i) {
            QWidget *card = grid->itemAtPosition(i / 4, i % 4)->widget();
            QCOMPARE(dialog._buttons.value(GradeDialog::PRESET_GRADES[i])->parentWidget(), card);
        }
        QVERIFY(dialog._delete_buttons.isEmpty());
        QCOMPARE(dialog.preview_label->text(), QStringLiteral("Nenhuma grade selecionada"));
        QVERIFY(!dialog.insert_btn->isEnabled());
        QVERIFY(find_button(&dialog, QStringLiteral("Excluir")) == nullptr);
    }

    void choosing_a_card()
    {
        GradeDialog dialog;
        dialog._buttons.value(QStringLiteral("M"))->click();
        QCOMPARE(dialog.selected_grade(), QStringLiteral("M"));
        QCOMPARE(checked_grades(dialog), QStringList{QStringLiteral("M")});
        QCOMPARE(dialog.preview_label->text(), QStringLiteral("Grade selecionada: M"));
        QVERIFY(dialog.insert_btn->isEnabled());
        // A second click on the chosen card keeps it chosen.
        dialog._buttons.value(QStringLiteral("M"))->click();
        QCOMPARE(checked_grades(dialog), QStringList{QStringLiteral("M")});
    }

    void adding_a_size_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("spaced standard size") << "  xg g "
                                              << "XGG" << QStringList{};
        QTest::newRow("new size") << "36"
                                  << "36" << QStringList{"36"};
        QTest::newRow("new size normalised") << " eu 38 "
                                             << "EU38" << QStringList{"EU38"};
        QTest::newRow("tab inside a standard size") << "x\tgg"
                                                    << "XGG" << QStringList{};
        QTest::newRow("no-break space inside") << "eu\u00a038"
                                               << "EU38" << QStringList{"EU38"};
    }

    void adding_a_size()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QFETCH(QStringList, stored);
        GradeDialog dialog;
        dialog.custom_edit->setText(typed);
        dialog.add_btn->click();
        QCOMPARE(dialog.selected_grade(), chosen);
        QCOMPARE(checked_grades(dialog), QStringList{chosen});
        QCOMPARE(dialog.custom_edit->text(), QString());
        QCOMPARE(stored_grades(), stored);
        QCOMPARE(dialog._delete_buttons.keys(), stored);
    }

    void saved_size_is_offered_again_and_deleted_for_good()
    {
        {
            GradeDialog dialog;
            dialog.custom_edit->setText(QStringLiteral("36"));
            dialog.add_btn->click();
            dialog.custom_edit->setText(QStringLiteral("40"));
            dialog.add_btn->click();
            dialog.reject();
        }
        QCOMPARE(stored_grades(), (QStringList{QStringLiteral("36"), QStringLiteral("40")}));

        GradeDialog dialog;
        QVERIFY(dialog._delete_buttons.contains(QStringLiteral("36")));
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            QVERIFY(label->text() != QStringLiteral("Nenhuma grade personalizada adicionada."));
        dialog._buttons.value(QStringLiteral("36"))->click();

        // Declined first: nothing changes.
        QString title, question;
        when_modal_appears([&](QWidget *modal) {
            auto *confirm = qobject_cast<ConfirmDeleteDialog *>(modal);
            if (confirm) {
                title = confirm->windowTitle();
                question = confirm->message_label->text();
            }
            click_button(modal, QStringLiteral("Não"));
        });
        dialog._delete_buttons.value(QStringLiteral("36"))->click();
        QCOMPARE(title, QStringLiteral("Excluir grade personalizada"));
        QCOMPARE(question, QStringLiteral("Deseja apagar a grade personalizada \"36\"?"));
        QCOMPARE(stored_grades(), (QStringList{QStringLiteral("36"), QStringLiteral("40")}));
        QCOMPARE(dialog.selected_grade(), QStringLiteral("36"));

        when_modal_appears([](QWidget *modal) { click_button(modal, QStringLiteral("Sim")); });
        dialog._delete_buttons.value(QStringLiteral("36"))->click();
        QCOMPARE(stored_grades(), QStringList{QStringLiteral("40")});
        QCOMPARE(dialog.selected_grade(), QString());
        QVERIFY(!dialog.insert_btn->isEnabled());
        QVERIFY(!dialog._buttons.contains(QStringLiteral("36")));
        dialog.reject();
        QCOMPARE(stored_grades(), QStringList{QStringLiteral("40")});

        GradeDialog last;
        when_modal_appears([](QWidget *modal) { click_button(modal, QStringLiteral("Sim")); });
        last._delete_buttons.value(QStringLiteral("40"))->click();
        QCOMPARE(stored_grades(), QStringList{});
        QCOMPARE(GradeDialog()._custom_options, QStringList{});
    }

    void unwritable_store_keeps_the_size_for_this_use()
    {
        open_window();
        QString added_title, added, deleted;
        {
            BlockedSettingsFile blocked;
            answer_modals({[&](QWidget *modal) {
                               auto *dialog = qobject_cast<GradeDialog *>(modal);
                               dialog->custom_edit->setText(QStringLiteral("36"));
                               dialog->add_btn->click();
                               QVERIFY(dialog->_delete_buttons.contains(QStringLiteral("36")));
                               dialog->custom_edit->setText(QStringLiteral("38"));
                               dialog->add_btn->click();
                               dialog->_delete_buttons.value(QStringLiteral("38"))->click();
                               QVERIFY(!dialog->_buttons.contains(QStringLiteral("38")));
                               QCOMPARE(dialog->selected_grade(), QString());
                               dialog->_buttons.value(QStringLiteral("36"))->click();
                               dialog->insert_btn->click();
                           },
                           read_warning(&added_title, &added), read_warning(&added_title, &added),
                           [](QWidget *modal) { click_button(modal, QStringLiteral("Sim")); },
                           read_warning(&added_title, &deleted)});
            QVERIFY(window->open_grade_dialog());
        }
        QCOMPARE(added_title, QStringLiteral("Adicionar Grade"));
        QCOMPARE(added, QStringLiteral("Não foi possível gravar as grades salvas nas configurações.\n\n"
                                       "A grade será usada agora, mas não ficará salva para a próxima vez."));
        QCOMPARE(deleted, QStringLiteral("Não foi possível gravar as grades salvas nas configurações.\n\n"
                                         "A grade sai da lista agora, mas voltará a aparecer na próxima vez."));
        TextItem *item = only_text_item(window->canvas);
        QVERIFY(item);
        QCOMPARE(item->text, QStringLiteral("36"));
    }

    void size_input_stops_at_the_label_limit()
    {
        GradeDialog dialog;
        QCOMPARE(dialog.custom_edit->maxLength(), record_values::MAX_TEXT_CHARS);
        QVERIFY(dialog.limit_label->isHidden());
        // As a paste of 12,000 characters: the field keeps 10,000 and says so.
        dialog.custom_edit->insert(letters(12000));
        QCOMPARE(dialog.custom_edit->text(), letters(10000));
        QVERIFY(!dialog.limit_label->isHidden());
        QCOMPARE(dialog.limit_label->text(),
                 QStringLiteral("A grade chegou ao limite de 10.000 caracteres; o que passar disso não entra."));
        dialog.add_btn->click();
        QCOMPARE(stored_grades(), QStringList{letters(10000)});
        QCOMPARE(dialog.selected_grade(), letters(10000));
        QVERIFY(dialog.limit_label->isHidden());

        // Upper-casing can lengthen a size past the limit: refused, kept in the field, not saved.
        const QString sharp_s(6000, QChar(0x00DF));
        dialog.custom_edit->setText(sharp_s);
        QString title, shown;
        when_modal_appears(read_warning(&title, &shown));
        dialog.add_btn->click();
        QCOMPARE(shown, QStringLiteral("A grade tem 12.000 caracteres, e o texto de uma etiqueta pode ter no máximo 10.000."));
        QCOMPARE(dialog.custom_edit->text(), sharp_s);
        QCOMPARE(stored_grades(), QStringList{letters(10000)});
        QCOMPARE(dialog.selected_grade(), letters(10000));
    }

    // A size saved by an earlier version beyond the limit opens, cannot be inserted, and can be deleted.
    void saved_size_beyond_the_limit_is_refused_not_fatal()
    {
        const QString huge = letters(10001);
        store_grades(QStringList{huge, QStringLiteral("36")});
        open_window();
        CanvasView *canvas = window->canvas;
        const int snapshots = canvas->editor()->undo_stack()->index();
        QString title, shown;
        bool stayed_open = false;
        answer_modals({[&](QWidget *modal) {
                           auto *dialog = qobject_cast<GradeDialog *>(modal);
                           dialog->_buttons.value(huge)->click();
                           dialog->insert_btn->click();
                           stayed_open = dialog->isVisible();
                           dialog->_delete_buttons.value(huge)->click();
                           dialog->cancel_btn->click();
                       },
                       read_warning(&title, &shown), [](QWidget *modal) { click_button(modal, QStringLiteral("Sim")); }});

        QVERIFY(!window->open_grade_dialog());

        QCOMPARE(title, QStringLiteral("Adicionar Grade"));
        QCOMPARE(shown, QStringLiteral("A grade tem 10.001 caracteres, e o texto de uma etiqueta pode ter no máximo 10.000."));
        QVERIFY(stayed_open);
        QVERIFY(canvas->design_items().isEmpty());
        QCOMPARE(canvas->editor()->undo_stack()->index(), snapshots);
        QCOMPARE(stored_grades(), QStringList{QStringLiteral("36")});
    }

    void long_saved_sizes_stay_inside_the_dialog()
    {
        const QStringList sizes{QStringLiteral("36"), letters(40), letters(500)};
        store_grades(sizes);
        GradeDialog dialog(nullptr, letters(500));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.minimumSizeHint().width() <= 620);
        QCOMPARE(dialog.size(), QSize(620, 620));
        auto *list = dialog.findChild<QScrollArea *>();
        QVERIFY(list);
        for (const QString &grade : GradeDialog::PRESET_GRADES)
            QVERIFY2(within_width_of(dialog._buttons.value(grade), list->viewport()), qPrintable(grade));
        for (const QString &grade : sizes) {
            QVERIFY(within_width_of(dialog._delete_buttons.value(grade), list->viewport()));
            auto *button = qobject_cast<ElidingPushButton *>(dialog._buttons.value(grade));
            QVERIFY(button);
            QCOMPARE(button->text(), grade);
            // Shown whole, or cut with its whole text in the tooltip.
            if (button->shown_text() == grade) {
                QCOMPARE(button->toolTip(), QString());
            } else {
                QVERIFY(button->shown_text().endsWith(QChar(0x2026)));
                QCOMPARE(button->toolTip().remove(QLatin1Char('\n')), grade);
            }
        }
        QCOMPARE(dialog._buttons.value(QStringLiteral("36"))->toolTip(), QString());
        QVERIFY(qobject_cast<ElidingPushButton *>(dialog._buttons.value(letters(500)))->shown_text() != letters(500));
        QVERIFY(within_width_of(dialog.preview_label, &dialog));
        QVERIFY(dialog.preview_label->height() < 150);
        QVERIFY(within_width_of(dialog.insert_btn, &dialog));
    }

    void delete_question_names_the_size_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("named");
        QTest::newRow("a short size, whole") << 2 << letters(2);
        QTest::newRow("forty letters, whole") << 40 << letters(40);
        QTest::newRow("five hundred letters, by beginning and end")
            << 500 << letters(500).left(89) + QChar(0x2026) + letters(500).right(30);
    }

    void delete_question_names_the_size()
    {
        QFETCH(int, length);
        QFETCH(QString, named);
        store_grades(QStringList{letters(length)});
        GradeDialog dialog;
        QString question;
        bool fits = false;
        when_modal_appears([&](QWidget *modal) {
            if (auto *confirm = qobject_cast<ConfirmDeleteDialog *>(modal)) {
                question = confirm->message_label->text();
                // An unbreakable name would ask for more width than the fixed-width question has.
                fits = confirm->message_label->minimumSizeHint().width() <= confirm->width();
            }
            click_button(modal, QStringLiteral("Não"));
        });
        dialog._delete_buttons.value(letters(length))->click();
        QCOMPARE(without_break_marks(question), QStringLiteral("Deseja apagar a grade personalizada \"%1\"?").arg(named));
        QVERIFY(fits);
    }

    void stored_sizes_are_read_by_the_rules_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("standard, repeat and empty entry") << QVariant(QStringList{"PP", "36", "36", ""}) << QStringList{"36"};
        QTest::newRow("a single text") << QVariant(QStringLiteral("eu 38")) << QStringList{"EU38"};
        QTest::newRow("an empty text") << QVariant(QString()) << QStringList{};
        QVariantMap unexpected;
        unexpected.insert(QStringLiteral("a"), 1);
        QTest::newRow("a map") << QVariant(unexpected) << QStringList{};
    }

    void stored_sizes_are_read_by_the_rules()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, shown);
        store_grades(stored);
        const QVariant before =
            QSettings(QStringLiteral("Morvane"), QStringLiteral("Norvix")).value(settings_keys::GRADE_OPTIONS);
        {
            GradeDialog dialog;
            QCOMPARE(dialog._custom_options, shown);
            QCOMPARE(dialog._delete_buttons.keys().size(), shown.size());
            dialog._buttons.value(QStringLiteral("G"))->click();
            when_modal_appears([](QWidget *modal) { click_button(modal, QStringLiteral("Inserir")); });
            QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        }
        // Choosing and inserting writes nothing: the stored value stays as it was.
        QCOMPARE(QSettings(QStringLiteral("Morvane"), QStringLiteral("Norvix")).value(settings_keys::GRADE_OPTIONS), before);
    }

    void grade_warnings_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("adding an empty field") << "Adicionar"
                                               << "Digite uma grade para adicionar.";
        QTest::newRow("inserting with nothing chosen") << "Inserir"
                                                       << "Escolha ou adicione uma grade antes de inserir.";
    }

    void grade_warnings()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        GradeDialog dialog;
        dialog.custom_edit->setText(QStringLiteral("   "));
        QString title, shown;
        bool stayed_open = false;
        answer_modals({[&](QWidget *modal) {
                           if (button == QLatin1String("Inserir"))
                               dialog.insert_btn->setEnabled(true);
                           click_button(modal, button);
                           stayed_open = dialog.isVisible();
                           dialog.reject();
                       },
                       read_warning(&title, &shown)});
        dialog.exec();
        QCOMPARE(title, QStringLiteral("Adicionar Grade"));
        QCOMPARE(shown, text);
        QVERIFY(stayed_open);
        QCOMPARE(stored_grades(), QStringList{});
    }

    void enter_in_the_size_field_adds_without_inserting()
    {
        GradeDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.custom_edit->setFocus();
        QTest::keyClicks(dialog.custom_edit, QStringLiteral("42"));
        QTest::keyClick(dialog.custom_edit, Qt::Key_Return);
        QCOMPARE(stored_grades(), QStringList{QStringLiteral("42")});
        QCOMPARE(dialog.selected_grade(), QStringLiteral("42"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        dialog.reject();
    }

    void unlisted_initial_grade_is_chosen_without_a_card()
    {
        GradeDialog dialog(nullptr, QStringLiteral(" eu 38 "));
        QCOMPARE(dialog.selected_grade(), QStringLiteral("EU38"));
        QCOMPARE(checked_grades(dialog), QStringList{});
        QVERIFY(dialog.insert_btn->isEnabled());
        QCOMPARE(dialog.preview_label->text(), QStringLiteral("Grade selecionada: EU38"));
    }

    // --- Long texts in dialogs ---------------------------------------------------

    void long_texts_become_breakable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("breakable");
        const QString zw(QChar(0x200B));
        QTest::newRow("short words break at spaces only") << "60% ALGODÃO  PENTEADO"
                                                          << "60% " + zw + "ALGODÃO " + zw + " " + zw + "PENTEADO";
        QTest::newRow("sixteen letters stay whole") << letters(16) << letters(16);
        QTest::newRow("a longer run breaks anywhere")
            << "AB " + letters(17)
            << "AB " + zw + "A" + zw + "B" + zw + "C" + zw + "D" + zw + "E" + zw + "F" + zw + "G" + zw + "H" + zw + "I" + zw + "J"
                   + zw + "K" + zw + "L" + zw + "M" + zw + "N" + zw + "O" + zw + "P" + zw + "Q";
        QTest::newRow("line breaks stay") << "A\nB"
                                          << "A\nB";
        // Nine threads (surrogate pairs) and an accent written as a combining mark: 20 units, each character whole.
        const QString thread = QString::fromUcs4(U"\U0001F9F5");
        const QString accented = QStringLiteral("e\u0301");
        QTest::newRow("surrogate pairs and marks stay whole")
            << thread.repeated(9) + accented << QString(thread + zw).repeated(9) + accented;
    }

    void long_texts_become_breakable()
    {
        QFETCH(QString, text);
        QFETCH(QString, breakable);
        QCOMPARE(long_text_display::breakable(text), breakable);
        QCOMPARE(without_break_marks(long_text_display::breakable(text)), text);
    }

    void long_texts_are_shortened_and_cut_into_lines()
    {
        QCOMPARE(long_text_display::shortened(letters(120)), letters(120));
        const QString shortened = long_text_display::shortened(letters(500));
        QCOMPARE(shortened.size(), 120);
        QCOMPARE(shortened, letters(500).left(89) + QChar(0x2026) + letters(500).right(30));
        QCOMPARE(long_text_display::tooltip_lines(letters(120)).split(QLatin1Char('\n')).size(), 3);
        QCOMPARE(long_text_display::tooltip_lines(letters(120)).remove(QLatin1Char('\n')), letters(120));
        const QString cut = long_text_display::tooltip_lines(letters(10001));
        QVERIFY(cut.endsWith(QChar(0x2026)));
        QCOMPARE(cut.chopped(1).remove(QLatin1Char('\n')), letters(2000));
    }

    // --- Main-window flows ----------------------------------------------------

    void composition_flow_creates_a_centred_block()
    {
        open_window();
        CanvasView *canvas = window->canvas;
        const int snapshots = canvas->editor()->undo_stack()->index();
        when_modal_appears([](QWidget *modal) { click_button(modal, QStringLiteral("Inserir")); });

        QVERIFY(window->open_composition_dialog());

        TextItem *item = only_text_item(canvas);
        QVERIFY(item);
        QCOMPARE(item->text, QStringLiteral("COMPOSIÇÃO:\n100% ALGODÃO"));
        QCOMPARE(item->custom_role, QStringLiteral("composition"));
        QCOMPARE(item->font_family, QStringLiteral("Arial"));
        QCOMPARE(item->font_size, 8);
        QVERIFY(!item->bold);
        QCOMPARE(item->line_spacing, 0.8);
        QVERIFY(item->isSelected());
        QCOMPARE(item->sceneBoundingRect().center().x(), canvas->label_item()->rect().center().x());
        QCOMPARE(canvas->editor()->undo_stack()->index(), snapshots + 1);
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
    }

    void composition_flow_edits_the_selected_block()
    {
        open_window();
        CanvasView *canvas = window->canvas;
        TextItem *block = canvas->add_centered_text_item(QStringLiteral("Composição:\n45,5 % Algodão\n54.5% Viscose"), 14, true,
                                                         QStringLiteral("composition"), QStringLiteral("Liberation Serif"));
        Record look = Record::object();
        look["rotation"] = 90;
        look["italic"] = true;
        look["custom_sequence"] = 3;
        look["line_spacing"] = 1.0;
        block->set_properties(look);
        const QPointF position = block->pos();
        const int snapshots = canvas->editor()->undo_stack()->index();
        QStringList rows_seen;
        bool legend_seen = false;
        when_modal_appears([&](QWidget *modal) {
            auto *dialog = qobject_cast<CompositionDialog *>(modal);
            if (dialog) {
                rows_seen = row_texts(*dialog);
                legend_seen = dialog->legend_check->isChecked();
            }
            click_button(modal, QStringLiteral("Inserir"));
        });

        QVERIFY(window->open_composition_dialog());

        QCOMPARE(rows_seen, (QStringList{QStringLiteral("45.5|ALGODÃO"), QStringLiteral("54.5|VISCOSE")}));
        QVERIFY(legend_seen);
        QCOMPARE(only_text_item(canvas), block);
        QCOMPARE(block->text, QStringLiteral("COMPOSIÇÃO:\n54,5% VISCOSE\n45,5% ALGODÃO"));
        QCOMPARE(block->font_size, 14);
        QVERIFY(block->bold && block->italic);
        QCOMPARE(block->rotation_value, 90);
        QCOMPARE(block->font_family, QStringLiteral("Liberation Serif"));
        QCOMPARE(block->line_spacing, 1.0);
        QCOMPARE(block->custom_sequence, 3);
        QCOMPARE(block->pos(), position);
        QVERIFY(block->isSelected());
        QCOMPARE(canvas->editor()->undo_stack()->index(), snapshots + 1);
    }

    void composition_flow_targets_data()
    {
        QTest::addColumn<bool>("select_both");
        QTest::addColumn<bool>("pass_item");
        QTest::addColumn<int>("blocks_after");
        QTest::newRow("two selected items: a new block") << true << false << 3;
        QTest::newRow("the item passed in, whatever is selected") << true << true << 2;
    }

    void composition_flow_targets()
    {
        QFETCH(bool, select_both);
        QFETCH(bool, pass_item);
        QFETCH(int, blocks_after);
        open_window();
        CanvasView *canvas = window->canvas;
        TextItem *block = canvas->add_centered_text_item(QStringLiteral("100% SEDA"), 8, false, QStringLiteral("composition"));
        TextItem *other = canvas->add_centered_text_item(QStringLiteral("livre"));
        if (select_both)
            block->setSelected(true), other->setSelected(true);
        QString initial_material;
        when_modal_appears([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<CompositionDialog *>(modal))
                initial_material = dialog->rows[0].material_edit->text();
            click_button(modal, QStringLiteral("Inserir"));
        });

        QVERIFY(window->open_composition_dialog(pass_item ? block : nullptr));

        QCOMPARE(canvas->design_items().size(), blocks_after);
        QCOMPARE(initial_material, pass_item ? QStringLiteral("SEDA") : QStringLiteral("ALGODÃO"));
        if (pass_item)
            QCOMPARE(block->text, QStringLiteral("100% SEDA"));
    }

    void cancelled_flows_change_nothing_data()
    {
        QTest::addColumn<bool>("grade");
        QTest::newRow("composition") << false;
        QTest::newRow("grade") << true;
    }

    void cancelled_flows_change_nothing()
    {
        QFETCH(bool, grade);
        open_window();
        CanvasView *canvas = window->canvas;
        const QString role = grade ? QStringLiteral("grade") : QStringLiteral("composition");
        TextItem *block = canvas->add_centered_text_item(QStringLiteral("P"), 12, false, role);
        window->_sync_dirty_state(true);
        const int snapshots = canvas->editor()->undo_stack()->index();
        const QString before = block->text;
        when_modal_appears([](QWidget *modal) { click_button(modal, QStringLiteral("Cancelar")); });

        QVERIFY(!(grade ? window->open_grade_dialog() : window->open_composition_dialog()));

        QCOMPARE(block->text, before);
        QCOMPARE(canvas->editor()->undo_stack()->index(), snapshots);
        QVERIFY(!window->windowTitle().endsWith(QStringLiteral(" *")));
        QCOMPARE(canvas->design_items().size(), 1);
    }

    void grade_flow_creates_a_bold_centred_block()
    {
        open_window();
        CanvasView *canvas = window->canvas;
        when_modal_appears([](QWidget *modal) {
            if (auto *dialog = qobject_cast<GradeDialog *>(modal))
                dialog->_buttons.value(QStringLiteral("M"))->click();
            click_button(modal, QStringLiteral("Inserir"));
        });

        QVERIFY(window->open_grade_dialog());

        TextItem *item = only_text_item(canvas);
        QVERIFY(item);
        QCOMPARE(item->text, QStringLiteral("M"));
        QCOMPARE(item->custom_role, QStringLiteral("grade"));
        QCOMPARE(item->font_family, QStringLiteral("Arial"));
        QCOMPARE(item->font_size, 14);
        QVERIFY(item->bold);
        QCOMPARE(item->text_alignment, QStringLiteral("center"));
        QCOMPARE(item->sceneBoundingRect().center().x(), canvas->label_item()->rect().center().x());
        QVERIFY(item->isSelected());
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
    }

    // Each block a flow creates takes the next number; an edited block keeps its own.
    void flows_number_their_blocks()
    {
        open_window();
        CanvasView *canvas = window->canvas;
        when_modal_appears([](QWidget *modal) { click_button(modal, QStringLiteral("Inserir")); });
        QVERIFY(window->open_composition_dialog());
        TextItem *composition = only_text_item(canvas);
        QVERIFY(composition);
        QCOMPARE(composition->custom_sequence, 1);
        when_modal_appears([](QWidget *modal) {
            if (auto *dialog = qobject_cast<GradeDialog *>(modal))
                dialog->_buttons.value(QStringLiteral("G"))->click();
            click_button(modal, QStringLiteral("Inserir"));
        });
        QVERIFY(window->open_grade_dialog());
        TextItem *grade = nullptr;
        for (BaseDesignItem *item : canvas->design_items())
            if (item->custom_role == QLatin1String("grade"))
                grade = qgraphicsitem_cast<TextItem *>(item);
        QVERIFY(grade);
        QCOMPARE(grade->custom_sequence, 2);
        when_modal_appears([](QWidget *modal) { click_button(modal, QStringLiteral("Inserir")); });
        QVERIFY(window->open_composition_dialog(composition));
        QCOMPARE(composition->custom_sequence, 1);
        QCOMPARE(window->content_panel()->button(QStringLiteral("composition"))->toolTip().startsWith(QStringLiteral("Editar")),
                 composition->isSelected());
    }

    void grade_flow_edits_the_selected_block()
    {
        open_window();
        CanvasView *canvas = window->canvas;
        TextItem *block = canvas->add_centered_text_item(QStringLiteral("P"), 20, false, QStringLiteral("grade"));
        Record look = Record::object();
        look["italic"] = true;
        look["text_alignment"] = "left";
        look["custom_sequence"] = 2;
        block->set_properties(look);
        const QPointF position = block->pos();
        QStringList checked_at_open;
        when_modal_appears([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<GradeDialog *>(modal)) {
                checked_at_open = checked_grades(*dialog);
                dialog->_buttons.value(QStringLiteral("GG"))->click();
            }
            click_button(modal, QStringLiteral("Inserir"));
        });

        QVERIFY(window->open_grade_dialog());

        QCOMPARE(checked_at_open, QStringList{QStringLiteral("P")});
        QCOMPARE(only_text_item(canvas), block);
        QCOMPARE(block->text, QStringLiteral("GG"));
        QCOMPARE(block->font_size, 20);
        QVERIFY(block->italic);
        QVERIFY(block->bold);
        QCOMPARE(block->text_alignment, QStringLiteral("center"));
        QCOMPARE(block->custom_sequence, 2);
        QCOMPARE(block->pos(), position);
    }

    void grade_flow_with_two_selected_items_creates_a_block()
    {
        open_window();
        CanvasView *canvas = window->canvas;
        TextItem *block = canvas->add_centered_text_item(QStringLiteral("P"), 20, true, QStringLiteral("grade"));
        TextItem *other = canvas->add_centered_text_item(QStringLiteral("livre"));
        block->setSelected(true);
        other->setSelected(true);
        QString chosen_at_open = QStringLiteral("?");
        when_modal_appears([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<GradeDialog *>(modal)) {
                chosen_at_open = dialog->selected_grade();
                dialog->_buttons.value(QStringLiteral("G"))->click();
            }
            click_button(modal, QStringLiteral("Inserir"));
        });

        QVERIFY(window->open_grade_dialog());

        QCOMPARE(chosen_at_open, QString());
        QCOMPARE(canvas->design_items().size(), 3);
        QCOMPARE(block->text, QStringLiteral("P"));
    }

    void hand_typed_grade_is_written_back_without_being_saved()
    {
        open_window();
        CanvasView *canvas = window->canvas;
        TextItem *block = canvas->add_centered_text_item(QStringLiteral("eu 38"), 0, false, QStringLiteral("grade"));
        block->font_size = 0;
        block->invalidate_record();
        when_modal_appears([](QWidget *modal) { click_button(modal, QStringLiteral("Inserir")); });

        QVERIFY(window->open_grade_dialog());

        QCOMPARE(block->text, QStringLiteral("EU38"));
        QCOMPARE(block->font_size, 14);
        QCOMPARE(stored_grades(), QStringList{});
    }
};

QTEST_MAIN(TestCompositionGradeDialogs)
#include "test_composition_grade_dialogs.moc"
