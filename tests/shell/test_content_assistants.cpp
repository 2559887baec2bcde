// The preset text choice dialog and the origin, CNPJ and special message
// assistants, driven for real: the dialogs with their saved texts in a
// temporary settings store, and the main-window flows that edit the selected
// block or create a new one, answered through real modal dialogs.
#include "support/modal_driver.h"
#include "support/window_fixture.h"

#include "base/app_paths.h"
#include "base/app_settings.h"
#include "dialogs/cnpj_manufacturer_dialog.h"
#include "dialogs/confirm_delete_dialog.h"
#include "dialogs/label_message_dialog.h"
#include "dialogs/origin_product_dialog.h"
#include "dialogs/preset_option_button.h"
#include "dialogs/preset_text_choice_dialog.h"
#include "editor/canvas_view.h"
#include "editor/frame_item.h"
#include "editor/label_scene.h"
#include "editor/text_item.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTextCursor>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Step = std::function<void(QWidget *)>;

void set_stored(const QString &key, const QVariant &value)
{
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
    settings.setValue(key, value);
    settings.sync();
}

QVariant stored(const QString &key)
{
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
    return settings.value(key);
}

QStringList card_texts(const PresetTextChoiceDialog &dialog)
{
    QStringList texts;
    for (QFrame *card : dialog.findChildren<QFrame *>(QStringLiteral("presetOptionCard")))
        for (QPushButton *button : card->findChildren<QPushButton *>())
            if (button->property("role").toString() == QLatin1String("preset-main"))
                texts << QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    return texts;
}

QStringList checked_cards(const PresetTextChoiceDialog &dialog)
{
    QStringList texts;
    for (auto it = dialog.option_buttons.cbegin(); it != dialog.option_buttons.cend(); ++it)
        if (it.value()->isChecked())
            texts << it.key();
    return texts;
}

QPushButton *delete_button_of(const PresetTextChoiceDialog &dialog, const QString &text)
{
    QPushButton *main = dialog.option_buttons.value(text);
    if (!main)
        return nullptr;
    for (QPushButton *button : main->parentWidget()->findChildren<QPushButton *>())
        if (button->property("role").toString() == QLatin1String("preset-delete"))
            return button;
    return nullptr;
}

// A step that chooses in a preset dialog: a listed card, or else the typed text; then "Inserir".
Step choose(const QString &text, const QString &alignment = QString())
{
    return [text, alignment](QWidget *modal) {
        auto *dialog = qobject_cast<PresetTextChoiceDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        if (auto *special = qobject_cast<SpecialMessageDialog *>(dialog); special && !alignment.isEmpty())
            special->alignment_buttons.value(alignment)->click();
        if (QPushButton *card = dialog->option_buttons.value(text))
            card->click();
        else
            dialog->custom_edit->setPlainText(text);
        dialog->insert_button->click();
        if (dialog->isVisible())
            dialog->reject();
    };
}

Step cancel()
{
    return [](QWidget *modal) {
        if (!click_button(modal, QStringLiteral("Cancelar")))
            modal->close();
    };
}

// Notes a message box's title and text and closes it.
Step note_message(QString *title, QString *text)
{
    return [title, text](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            *title = box->windowTitle();
            *text = box->text();
        }
        modal->close();
    };
}

TextItem *add_block(MainWindow &window, const QString &role, const QString &text, const QPointF &pos,
                    const Record &extra = Record::object())
{
    auto item = std::make_unique<TextItem>(text);
    Record values = Record::object();
    values["custom_role"] = role.toStdString();
    values.update(extra);
    item->set_properties(values);
    item->setPos(pos);
    return static_cast<TextItem *>(window.canvas->scene_obj->add_design_item(std::move(item)));
}

void select_only(MainWindow &window, const QList<QGraphicsItem *> &items)
{
    window.canvas->scene_obj->clear_selection_of_items();
    for (QGraphicsItem *item : items)
        item->setSelected(true);
}

QList<TextItem *> blocks_of(MainWindow &window, const QString &role)
{
    QList<TextItem *> found;
    for (BaseDesignItem *item : window.canvas->design_items())
        if (item->type() == design_item_types::Text && item->custom_role == role)
            found << static_cast<TextItem *>(item);
    return found;
}

// Record of an item without the keys that are expected to change.
Record without(Record record, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        record.erase(key);
    return record;
}

} // namespace

class TestContentAssistants : public QObject, public WindowFixture {
    Q_OBJECT
private slots:
    void initTestCase() { prepare_test_case(); }
    void init() { QVERIFY(set_up()); }
    void cleanup() { tear_down(); }

    // The dialog
    void plain_dialog_defaults();
    void assistant_configuration_data();
    void assistant_configuration();
    void initial_text_data();
    void initial_text();
    void typing_chooses_and_normalises();
    void clicking_a_card_empties_the_free_text();
    void preview_shows_the_lines_as_typed();
    void saved_texts_read_by_the_persisted_form();
    void accepting_listed_texts_leaves_the_store_unchanged();
    void accepting_a_new_text_appends_it();
    void accept_with_nothing_chosen_warns_and_stays_open();
    void delete_asks_and_removes_the_saved_text();
    void deleting_the_chosen_text_chooses_nothing();
    void card_heights_data();
    void card_heights();
    void unexpected_stored_shape_is_kept_until_a_change_data();
    void unexpected_stored_shape_is_kept_until_a_change();
    void ampersand_shows_as_itself();
    void special_message_alignment();
    void long_text_keeps_the_dialog_within_the_screen();
    void unwritable_store_tells_the_deletion_is_not_kept();
    void input_stops_at_the_block_limit();
    void over_long_text_is_refused_and_not_saved_data();
    void over_long_text_is_refused_and_not_saved();
    void saved_texts_stay_inside_the_window_data();
    void saved_texts_stay_inside_the_window();
    void delete_question_names_a_shortened_text();
    void keyboard_reaches_every_control();

    // The flows
    void origin_created_with_nothing_selected();
    void origin_edited_keeps_font_style_position_and_number();
    void edit_clamps_size_spacing_and_family_data();
    void edit_clamps_size_spacing_and_family();
    void two_selected_items_create_a_new_block();
    void item_passed_in_is_edited();
    void clicked_block_is_renumbered_by_its_update();
    void special_message_edit_changes_text_and_alignment_only();
    void special_message_created_with_left_alignment();
    void cnpj_list_starts_empty_and_keeps_what_was_accepted();
    void unlisted_initial_text_is_saved_when_accepted();
    void cancelled_assistant_changes_nothing_data();
    void cancelled_assistant_changes_nothing();
    void unwritable_store_still_inserts_the_text();
    void long_text_makes_one_block();
    void over_long_saved_text_is_refused_by_the_flow();
};

// --- The dialog ------------------------------------------------------------

void TestContentAssistants::plain_dialog_defaults()
{
    PresetTextChoiceDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Escolher texto"));
    QCOMPARE(dialog.title_label->text(), QStringLiteral("Escolha um texto"));
    QCOMPARE(dialog.custom_label->text(), QStringLiteral("Adicionar texto personalizado"));
    QCOMPARE(dialog.custom_edit->placeholderText(), QStringLiteral("Digite o texto desejado."));
    QCOMPARE(dialog.insert_button->text(), QStringLiteral("Inserir"));
    QCOMPARE(dialog.size(), QSize(620, 720));
    QVERIFY(dialog.isModal());
    QVERIFY(dialog.option_buttons.isEmpty());
    QVERIFY(!dialog.insert_button->isEnabled());
    QCOMPARE(dialog.preview_label->text(), QStringLiteral("Nenhum texto selecionado"));
    // The plain dialog leaves its buttons unstyled.
    QVERIFY(dialog.insert_button->styleSheet().isEmpty());
    QCOMPARE(dialog.config().DEFAULT_LINE_HEIGHT, 0.8);
}

void TestContentAssistants::assistant_configuration_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("custom_label");
    QTest::addColumn<QString>("saved_label");
    QTest::addColumn<QString>("delete_title");
    QTest::addColumn<QString>("delete_message");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("ready");
    QTest::newRow("origin") << QStringLiteral("origin") << QStringLiteral("Inserir Origem do Produto")
                            << QStringLiteral("Escolha a origem do produto") << QStringLiteral("Adicionar Origem Personalizada")
                            << QStringLiteral("Origens personalizadas salvas") << QStringLiteral("Excluir origem personalizada")
                            << QStringLiteral("Deseja apagar esta origem personalizada salva?")
                            << settings_keys::ORIGIN_PRODUCT_OPTIONS << 4;
    QTest::newRow("cnpj") << QStringLiteral("cnpj") << QStringLiteral("Inserir CNPJ do Fabricante")
                          << QStringLiteral("Escolha o texto do CNPJ do fabricante")
                          << QStringLiteral("Adicionar Texto Personalizado") << QStringLiteral("Textos personalizados salvos")
                          << QStringLiteral("Excluir texto personalizado")
                          << QStringLiteral("Deseja apagar este texto personalizado salvo?")
                          << settings_keys::MANUFACTURER_CNPJ_OPTIONS << 0;
    QTest::newRow("special") << QStringLiteral("special") << QStringLiteral("Adicionar Mensagem Especial")
                             << QStringLiteral("Escolha a mensagem especial")
                             << QStringLiteral("Adicionar Mensagem Personalizada") << QStringLiteral("Mensagens especiais salvas")
                             << QStringLiteral("Excluir mensagem salva")
                             << QStringLiteral("Deseja apagar esta mensagem especial salva?")
                             << settings_keys::SPECIAL_MESSAGE_OPTIONS << 0;
}

void TestContentAssistants::assistant_configuration()
{
    QFETCH(QString, which);
    QFETCH(QString, title);
    QFETCH(QString, heading);
    QFETCH(QString, custom_label);
    QFETCH(QString, saved_label);
    QFETCH(QString, delete_title);
    QFETCH(QString, delete_message);
    QFETCH(QString, key);
    QFETCH(int, ready);
    // The window icons come from the application's Assets folder.
    const QDir icons(QDir(app_paths::application_dir()).filePath(QStringLiteral("Assets/icons")));
    QVERIFY(QDir().mkpath(icons.path()));
    for (const char *icon : {"origem.png", "cnpj.png", "message.png"})
        QVERIFY(QFile::copy(QStringLiteral(NORVIX_FIXTURES_DIR "/../../Assets/icons/") + QString::fromLatin1(icon),
                            icons.filePath(QString::fromLatin1(icon))));
    set_stored(key, QStringList{QStringLiteral("salvo")});

    std::unique_ptr<PresetTextChoiceDialog> dialog;
    if (which == QLatin1String("origin"))
        dialog = std::make_unique<OriginProductDialog>();
    else if (which == QLatin1String("cnpj"))
        dialog = std::make_unique<CNPJManufacturerDialog>();
    else
        dialog = std::make_unique<SpecialMessageDialog>();
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->title_label->text(), heading);
    QVERIFY(!dialog->subtitle_label->text().isEmpty());
    QCOMPARE(dialog->custom_label->text(), custom_label);
    QVERIFY(dialog->custom_edit->placeholderText().endsWith(QStringLiteral("Você pode usar Enter para criar várias linhas.")));
    QCOMPARE(dialog->insert_button->text(), QStringLiteral("Inserir"));
    QVERIFY(!dialog->windowIcon().isNull());
    QCOMPARE(dialog->config().SETTINGS_KEY, key);
    QVERIFY(dialog->insert_button->styleSheet().contains(QStringLiteral("#16a34a")));
    QVERIFY(
        dialog->insert_button->styleSheet().contains(QStringLiteral(":disabled { background-color: #9ca3af; color: #f3f4f6; }")));
    QVERIFY(dialog->cancel_button->styleSheet().contains(QStringLiteral("#f97316")));
    QVERIFY(dialog->saved_label);
    QCOMPARE(dialog->saved_label->text(), saved_label);
    QCOMPARE(dialog->config().PRESET_OPTIONS.size(), ready);
    QCOMPARE(card_texts(*dialog).size(), ready + 1);
    QCOMPARE(card_texts(*dialog).last(), QStringLiteral("SALVO"));

    QString asked_title, asked_message;
    when_modal_appears([&](QWidget *modal) {
        auto *confirm = qobject_cast<ConfirmDeleteDialog *>(modal);
        if (confirm) {
            asked_title = confirm->windowTitle();
            asked_message = confirm->message_label->text();
        }
        click_button(modal, QStringLiteral("Não"));
    });
    delete_button_of(*dialog, QStringLiteral("SALVO"))->click();
    QCOMPARE(asked_title, delete_title);
    // The question names the text it deletes.
    QCOMPARE(asked_message, delete_message + QStringLiteral("\n\n“SALVO”"));
    QCOMPARE(dialog->custom_options, QStringList{QStringLiteral("SALVO")});
}

void TestContentAssistants::initial_text_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString() << QString() << QString() << QString();
    QTest::newRow("blank") << QStringLiteral(" \n ") << QString() << QString() << QString();
    QTest::newRow("ready text in lower case") << QStringLiteral("feito no\r\nbrasil  ") << QStringLiteral("FEITO NO\nBRASIL")
                                              << QStringLiteral("FEITO NO\nBRASIL") << QString();
    QTest::newRow("saved text") << QStringLiteral("Made in Portugal") << QStringLiteral("MADE IN PORTUGAL")
                                << QStringLiteral("MADE IN PORTUGAL") << QString();
    QTest::newRow("unlisted text") << QStringLiteral("feito à mão") << QStringLiteral("FEITO À MÃO") << QString()
                                   << QStringLiteral("FEITO À MÃO");
}

void TestContentAssistants::initial_text()
{
    QFETCH(QString, initial);
    QFETCH(QString, selected);
    QFETCH(QString, checked);
    QFETCH(QString, typed);
    set_stored(settings_keys::ORIGIN_PRODUCT_OPTIONS, QStringList{QStringLiteral("MADE IN PORTUGAL")});
    OriginProductDialog dialog(nullptr, initial);
    QCOMPARE(dialog.selected_text(), selected);
    QCOMPARE(checked_cards(dialog), checked.isEmpty() ? QStringList() : QStringList{checked});
    QCOMPARE(dialog.custom_edit->toPlainText(), typed);
    QCOMPARE(dialog.insert_button->isEnabled(), !selected.isEmpty());
}

void TestContentAssistants::typing_chooses_and_normalises()
{
    OriginProductDialog dialog;
    dialog.custom_edit->setPlainText(QStringLiteral("  \n\n   \n"));
    QCOMPARE(dialog.selected_text(), QString());
    QVERIFY(!dialog.insert_button->isEnabled());
    QCOMPARE(dialog.preview_label->text(), QStringLiteral("Nenhum texto selecionado"));

    dialog.custom_edit->setPlainText(QStringLiteral("\n  produzido  \n\nno brasil \n\n"));
    QCOMPARE(dialog.selected_text(), QStringLiteral("  PRODUZIDO\n\nNO BRASIL"));
    QVERIFY(dialog.insert_button->isEnabled());
    QVERIFY(checked_cards(dialog).isEmpty());

    // Typing a listed text marks its card.
    dialog.custom_edit->setPlainText(QStringLiteral("produzido\nno brasil"));
    QCOMPARE(checked_cards(dialog), QStringList{QStringLiteral("PRODUZIDO\nNO BRASIL")});
    QCOMPARE(dialog.custom_edit->toPlainText(), QStringLiteral("produzido\nno brasil"));
}

void TestContentAssistants::clicking_a_card_empties_the_free_text()
{
    OriginProductDialog dialog;
    dialog.custom_edit->setPlainText(QStringLiteral("algo"));
    QPushButton *card = dialog.option_buttons.value(QStringLiteral("FABRICADO\nNO BRASIL"));
    card->click();
    QCOMPARE(dialog.selected_text(), QStringLiteral("FABRICADO\nNO BRASIL"));
    QVERIFY(dialog.custom_edit->toPlainText().isEmpty());
    QCOMPARE(checked_cards(dialog), QStringList{QStringLiteral("FABRICADO\nNO BRASIL")});
    // A second click on the chosen card keeps it chosen.
    card->click();
    QVERIFY(card->isChecked());
    QCOMPARE(dialog.selected_text(), QStringLiteral("FABRICADO\nNO BRASIL"));
}

void TestContentAssistants::preview_shows_the_lines_as_typed()
{
    OriginProductDialog dialog;
    dialog.custom_edit->setPlainText(QStringLiteral("a<b &  c\n\nd"));
    const QString html = dialog.preview_label->text();
    QVERIFY2(html.contains(QStringLiteral("text-align:center")), qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("line-height:0.80")));
    // Runs of spaces keep their width; the last space of a run may break a long line.
    QVERIFY(html.contains(QStringLiteral("A&lt;B &amp;&nbsp; C<br/><br/>D")));
}

void TestContentAssistants::saved_texts_read_by_the_persisted_form()
{
    set_stored(settings_keys::ORIGIN_PRODUCT_OPTIONS,
               QStringList{QStringLiteral("Made in Italy"), QStringLiteral("feito no brasil"), QString(),
                           QStringLiteral("MADE IN ITALY "), QStringLiteral("outro")});
    OriginProductDialog dialog;
    QCOMPARE(dialog.custom_options, (QStringList{QStringLiteral("MADE IN ITALY"), QStringLiteral("OUTRO")}));
    QCOMPARE(card_texts(dialog), (QStringList{QStringLiteral("FEITO NO BRASIL"), QStringLiteral("FEITO NO\nBRASIL"),
                                              QStringLiteral("FABRICADO\nNO BRASIL"), QStringLiteral("PRODUZIDO\nNO BRASIL"),
                                              QStringLiteral("MADE IN ITALY"), QStringLiteral("OUTRO")}));
    // Only saved texts have a delete button.
    QVERIFY(!delete_button_of(dialog, QStringLiteral("FEITO NO BRASIL")));
    QVERIFY(delete_button_of(dialog, QStringLiteral("OUTRO")));

    // The next write drops what was not shown.
    dialog.custom_edit->setPlainText(QStringLiteral("novo"));
    dialog._accept_dialog();
    QCOMPARE(stored(settings_keys::ORIGIN_PRODUCT_OPTIONS).toStringList(),
             (QStringList{QStringLiteral("MADE IN ITALY"), QStringLiteral("OUTRO"), QStringLiteral("NOVO")}));

    // One string counts as a list of one.
    set_stored(settings_keys::SPECIAL_MESSAGE_OPTIONS, QStringLiteral("lavar à parte"));
    SpecialMessageDialog special;
    QCOMPARE(special.custom_options, QStringList{QStringLiteral("LAVAR À PARTE")});
}

void TestContentAssistants::accepting_listed_texts_leaves_the_store_unchanged()
{
    const QStringList saved{QStringLiteral("saved one"), QStringLiteral("OTHER")};
    set_stored(settings_keys::ORIGIN_PRODUCT_OPTIONS, saved);
    for (const QString &text : {QStringLiteral("FEITO NO BRASIL"), QStringLiteral("SAVED ONE")}) {
        OriginProductDialog dialog;
        dialog.option_buttons.value(text)->click();
        dialog._accept_dialog();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selected_text(), text);
        QCOMPARE(stored(settings_keys::ORIGIN_PRODUCT_OPTIONS).toStringList(), saved);
    }
    // Typing a saved text in another case counts as that text.
    OriginProductDialog dialog;
    dialog.custom_edit->setPlainText(QStringLiteral("Other"));
    dialog._accept_dialog();
    QCOMPARE(stored(settings_keys::ORIGIN_PRODUCT_OPTIONS).toStringList(), saved);
}

void TestContentAssistants::accepting_a_new_text_appends_it()
{
    set_stored(settings_keys::MANUFACTURER_CNPJ_OPTIONS, QStringList{QStringLiteral("PRIMEIRO")});
    CNPJManufacturerDialog dialog;
    dialog.custom_edit->setPlainText(QStringLiteral("cnpj 12.345.678/0001-90\nindústria ltda"));
    dialog._accept_dialog();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(stored(settings_keys::MANUFACTURER_CNPJ_OPTIONS).toStringList(),
             (QStringList{QStringLiteral("PRIMEIRO"), QStringLiteral("CNPJ 12.345.678/0001-90\nINDÚSTRIA LTDA")}));
    QCOMPARE(dialog.custom_options.size(), 2);
}

void TestContentAssistants::accept_with_nothing_chosen_warns_and_stays_open()
{
    OriginProductDialog dialog;
    dialog.show();
    QString title, text;
    when_modal_appears(note_message(&title, &text));
    dialog._accept_dialog();
    QCOMPARE(title, QStringLiteral("Inserir Origem do Produto"));
    QCOMPARE(text, QStringLiteral("Escolha uma opção ou digite um texto personalizado."));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!stored(settings_keys::ORIGIN_PRODUCT_OPTIONS).isValid());
}

void TestContentAssistants::delete_asks_and_removes_the_saved_text()
{
    set_stored(settings_keys::SPECIAL_MESSAGE_OPTIONS,
               QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    SpecialMessageDialog dialog;
    dialog.option_buttons.value(QStringLiteral("A"))->click();

    // "Não" and closing the question change nothing.
    for (const Step &answer :
         {Step([](QWidget *m) { click_button(m, QStringLiteral("Não")); }), Step([](QWidget *m) { m->close(); })}) {
        when_modal_appears(answer);
        delete_button_of(dialog, QStringLiteral("B"))->click();
        QCOMPARE(dialog.custom_options.size(), 3);
    }

    when_modal_appears([](QWidget *m) { click_button(m, QStringLiteral("Sim")); });
    delete_button_of(dialog, QStringLiteral("B"))->click();
    QCOMPARE(dialog.custom_options, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    QCOMPARE(card_texts(dialog), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    QCOMPARE(dialog.selected_text(), QStringLiteral("A"));
    QCOMPARE(checked_cards(dialog), QStringList{QStringLiteral("A")});
    // Written at once: it stays deleted though the dialog is cancelled.
    dialog.reject();
    QCOMPARE(stored(settings_keys::SPECIAL_MESSAGE_OPTIONS).toStringList(),
             (QStringList{QStringLiteral("A"), QStringLiteral("C")}));

    // The last one gone, the caption goes too.
    SpecialMessageDialog again;
    for (const QString &text : {QStringLiteral("A"), QStringLiteral("C")}) {
        when_modal_appears([](QWidget *m) { click_button(m, QStringLiteral("Sim")); });
        delete_button_of(again, text)->click();
    }
    QVERIFY(!again.saved_label);
    QVERIFY(card_texts(again).isEmpty());
    QVERIFY(stored(settings_keys::SPECIAL_MESSAGE_OPTIONS).toStringList().isEmpty());
}

void TestContentAssistants::deleting_the_chosen_text_chooses_nothing()
{
    set_stored(settings_keys::ORIGIN_PRODUCT_OPTIONS, QStringList{QStringLiteral("MINHA ORIGEM")});
    OriginProductDialog dialog;
    dialog.custom_edit->setPlainText(QStringLiteral("minha origem"));
    QCOMPARE(checked_cards(dialog), QStringList{QStringLiteral("MINHA ORIGEM")});
    when_modal_appears([](QWidget *m) { click_button(m, QStringLiteral("Sim")); });
    delete_button_of(dialog, QStringLiteral("MINHA ORIGEM"))->click();
    QCOMPARE(dialog.selected_text(), QString());
    QVERIFY(!dialog.insert_button->isEnabled());
    QCOMPARE(dialog.preview_label->text(), QStringLiteral("Nenhum texto selecionado"));
    // The free-text box keeps what was typed.
    QCOMPARE(dialog.custom_edit->toPlainText(), QStringLiteral("minha origem"));
    QVERIFY(checked_cards(dialog).isEmpty());
}

void TestContentAssistants::card_heights_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("height");
    QTest::newRow("one line") << QStringLiteral("UMA LINHA") << 58;
    QTest::newRow("three lines") << QStringLiteral("UMA\nDUAS\nTRÊS") << 102;
}

void TestContentAssistants::card_heights()
{
    QFETCH(QString, text);
    QFETCH(int, height);
    set_stored(settings_keys::SPECIAL_MESSAGE_OPTIONS, QStringList{text});
    SpecialMessageDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QPushButton *main = dialog.option_buttons.value(text);
    QVERIFY(main);
    QCOMPARE(main->minimumHeight(), height);
    QCOMPARE(main->parentWidget()->minimumHeight(), height);
    QVERIFY(main->height() >= height);
    QCOMPARE(delete_button_of(dialog, text)->minimumHeight(), 38);
}

void TestContentAssistants::unexpected_stored_shape_is_kept_until_a_change_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("a map") << QVariant(QVariantMap{{QStringLiteral("x"), 1}});
    QTest::newRow("a list holding maps") << QVariant(QVariantList{QVariantMap{{QStringLiteral("y"), 2}}});
}

void TestContentAssistants::unexpected_stored_shape_is_kept_until_a_change()
{
    QFETCH(QVariant, value);
    const QString key = settings_keys::ORIGIN_PRODUCT_OPTIONS;
    set_stored(key, value);
    {
        OriginProductDialog dialog;
        QVERIFY(dialog.custom_options.isEmpty());
        QCOMPARE(card_texts(dialog).size(), 4);
        dialog.option_buttons.value(QStringLiteral("FEITO NO BRASIL"))->click();
        dialog._accept_dialog();
    }
    QCOMPARE(stored(key), value);
    {
        OriginProductDialog dialog;
        dialog.custom_edit->setPlainText(QStringLiteral("novo"));
        dialog._accept_dialog();
    }
    QCOMPARE(stored(key).toStringList(), QStringList{QStringLiteral("NOVO")});
}

void TestContentAssistants::ampersand_shows_as_itself()
{
    set_stored(settings_keys::MANUFACTURER_CNPJ_OPTIONS, QStringList{QStringLiteral("SILVA & FILHOS")});
    CNPJManufacturerDialog dialog;
    QCOMPARE(dialog.option_buttons.value(QStringLiteral("SILVA & FILHOS"))->text(), QStringLiteral("SILVA && FILHOS"));
}

void TestContentAssistants::special_message_alignment()
{
    SpecialMessageDialog initial_right(nullptr, QStringLiteral("lavar à mão"), QStringLiteral("RIGHT"));
    QCOMPARE(initial_right.selected_alignment(), QStringLiteral("right"));
    QVERIFY(initial_right.preview_label->text().contains(QStringLiteral("text-align:right")));
    SpecialMessageDialog unknown(nullptr, QString(), QStringLiteral("justify"));
    QCOMPARE(unknown.selected_alignment(), QStringLiteral("center"));

    SpecialMessageDialog dialog(nullptr, QStringLiteral("texto"));
    const QStringList texts{QStringLiteral("Esquerda"), QStringLiteral("Centro"), QStringLiteral("Direita")};
    const QStringList values{QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(dialog.alignment_buttons.value(values.at(i))->text(), texts.at(i));
        QCOMPARE(dialog.alignment_buttons.value(values.at(i))->minimumHeight(), 32);
    }
    const auto checked = [&dialog] {
        QStringList on;
        for (auto it = dialog.alignment_buttons.cbegin(); it != dialog.alignment_buttons.cend(); ++it)
            if (it.value()->isChecked())
                on << it.key();
        return on;
    };
    QCOMPARE(checked(), QStringList{QStringLiteral("center")});
    dialog.alignment_buttons.value(QStringLiteral("left"))->click();
    QCOMPARE(dialog.selected_alignment(), QStringLiteral("left"));
    QCOMPARE(checked(), QStringList{QStringLiteral("left")});
    QVERIFY(dialog.preview_label->text().contains(QStringLiteral("text-align:left")));
    QVERIFY(dialog.alignment_buttons.value(QStringLiteral("left"))->styleSheet().contains(QStringLiteral("#2563eb")));
    QVERIFY(dialog.alignment_buttons.value(QStringLiteral("right"))->styleSheet().contains(QStringLiteral("#eef2ff")));
    // Clicking the chosen one again keeps it chosen; an unknown value is ignored.
    dialog.alignment_buttons.value(QStringLiteral("left"))->click();
    QCOMPARE(checked(), QStringList{QStringLiteral("left")});
    dialog._set_alignment(QStringLiteral("up"));
    QCOMPARE(dialog.selected_alignment(), QStringLiteral("left"));
    QCOMPARE(checked(), QStringList{QStringLiteral("left")});
}

void TestContentAssistants::long_text_keeps_the_dialog_within_the_screen()
{
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines << QStringLiteral("linha %1").arg(i, 3, 10, QLatin1Char('0')) + QString(10, QLatin1Char('x'));
    QString text = lines.join(QLatin1Char('\n'));
    text += QString(10000 - text.size(), QLatin1Char('y'));
    OriginProductDialog dialog;
    dialog.custom_edit->setPlainText(text);
    QCOMPARE(dialog.selected_text().count(QLatin1Char('\n')), 499);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY2(dialog.height() <= 1000, qPrintable(QString::number(dialog.height())));
    QVERIFY(dialog.insert_button->isVisible());
}

void TestContentAssistants::unwritable_store_tells_the_deletion_is_not_kept()
{
    set_stored(settings_keys::MANUFACTURER_CNPJ_OPTIONS, QStringList{QStringLiteral("A"), QStringLiteral("B")});
    const QString file = QSettings(QStringLiteral("Morvane"), QStringLiteral("Norvix")).fileName();
    CNPJManufacturerDialog dialog;
    // A folder where the settings file should be: nothing can write it, root included.
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkpath(file));
    QString title, text;
    answer_modals({[](QWidget *m) { click_button(m, QStringLiteral("Sim")); }, note_message(&title, &text)});
    delete_button_of(dialog, QStringLiteral("A"))->click();
    QDir(file).removeRecursively();
    QCOMPARE(title, QStringLiteral("Inserir CNPJ do Fabricante"));
    QVERIFY(text.endsWith(QStringLiteral("voltará a aparecer na próxima vez.")));
    QCOMPARE(card_texts(dialog), QStringList{QStringLiteral("B")});
}

void TestContentAssistants::input_stops_at_the_block_limit()
{
    SpecialMessageDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.limit_label->isHidden());
    // Two characters typed into a text one short of the limit: the first goes in.
    dialog.custom_edit->setPlainText(QString(9999, QLatin1Char('a')));
    dialog.custom_edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(dialog.custom_edit, QStringLiteral("bc"));
    QCOMPARE(dialog.custom_edit->toPlainText(), QString(9999, QLatin1Char('a')) + QLatin1Char('b'));
    QVERIFY(dialog.limit_label->isVisible());
    QVERIFY(dialog.limit_label->text().contains(QStringLiteral("10.000")));
    // A paste in the middle keeps what was there and drops the end of the paste.
    dialog.custom_edit->setPlainText(QStringLiteral("início fim"));
    QTextCursor cursor = dialog.custom_edit->textCursor();
    cursor.setPosition(7);
    dialog.custom_edit->setTextCursor(cursor);
    dialog.custom_edit->insertPlainText(QString(12000, QLatin1Char('x')));
    const QString held = dialog.custom_edit->toPlainText();
    QCOMPARE(held.size(), 10000);
    QVERIFY(held.startsWith(QStringLiteral("início x")));
    QVERIFY(held.endsWith(QStringLiteral("xfim")));
    QCOMPARE(dialog.selected_text().size(), 10000);
    // Below the limit the note goes away.
    dialog.custom_edit->setPlainText(QStringLiteral("curto"));
    QVERIFY(dialog.limit_label->isHidden());
}

void TestContentAssistants::over_long_text_is_refused_and_not_saved_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("from_store");
    // Upper-casing the sharp s doubles it: the text grows past the limit.
    QTest::newRow("typed, longer once upper-cased") << QString(6000, QChar(0x00DF)) << false;
    QTest::newRow("saved by an earlier version") << QString(10500, QLatin1Char('L')) << true;
}

void TestContentAssistants::over_long_text_is_refused_and_not_saved()
{
    QFETCH(QString, typed);
    QFETCH(bool, from_store);
    const QString key = settings_keys::MANUFACTURER_CNPJ_OPTIONS;
    const QStringList before = from_store ? QStringList{typed} : QStringList{QStringLiteral("SALVO")};
    set_stored(key, before);
    CNPJManufacturerDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (from_store)
        dialog.option_buttons.value(typed)->click();
    else
        dialog.custom_edit->setPlainText(typed);
    QString title, message;
    when_modal_appears(note_message(&title, &message));
    dialog.insert_button->click();
    QCOMPARE(title, QStringLiteral("Inserir CNPJ do Fabricante"));
    QVERIFY2(message.contains(QStringLiteral("no máximo 10.000")), qPrintable(message));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.custom_edit->toPlainText(), from_store ? QString() : typed);
    QCOMPARE(stored(key).toStringList(), before);
    QCOMPARE(dialog.custom_options, before);
}

void TestContentAssistants::saved_texts_stay_inside_the_window_data()
{
    QTest::addColumn<QStringList>("saved");
    const QString company = QStringLiteral("CONFECÇÕES EXEMPLO LTDA - CNPJ 12.345.678/0001-90 - INDÚSTRIA BRASILEIRA");
    QTest::newRow("69 characters") << QStringList{company.left(69), QStringLiteral("CURTO")};
    QString sentence;
    while (sentence.size() < 500)
        sentence += QStringLiteral("LAVAR À MÃO SEPARADAMENTE EM ÁGUA FRIA ");
    QTest::newRow("500 characters") << QStringList{QStringLiteral("CURTO"), sentence.left(500).trimmed()};
    QTest::newRow("one word of 500") << QStringList{QString(500, QLatin1Char('W')), QStringLiteral("CURTO")};
    QStringList many;
    for (int i = 1; i <= 30; ++i)
        many << QStringLiteral("TEXTO SALVO %1").arg(i);
    QTest::newRow("30 texts") << many;
}

void TestContentAssistants::saved_texts_stay_inside_the_window()
{
    QFETCH(QStringList, saved);
    set_stored(settings_keys::MANUFACTURER_CNPJ_OPTIONS, saved);
    CNPJManufacturerDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), QSize(620, 720));
    const QRect inside = dialog.rect();
    for (const QString &text : saved) {
        QPushButton *main = dialog.option_buttons.value(text);
        QPushButton *remove = delete_button_of(dialog, text);
        QVERIFY(main && remove);
        // Bring the card into view as the keyboard does, then look at it.
        remove->setFocus();
        QApplication::processEvents();
        const QRect card(main->mapTo(&dialog, QPoint(0, 0)), main->size());
        const QRect button(remove->mapTo(&dialog, QPoint(0, 0)), remove->size());
        QVERIFY2(inside.contains(card.topLeft()) && card.right() < button.left(), qPrintable(text.left(20)));
        QVERIFY2(inside.contains(button), qPrintable(text.left(20)));
        QVERIFY(remove->isVisible());
        // Wrapped, never cut: every line shows, up to eight.
        auto *card_button = static_cast<PresetOptionButton *>(main);
        const int lines = card_button->shown_line_count();
        QVERIFY(lines >= (text.size() > 60 ? 2 : 1));
        QVERIFY(lines <= PresetOptionButton::MAX_SHOWN_LINES);
        QVERIFY(main->height() >= card_button->heightForWidth(main->width()));
        QVERIFY(main->height() < dialog.height() / 2);
    }
}

void TestContentAssistants::delete_question_names_a_shortened_text()
{
    const QString long_text = QStringLiteral("LINHA UM\n") + QString(300, QLatin1Char('Q'));
    set_stored(settings_keys::ORIGIN_PRODUCT_OPTIONS, QStringList{long_text});
    OriginProductDialog dialog;
    QString asked;
    int question_height = 0, needed = 0;
    when_modal_appears([&](QWidget *modal) {
        if (auto *confirm = qobject_cast<ConfirmDeleteDialog *>(modal)) {
            asked = confirm->message_label->text();
            question_height = confirm->message_label->height();
            needed = confirm->message_label->heightForWidth(confirm->message_label->width());
        }
        click_button(modal, QStringLiteral("Não"));
    });
    delete_button_of(dialog, long_text)->click();
    QVERIFY2(asked.startsWith(QStringLiteral("Deseja apagar esta origem personalizada salva?\n\n“LINHA UM / QQQ")),
             qPrintable(asked));
    QVERIFY(asked.endsWith(QStringLiteral("…”")));
    // At most 80 characters of the text, with break chances in the long word.
    QString named = asked.section(QStringLiteral("“"), 1);
    named.remove(QChar(0x200B));
    QCOMPARE(named.size(), 80 + 1);
    QVERIFY(question_height >= needed);
    QCOMPARE(dialog.custom_options, QStringList{long_text});
}

void TestContentAssistants::keyboard_reaches_every_control()
{
    set_stored(settings_keys::SPECIAL_MESSAGE_OPTIONS, QStringList{QStringLiteral("PRIMEIRA"), QStringLiteral("SEGUNDA")});
    SpecialMessageDialog dialog;
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), dialog.custom_edit);

    // A tab pasted into the box reaches neither the text nor the store; Tab leaves the box.
    dialog.custom_edit->insertPlainText(QStringLiteral("lavar\tjunto"));
    QCOMPARE(dialog.selected_text(), QStringLiteral("LAVAR JUNTO"));
    QTest::keyClick(dialog.custom_edit, Qt::Key_Tab);
    QCOMPARE(dialog.custom_edit->toPlainText(), QStringLiteral("lavar\tjunto"));
    QCOMPARE(QApplication::focusWidget(), dialog.alignment_buttons.value(QStringLiteral("left")));

    // Reading order: each card and its "Excluir", the box, the alignment, then the buttons.
    QWidget *first = dialog.option_buttons.value(QStringLiteral("PRIMEIRA"));
    const QList<QWidget *> expected{first,
                                    delete_button_of(dialog, QStringLiteral("PRIMEIRA")),
                                    dialog.option_buttons.value(QStringLiteral("SEGUNDA")),
                                    delete_button_of(dialog, QStringLiteral("SEGUNDA")),
                                    dialog.custom_edit,
                                    dialog.alignment_buttons.value(QStringLiteral("left")),
                                    dialog.alignment_buttons.value(QStringLiteral("center")),
                                    dialog.alignment_buttons.value(QStringLiteral("right")),
                                    dialog.insert_button,
                                    dialog.cancel_button};
    first->setFocus();
    for (QWidget *widget : expected) {
        QCOMPARE(QApplication::focusWidget(), widget);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }

    // Enter on a focused card chooses it.
    QWidget *second = dialog.option_buttons.value(QStringLiteral("SEGUNDA"));
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Return);
    QCOMPARE(dialog.selected_text(), QStringLiteral("SEGUNDA"));
    QVERIFY(dialog.isVisible());

    // Ctrl+Enter in the box inserts what it holds.
    dialog.custom_edit->setFocus();
    dialog.custom_edit->setPlainText(QStringLiteral("lavar\tjunto"));
    QTest::keyClick(dialog.custom_edit, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selected_text(), QStringLiteral("LAVAR JUNTO"));
    QCOMPARE(stored(settings_keys::SPECIAL_MESSAGE_OPTIONS).toStringList(),
             (QStringList{QStringLiteral("PRIMEIRA"), QStringLiteral("SEGUNDA"), QStringLiteral("LAVAR JUNTO")}));
}

// --- The flows -------------------------------------------------------------

void TestContentAssistants::origin_created_with_nothing_selected()
{
    open_window();
    QStringList checked_at_open;
    QString typed_at_open = QStringLiteral("?");
    answer_modals({[&](QWidget *modal) {
        auto *dialog = qobject_cast<PresetTextChoiceDialog *>(modal);
        checked_at_open = checked_cards(*dialog);
        typed_at_open = dialog->custom_edit->toPlainText();
        choose(QStringLiteral("FEITO NO BRASIL"))(modal);
    }});
    QVERIFY(window->open_product_origin_dialog());
    QVERIFY(checked_at_open.isEmpty());
    QVERIFY(typed_at_open.isEmpty());

    const QList<TextItem *> origins = blocks_of(*window, QStringLiteral("product_origin"));
    QCOMPARE(origins.size(), 1);
    TextItem *origin = origins.first();
    QCOMPARE(origin->text, QStringLiteral("FEITO NO BRASIL"));
    QCOMPARE(origin->font_family, QStringLiteral("Arial"));
    QCOMPARE(origin->font_size, 8);
    QVERIFY(!origin->bold);
    QCOMPARE(origin->line_spacing, 0.8);
    QCOMPARE(origin->custom_sequence, 1);
    QVERIFY(origin->isSelected());
    const QPointF centre = window->canvas->label_item()->rect().center();
    QVERIFY(std::abs(origin->sceneBoundingRect().center().x() - centre.x()) < 0.5);
    QVERIFY(std::abs(origin->sceneBoundingRect().center().y() - centre.y()) < 0.5);
    // Placed, not dragged: the centre-snap indicator stays hidden.
    QVERIFY(!window->canvas->scene_obj->center_snap_visible());
    QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
    QCOMPARE(window->canvas->editor()->undo_stack()->index(), 1);
    QCOMPARE(ContentActionPanel::status_of(window->content_panel()->button(QStringLiteral("origin"))), ActionStatus::Check);
    QCOMPARE(window->content_panel()->button(QStringLiteral("origin"))->toolTip(), QStringLiteral("Editar Origem do Produto"));

    // A second block of another kind takes the next number.
    window->canvas->scene_obj->clear_selection_of_items();
    answer_modals({choose(QStringLiteral("cnpj 00.000.000/0001-00"))});
    QVERIFY(window->open_cnpj_manufacturer_dialog());
    QCOMPARE(blocks_of(*window, QStringLiteral("manufacturer_cnpj")).first()->custom_sequence, 2);
}

void TestContentAssistants::origin_edited_keeps_font_style_position_and_number()
{
    open_window();
    Record extra = Record::object();
    extra["font_size"] = 14;
    extra["bold"] = true;
    extra["italic"] = true;
    extra["rotation"] = 90;
    extra["line_spacing"] = 0.9;
    extra["font_family"] = "Liberation Serif";
    extra["custom_sequence"] = 3;
    TextItem *origin =
        add_block(*window, QStringLiteral("product_origin"), QStringLiteral("FEITO NO BRASIL"), QPointF(33, 44), extra);
    add_block(*window, QStringLiteral("composition"), QStringLiteral("100% ALGODÃO"), QPointF(10, 120));
    select_only(*window, {origin});
    window->_sync_dirty_state(true);
    const Record before = origin->to_dict();
    const int undo_before = window->canvas->editor()->undo_stack()->index();

    QString initial;
    answer_modals({[&](QWidget *modal) {
        initial = qobject_cast<PresetTextChoiceDialog *>(modal)->selected_text();
        choose(QStringLiteral("FEITO NO\nBRASIL"))(modal);
    }});
    QVERIFY(window->open_product_origin_dialog());
    QCOMPARE(initial, QStringLiteral("FEITO NO BRASIL"));
    QCOMPARE(blocks_of(*window, QStringLiteral("product_origin")).size(), 1);
    QCOMPARE(origin->text, QStringLiteral("FEITO NO\nBRASIL"));
    QCOMPARE(without(origin->to_dict(), {"text"}), without(before, {"text"}));
    QCOMPARE(origin->pos(), QPointF(33, 44));
    QCOMPARE(origin->custom_sequence, 3);
    QCOMPARE(window->canvas->editor()->undo_stack()->index(), undo_before + 1);
    QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
    QVERIFY(origin->isSelected());

    window->canvas->undo();
    QCOMPARE(blocks_of(*window, QStringLiteral("product_origin")).first()->text, QStringLiteral("FEITO NO BRASIL"));
}

void TestContentAssistants::edit_clamps_size_spacing_and_family_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("expected_family");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("expected_spacing");
    QTest::newRow("own family kept") << QStringLiteral("Liberation Mono") << QStringLiteral("Liberation Mono") << 1.0 << 1.0;
    QTest::newRow("empty family becomes Arial") << QString() << QStringLiteral("Arial") << 0.7 << 0.7;
}

void TestContentAssistants::edit_clamps_size_spacing_and_family()
{
    QFETCH(QString, family);
    QFETCH(QString, expected_family);
    QFETCH(double, spacing);
    QFETCH(double, expected_spacing);
    open_window();
    TextItem *cnpj = add_block(*window, QStringLiteral("manufacturer_cnpj"), QStringLiteral("X"), QPointF(5, 5));
    // Held directly, as an older file or another editor could leave them.
    cnpj->font_family = family;
    cnpj->font_size = 3;
    cnpj->line_spacing = spacing;
    cnpj->invalidate_record();
    select_only(*window, {cnpj});
    answer_modals({choose(QStringLiteral("Y"))});
    QVERIFY(window->open_cnpj_manufacturer_dialog());
    QCOMPARE(cnpj->font_family, expected_family);
    QCOMPARE(cnpj->font_size, 8);
    QCOMPARE(cnpj->line_spacing, expected_spacing);
    QCOMPARE(cnpj->text, QStringLiteral("Y"));
}

void TestContentAssistants::two_selected_items_create_a_new_block()
{
    open_window();
    TextItem *origin = add_block(*window, QStringLiteral("product_origin"), QStringLiteral("FEITO NO BRASIL"), QPointF(10, 10));
    auto frame = std::make_unique<FrameItem>(QRectF(0, 0, 40, 20));
    BaseDesignItem *other = window->canvas->scene_obj->add_design_item(std::move(frame));
    select_only(*window, {origin, other});
    QString initial = QStringLiteral("?");
    answer_modals({[&](QWidget *modal) {
        initial = qobject_cast<PresetTextChoiceDialog *>(modal)->selected_text();
        choose(QStringLiteral("PRODUZIDO\nNO BRASIL"))(modal);
    }});
    QVERIFY(window->open_product_origin_dialog());
    QVERIFY(initial.isEmpty());
    QCOMPARE(origin->text, QStringLiteral("FEITO NO BRASIL"));
    QCOMPARE(blocks_of(*window, QStringLiteral("product_origin")).size(), 2);
}

void TestContentAssistants::item_passed_in_is_edited()
{
    open_window();
    TextItem *first = add_block(*window, QStringLiteral("special_message"), QStringLiteral("UM"), QPointF(10, 10));
    TextItem *second = add_block(*window, QStringLiteral("special_message"), QStringLiteral("DOIS"), QPointF(10, 90));
    select_only(*window, {second});
    answer_modals({choose(QStringLiteral("novo"))});
    QVERIFY(window->open_special_message_dialog(first));
    QCOMPARE(first->text, QStringLiteral("NOVO"));
    QCOMPARE(second->text, QStringLiteral("DOIS"));
    // The edited block is the selection afterwards.
    QCOMPARE(window->canvas->selected_design_items(), QList<BaseDesignItem *>{first});
    select_only(*window, {second});

    // An item of another role is not a target: the selected block is.
    TextItem *grade = add_block(*window, QStringLiteral("grade"), QStringLiteral("P M G"), QPointF(150, 10));
    answer_modals({choose(QStringLiteral("outro"))});
    QVERIFY(window->open_special_message_dialog(grade));
    QCOMPARE(grade->text, QStringLiteral("P M G"));
    QCOMPARE(second->text, QStringLiteral("OUTRO"));
}

void TestContentAssistants::clicked_block_is_renumbered_by_its_update()
{
    open_window();
    Record numbered = Record::object();
    numbered["custom_sequence"] = 4;
    add_block(*window, QStringLiteral("composition"), QStringLiteral("100% ALGODÃO"), QPointF(10, 150), numbered);
    numbered["custom_sequence"] = 2;
    TextItem *origin =
        add_block(*window, QStringLiteral("product_origin"), QStringLiteral("FEITO NO BRASIL"), QPointF(30, 30), numbered);
    QTest::mouseClick(window->canvas->viewport(), Qt::LeftButton, Qt::NoModifier,
                      window->canvas->mapFromScene(origin->sceneBoundingRect().center()));
    QCOMPARE(origin->custom_sequence, 0);
    QVERIFY(origin->isSelected());
    answer_modals({choose(QStringLiteral("FEITO NO\nBRASIL"))});
    QVERIFY(window->open_product_origin_dialog());
    QCOMPARE(origin->custom_sequence, 5);
}

void TestContentAssistants::special_message_edit_changes_text_and_alignment_only()
{
    open_window();
    Record extra = Record::object();
    extra["text_alignment"] = "left";
    extra["font_size"] = 11;
    extra["custom_sequence"] = 1;
    TextItem *message =
        add_block(*window, QStringLiteral("special_message"), QStringLiteral("NÃO USAR ALVEJANTE"), QPointF(20, 25), extra);
    select_only(*window, {message});
    const Record before = message->to_dict();
    QString initial_text, initial_alignment, typed;
    answer_modals({[&](QWidget *modal) {
        auto *dialog = qobject_cast<SpecialMessageDialog *>(modal);
        initial_text = dialog->selected_text();
        initial_alignment = dialog->selected_alignment();
        typed = dialog->custom_edit->toPlainText();
        choose(QStringLiteral("não usar alvejante\nsecar à sombra"), QStringLiteral("right"))(modal);
    }});
    QVERIFY(window->open_special_message_dialog());
    QCOMPARE(initial_text, QStringLiteral("NÃO USAR ALVEJANTE"));
    QCOMPARE(initial_alignment, QStringLiteral("left"));
    // Not a saved text yet: it stands in the free-text box.
    QCOMPARE(typed, QStringLiteral("NÃO USAR ALVEJANTE"));
    QCOMPARE(message->text, QStringLiteral("NÃO USAR ALVEJANTE\nSECAR À SOMBRA"));
    QCOMPARE(message->text_alignment, QStringLiteral("right"));
    QCOMPARE(without(message->to_dict(), {"text", "text_alignment"}), without(before, {"text", "text_alignment"}));
    QCOMPARE(window->content_panel()->button(QStringLiteral("special_message"))->toolTip(),
             QStringLiteral("Editar Mensagem Especial"));
}

void TestContentAssistants::special_message_created_with_left_alignment()
{
    open_window();
    answer_modals({choose(QStringLiteral("peça única"), QStringLiteral("left"))});
    QVERIFY(window->open_special_message_dialog());
    const QList<TextItem *> messages = blocks_of(*window, QStringLiteral("special_message"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first()->text, QStringLiteral("PEÇA ÚNICA"));
    QCOMPARE(messages.first()->text_alignment, QStringLiteral("left"));
    QCOMPARE(messages.first()->font_family, QStringLiteral("Arial"));
    QCOMPARE(messages.first()->font_size, 8);
    QCOMPARE(messages.first()->custom_sequence, 1);
    // The one snapshot taken before the block was created.
    QCOMPARE(window->canvas->editor()->undo_stack()->index(), 1);
    QCOMPARE(ContentActionPanel::status_of(window->content_panel()->button(QStringLiteral("special_message"))),
             ActionStatus::Check);
}

void TestContentAssistants::cnpj_list_starts_empty_and_keeps_what_was_accepted()
{
    open_window();
    QStringList first_cards = {QStringLiteral("?")}, second_cards;
    answer_modals({[&](QWidget *modal) {
        first_cards = card_texts(*qobject_cast<PresetTextChoiceDialog *>(modal));
        choose(QStringLiteral("CNPJ 11.222.333/0001-81"))(modal);
    }});
    QVERIFY(window->open_cnpj_manufacturer_dialog());
    QVERIFY(first_cards.isEmpty());

    window->canvas->scene_obj->clear_selection_of_items();
    answer_modals({[&](QWidget *modal) {
        second_cards = card_texts(*qobject_cast<PresetTextChoiceDialog *>(modal));
        cancel()(modal);
    }});
    QVERIFY(!window->open_cnpj_manufacturer_dialog());
    QCOMPARE(second_cards, QStringList{QStringLiteral("CNPJ 11.222.333/0001-81")});

    // The origin dialog always lists its four ready texts first.
    set_stored(settings_keys::ORIGIN_PRODUCT_OPTIONS, QStringList{QStringLiteral("A")});
    QStringList origin_cards;
    answer_modals({[&](QWidget *modal) {
        origin_cards = card_texts(*qobject_cast<PresetTextChoiceDialog *>(modal));
        cancel()(modal);
    }});
    QVERIFY(!window->open_product_origin_dialog());
    QCOMPARE(origin_cards.size(), 5);
    QCOMPARE(origin_cards.first(), QStringLiteral("FEITO NO BRASIL"));
    QCOMPARE(origin_cards.last(), QStringLiteral("A"));
}

void TestContentAssistants::unlisted_initial_text_is_saved_when_accepted()
{
    open_window();
    TextItem *origin = add_block(*window, QStringLiteral("product_origin"), QStringLiteral("made in brazil"), QPointF(10, 10));
    select_only(*window, {origin});
    QString typed;
    answer_modals({[&](QWidget *modal) {
        auto *dialog = qobject_cast<PresetTextChoiceDialog *>(modal);
        typed = dialog->custom_edit->toPlainText();
        dialog->insert_button->click();
    }});
    QVERIFY(window->open_product_origin_dialog());
    QCOMPARE(typed, QStringLiteral("MADE IN BRAZIL"));
    QCOMPARE(stored(settings_keys::ORIGIN_PRODUCT_OPTIONS).toStringList(), QStringList{QStringLiteral("MADE IN BRAZIL")});
}

void TestContentAssistants::cancelled_assistant_changes_nothing_data()
{
    QTest::addColumn<QString>("flow");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("by_escape");
    for (const char *flow : {"origin", "cnpj", "special_message"}) {
        QTest::addRow("%s, creating", flow) << QString::fromLatin1(flow) << false << false;
        QTest::addRow("%s, editing", flow) << QString::fromLatin1(flow) << true << false;
        QTest::addRow("%s, escape", flow) << QString::fromLatin1(flow) << true << true;
    }
}

void TestContentAssistants::cancelled_assistant_changes_nothing()
{
    QFETCH(QString, flow);
    QFETCH(bool, editing);
    QFETCH(bool, by_escape);
    open_window();
    const QMap<QString, QString> roles{{QStringLiteral("origin"), QStringLiteral("product_origin")},
                                       {QStringLiteral("cnpj"), QStringLiteral("manufacturer_cnpj")},
                                       {QStringLiteral("special_message"), QStringLiteral("special_message")}};
    TextItem *block = add_block(*window, roles.value(flow), QStringLiteral("ANTES"), QPointF(12, 12));
    window->canvas->push_undo_state();
    window->canvas->add_centered_text_item(QStringLiteral("livre"));
    if (editing)
        select_only(*window, {block});
    else
        window->canvas->scene_obj->clear_selection_of_items();
    const Document design = window->canvas->to_document();
    const int history = window->canvas->editor()->undo_stack()->index();
    const bool dirty = window->windowTitle().endsWith(QStringLiteral(" *"));
    const QString title = window->windowTitle();

    answer_modals({[by_escape](QWidget *modal) {
        // Something typed, then thrown away.
        qobject_cast<PresetTextChoiceDialog *>(modal)->custom_edit->setPlainText(QStringLiteral("descartado"));
        if (by_escape)
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            cancel()(modal);
    }});
    bool changed = true;
    if (flow == QLatin1String("origin"))
        changed = window->open_product_origin_dialog();
    else if (flow == QLatin1String("cnpj"))
        changed = window->open_cnpj_manufacturer_dialog();
    else
        changed = window->open_special_message_dialog();
    QVERIFY(!changed);
    QVERIFY(window->canvas->to_document() == design);
    QVERIFY(window->canvas->editor()->undo_stack()->index() == history);
    QCOMPARE(window->windowTitle().endsWith(QStringLiteral(" *")), dirty);
    QCOMPARE(window->windowTitle(), title);
    QVERIFY(!stored(QStringLiteral("origin_product/custom_options")).isValid());
}

void TestContentAssistants::unwritable_store_still_inserts_the_text()
{
    open_window();
    QString file;
    {
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        file = settings.fileName();
    }
    // A folder where the settings file should be: nothing can write it, root included.
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file));
    QString title, text;
    answer_modals({[](QWidget *modal) {
                       auto *dialog = qobject_cast<PresetTextChoiceDialog *>(modal);
                       dialog->custom_edit->setPlainText(QStringLiteral("feito em casa"));
                       dialog->insert_button->click();
                   },
                   note_message(&title, &text)});
    const bool changed = window->open_product_origin_dialog();
    QDir(file).removeRecursively();
    QVERIFY(changed);
    QCOMPARE(title, QStringLiteral("Inserir Origem do Produto"));
    QVERIFY(text.startsWith(QStringLiteral("Não foi possível gravar os textos salvos nas configurações.")));
    QCOMPARE(blocks_of(*window, QStringLiteral("product_origin")).size(), 1);
    QCOMPARE(blocks_of(*window, QStringLiteral("product_origin")).first()->text, QStringLiteral("FEITO EM CASA"));
}

void TestContentAssistants::long_text_makes_one_block()
{
    open_window();
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines << QStringLiteral("linha %1").arg(i, 3, 10, QLatin1Char('0')) + QString(10, QLatin1Char('m'));
    QString text = lines.join(QLatin1Char('\n'));
    text += QString(10000 - text.size(), QLatin1Char('z'));
    answer_modals({choose(text)});
    QVERIFY(window->open_special_message_dialog());
    const QList<TextItem *> messages = blocks_of(*window, QStringLiteral("special_message"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(text.size(), 10000);
    QCOMPARE(messages.first()->text.size(), 10000);
    QCOMPARE(messages.first()->text.count(QLatin1Char('\n')), 499);
    QCOMPARE(messages.first()->text, text.toUpper());
}

void TestContentAssistants::over_long_saved_text_is_refused_by_the_flow()
{
    // A text saved by an earlier version that the block cannot hold: choosing
    // it shows the refusal, and the label, the undo history and the store stay.
    const QString too_long = QString(10001, QLatin1Char('M'));
    set_stored(settings_keys::SPECIAL_MESSAGE_OPTIONS, QStringList{too_long});
    open_window();
    const int undo_steps = window->canvas->editor()->undo_stack()->index();
    QString title, message;
    answer_modals({[&](QWidget *modal) {
        auto *dialog = qobject_cast<PresetTextChoiceDialog *>(modal);
        QVERIFY(dialog);
        when_modal_appears(note_message(&title, &message));
        dialog->option_buttons.value(too_long)->click();
        dialog->insert_button->click();
        QVERIFY(dialog->isVisible());
        dialog->reject();
    }});
    QVERIFY(!window->open_special_message_dialog());
    QCOMPARE(title, QStringLiteral("Adicionar Mensagem Especial"));
    QVERIFY2(message.contains(QStringLiteral("10.001")) && message.contains(QStringLiteral("10.000")), qPrintable(message));
    QVERIFY(blocks_of(*window, QStringLiteral("special_message")).isEmpty());
    QCOMPARE(window->canvas->editor()->undo_stack()->index(), undo_steps);
    QCOMPARE(stored(settings_keys::SPECIAL_MESSAGE_OPTIONS).toStringList(), QStringList{too_long});
}

QTEST_MAIN(TestContentAssistants)
#include "test_content_assistants.moc"
