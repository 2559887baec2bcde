// The care symbols wizard, alone and through the main window's flow, driven
// as an operator would: choosing symbols step by step, the small-count
// question, the row-layout question, editing a group, cancelling; plus the
// rules behind it (file order, row layout options) and the folders it lists.
#include "support/fifo_watch.h"
#include "support/modal_driver.h"
#include "support/window_fixture.h"

#include "base/app_paths.h"
#include "dialogs/care_symbols_wizard_dialog.h"
#include "editor/canvas_view.h"
#include "editor/label_scene.h"
#include "editor/laundry_symbols_group_item.h"
#include "rules/care_symbol_rules.h"
#include "shell/main_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

using care_symbol_rules::RowLayoutOption;
using Wizard = CareSymbolsWizardDialog;

const QByteArray SVG = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                       "<rect x=\"2\" y=\"2\" width=\"6\" height=\"6\"/></svg>";

bool write_file(const QString &path, const QByteArray &bytes = SVG)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString file_name(const QString &path) { return QFileInfo(path).fileName(); }

QStringList names_of(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << file_name(path);
    return names;
}

// Clicks the symbol buttons of the current step whose files have these names.
void click_symbols(Wizard *wizard, const QStringList &names)
{
    for (const QString &name : names) {
        bool found = false;
        for (const auto &[path, button] : wizard->symbol_buttons())
            if (file_name(path) == name) {
                button->click();
                found = true;
                break;
            }
        QVERIFY2(found, qPrintable(name));
    }
}

QStringList checked_names(const Wizard *wizard)
{
    QStringList names;
    for (const auto &[path, button] : wizard->symbol_buttons())
        if (button->isChecked())
            names << file_name(path);
    return names;
}

// One list of file names per step: chooses them, walking to the last step.
void choose_in_every_step(Wizard *wizard, const QList<QStringList> &per_step)
{
    for (int step = 0; step < 5; ++step) {
        click_symbols(wizard, per_step.value(step));
        if (step < 4)
            wizard->next_button->click();
    }
}

Wizard *as_wizard(QWidget *modal) { return qobject_cast<Wizard *>(modal); }

} // namespace

Q_DECLARE_METATYPE(QList<RowLayoutOption>)

class TestCareSymbolsWizard : public QObject, private WindowFixture {
    Q_OBJECT

    // app/Assets/<step folder>/ with three symbols each: "<n>a.svg", "<n>b.png"-less order fixtures.
    void make_app_symbols()
    {
        for (const QString &folder : care_symbol_rules::ordered_symbol_folders())
            for (const QString &name : {QStringLiteral("s1.svg"), QStringLiteral("s2.svg"), QStringLiteral("s3.svg")})
                QVERIFY(write_file(path(QStringLiteral("app/Assets/%1/%2").arg(folder, name))));
    }
    QString app_symbol(int step, const QString &name) const
    {
        return QDir::toNativeSeparators(
            path(QStringLiteral("app/Assets/%1/%2").arg(care_symbol_rules::ordered_symbol_folders()[step], name)));
    }
    LaundrySymbolsGroupItem *only_group() const
    {
        const QList<BaseDesignItem *> items = window->canvas->design_items();
        return items.size() == 1 ? qgraphicsitem_cast<LaundrySymbolsGroupItem *>(items.first()) : nullptr;
    }

private slots:
    void initTestCase() { prepare_test_case(); }
    void init() { QVERIFY(set_up()); }
    void cleanup() { tear_down(); }

    void row_layout_options_data();
    void row_layout_options();
    void file_order_and_parent_folders();
    void collect_lists_each_symbol_once();
    void build_tree_lists_each_symbol_once();
    void lists_only_regular_files();
    void steps_and_a_third_click();
    void status_without_symbols();
    void each_step_starts_at_its_top();

    void five_symbols_insert_without_a_question();
    void a_new_group_is_one_step();
    void three_symbols_ask_first();
    void no_symbol_warns_and_stays_open();
    void eight_symbols_offer_row_layouts();
    void editing_keeps_the_sequence_and_measures();
    void a_copy_elsewhere_is_matched_by_name();
    void cancel_changes_nothing();
    void two_selected_groups_are_no_target();
    void double_click_opens_the_wizard_on_the_group();
    void bad_group_records_fail_the_open();
};

void TestCareSymbolsWizard::row_layout_options_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<QList<int>>>("counts");
    QTest::newRow("5: none") << 5 << QStringList{} << QList<QList<int>>{};
    QTest::newRow("6") << 6
                       << QStringList{"Duas linhas: 3 + 3", "Duas linhas: 4 + 2", "Duas linhas: 5 + 1",
                                      "Todos na mesma linha (6)"}
                       << QList<QList<int>>{{3, 3}, {4, 2}, {5, 1}, {6}};
    QTest::newRow("7") << 7
                       << QStringList{"Duas linhas: 4 + 3", "Duas linhas: 5 + 2", "Duas linhas: 6 + 1",
                                      "Todos na mesma linha (7)"}
                       << QList<QList<int>>{{4, 3}, {5, 2}, {6, 1}, {7}};
    QTest::newRow("10") << 10 << QStringList{"Duas linhas: 5 + 5", "Duas linhas: 6 + 4", "Duas linhas: 7 + 3",
                                             "Duas linhas: 8 + 2", "Duas linhas: 9 + 1", "Todos na mesma linha (10)"}
                        << QList<QList<int>>{{5, 5}, {6, 4}, {7, 3}, {8, 2}, {9, 1}, {10}};
    QTest::newRow("11: none") << 11 << QStringList{} << QList<QList<int>>{};
}

void TestCareSymbolsWizard::row_layout_options()
{
    QFETCH(int, total);
    QFETCH(QStringList, texts);
    QFETCH(QList<QList<int>>, counts);
    QStringList got_texts;
    QList<QList<int>> got_counts;
    for (const RowLayoutOption &option : care_symbol_rules::row_layout_options(total)) {
        got_texts << option.text;
        got_counts << option.counts;
    }
    QCOMPARE(got_texts, texts);
    QCOMPARE(got_counts, counts);
}

void TestCareSymbolsWizard::file_order_and_parent_folders()
{
    const QStringList names{"b.svg", "Z.png", "a.SVG", "c.jpeg", "readme.txt", "B.jpg", "a.png", "x.webp", "y.bmp", "svg"};
    QCOMPARE(care_symbol_rules::ordered_symbol_file_names(names),
             QStringList({"a.png", "Z.png", "B.jpg", "c.jpeg", "y.bmp", "x.webp", "a.SVG", "b.svg"}));
    QCOMPARE(care_symbol_rules::parent_folder_name(R"(C:\N\Assets\3 Secagem\x.svg)"), QStringLiteral("3 Secagem"));
    QCOMPARE(care_symbol_rules::parent_folder_name("/n/Assets/1 Lavagem/x.svg"), QStringLiteral("1 Lavagem"));
    QCOMPARE(care_symbol_rules::parent_folder_name("x.svg"), QString());
    QCOMPARE(care_symbol_rules::file_name_of(R"(C:\N\Assets/3 Secagem\x.svg)"), QStringLiteral("x.svg"));
}

// Two candidate folders: the second holds a copy of one symbol of the first
// and a symbol of its own; a third candidate is the first reached through a
// link; a fourth does not exist.
void TestCareSymbolsWizard::collect_lists_each_symbol_once()
{
    const QString first = path(QStringLiteral("one/1 Lavagem"));
    const QString second = path(QStringLiteral("two/1 Lavagem"));
    for (const char *name : {"b.svg", "a.svg", "c.png"})
        QVERIFY(write_file(first + QLatin1Char('/') + QString::fromUtf8(name)));
    QVERIFY(write_file(second + QStringLiteral("/A.svg")));
    QVERIFY(write_file(second + QStringLiteral("/d.svg")));
    QVERIFY(QFile::link(path(QStringLiteral("one")), path(QStringLiteral("linked"))));
    const QStringList candidates{first, path(QStringLiteral("linked/1 Lavagem")), second,
                                 path(QStringLiteral("missing/1 Lavagem"))};
    Wizard wizard(nullptr, [&](const QString &) { return candidates; }, {});
    const QStringList files = wizard._collect_files(QStringLiteral("1 Lavagem"));
    QCOMPARE(names_of(files), QStringList({"c.png", "a.svg", "b.svg", "d.svg"}));
    QCOMPARE(files.first(), QDir::toNativeSeparators(first + QStringLiteral("/c.png")));
    QCOMPARE(files.last(), QDir::toNativeSeparators(second + QStringLiteral("/d.svg")));
}

// As Norvix runs from the build tree: the application folder is the build
// folder with its Assets link, and the source tree's Assets is the
// development folder. Every symbol shows once.
void TestCareSymbolsWizard::build_tree_lists_each_symbol_once()
{
    const QString build_tree = QStringLiteral(NORVIX_BUILD_TREE_DIR);
    if (!QFileInfo(build_tree + QStringLiteral("/Assets")).isDir())
        QSKIP("the build tree has no Assets link");
    app_paths::set_application_dir_override(build_tree);
    Wizard wizard(nullptr, &MainWindow::_symbol_folder_candidates, {});
    for (const QString &folder : care_symbol_rules::ordered_symbol_folders()) {
        const QStringList files = wizard._collect_files(folder);
        const QStringList source =
            QDir(app_paths::development_assets_dirs().first() + QLatin1Char('/') + folder).entryList(QDir::Files);
        QVERIFY2(!files.isEmpty(), qPrintable(folder));
        QCOMPARE(files.size(), source.size());
        const QStringList names = names_of(files);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), files.size());
        // Listed from the application folder, the first candidate.
        QVERIFY(files.first().startsWith(QDir::toNativeSeparators(build_tree)));
    }
    app_paths::set_application_dir_override(path(QStringLiteral("app")));
}

// A FIFO, a device or a link to one in a symbol folder is not offered:
// drawing its button would wait for a writer or read without end.
void TestCareSymbolsWizard::lists_only_regular_files()
{
#ifndef Q_OS_UNIX
    QSKIP("special files are a Unix test");
#else
    const QString folder = path(QStringLiteral("symbols/1 Lavagem"));
    QVERIFY(write_file(folder + QStringLiteral("/a.svg")));
    QVERIFY(write_file(path(QStringLiteral("elsewhere/b.svg"))));
    QVERIFY(QFile::link(path(QStringLiteral("elsewhere/b.svg")), folder + QStringLiteral("/linked.svg")));
    const QString fifo = folder + QStringLiteral("/fifo.svg");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QFile::link(fifo, folder + QStringLiteral("/fifo link.png")));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/zero.svg")));

    FifoWatch watch(fifo);
    Wizard wizard(nullptr, [&](const QString &) { return QStringList{folder}; }, {});
    const QStringList files = wizard._collect_files(QStringLiteral("1 Lavagem"));
    QVERIFY2(!watch.opened(), "the FIFO was opened for reading");
    QCOMPARE(names_of(files), QStringList({"a.svg", "linked.svg"}));
    QCOMPARE(wizard.symbol_buttons().size(), 2);
#endif
}

void TestCareSymbolsWizard::steps_and_a_third_click()
{
    make_app_symbols();
    Wizard wizard(nullptr, [this](const QString &folder) { return QStringList{path("app/Assets/" + folder)}; }, {});
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Inserir Símbolos de Cuidados"));
    QCOMPARE(wizard.title_label->text(), QStringLiteral("Lavagem"));
    QCOMPARE(wizard.subtitle_label->text(),
             QStringLiteral("Selecione até 2 símbolo(s) desta categoria. Depois avance para o próximo grupo."));
    QVERIFY(wizard.back_button->isHidden());
    QVERIFY(wizard.finish_button->isHidden());
    QCOMPARE(wizard.next_button->text(), QStringLiteral("Ir para os Símbolos de Alvejamento"));
    QCOMPARE(wizard.symbol_buttons().size(), 3);
    QToolButton *first = wizard.symbol_buttons().first().second;
    QCOMPARE(first->size(), QSize(140, 140));
    QCOMPARE(first->iconSize(), QSize(92, 92));
    QCOMPARE(first->toolTip(), QStringLiteral("s1"));
    QCOMPARE(first->property("symbol_path").toString(), app_symbol(0, "s1.svg"));

    // The third click is undone; the step stays at two.
    click_symbols(&wizard, {"s3.svg", "s1.svg", "s2.svg"});
    QCOMPARE(checked_names(&wizard), QStringList({"s1.svg", "s3.svg"}));
    QCOMPARE(wizard.status_label->text(),
             QStringLiteral("3 símbolo(s) carregado(s). Selecionados nesta etapa: 2/2. Total atual: 2."));
    QCOMPARE(wizard.finish_button->text(), QStringLiteral("Inserir os 2 símbolos na etiqueta"));

    wizard.next_button->click();
    QCOMPARE(wizard.title_label->text(), QStringLiteral("Alvejamento"));
    QVERIFY(!wizard.back_button->isHidden());
    click_symbols(&wizard, {"s2.svg"});
    wizard.back_button->click();
    // The selection survives the walk.
    QCOMPARE(checked_names(&wizard), QStringList({"s1.svg", "s3.svg"}));
    for (int i = 0; i < 6; ++i)
        wizard.next_button->click();
    QCOMPARE(wizard.current_step(), 4);
    QCOMPARE(wizard.title_label->text(), QStringLiteral("Limpeza Profissional"));
    QVERIFY(wizard.next_button->isHidden());
    QVERIFY(!wizard.finish_button->isHidden());
    // Step order, then button order, whatever the order of clicking.
    QCOMPARE(wizard.selected_paths(), QStringList({app_symbol(0, "s1.svg"), app_symbol(0, "s3.svg"), app_symbol(1, "s2.svg")}));
    QCOMPARE(wizard.total_selected(), 3);
}

void TestCareSymbolsWizard::status_without_symbols()
{
    Wizard wizard(nullptr, {}, {});
    QCOMPARE(wizard.status_label->text(), QStringLiteral("Nenhum símbolo encontrado para esta categoria."));
    QVERIFY(wizard.symbol_buttons().isEmpty());
    QList<QLabel *> labels = wizard.findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel *label) {
        return label != wizard.status_label && label->text() == QStringLiteral("Nenhum símbolo encontrado para esta categoria.");
    }));
    wizard.next_button->click();
    QCOMPARE(wizard.current_step(), 1);
}

void TestCareSymbolsWizard::each_step_starts_at_its_top()
{
    for (const QString &folder : {QStringLiteral("1 Lavagem"), QStringLiteral("2 Alvejamento")})
        for (int i = 0; i < 16; ++i)
            QVERIFY(write_file(path(QStringLiteral("many/%1/%2.svg").arg(folder).arg(i, 2, 10, QLatin1Char('0')))));
    Wizard wizard(nullptr, [this](const QString &folder) { return QStringList{path("many/" + folder)}; }, {});
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    QScrollBar *bar = wizard.findChild<QScrollArea *>()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    wizard.next_button->click();
    QCOMPARE(bar->value(), 0);
    // The second step's buttons are laid out and shown from the top.
    QToolButton *first = wizard.symbol_buttons().first().second;
    QTest::qWait(50);
    QVERIFY(first->isVisible());
    QVERIFY(first->mapTo(wizard.findChild<QScrollArea *>()->viewport(), QPoint(0, 0)).y() >= 0);
}

void TestCareSymbolsWizard::five_symbols_insert_without_a_question()
{
    make_app_symbols();
    open_window();
    bool wizard_seen = false;
    QString second_modal;
    answer_modals({[&](QWidget *modal) {
        Wizard *wizard = as_wizard(modal);
        QVERIFY(wizard);
        wizard_seen = true;
        choose_in_every_step(wizard, {{"s2.svg"}, {"s1.svg"}, {"s3.svg"}, {"s1.svg"}, {"s2.svg"}});
        // Any further question would be caught here and refused.
        when_modal_appears(
            [&](QWidget *other) {
                second_modal = other->windowTitle();
                other->close();
            },
            300);
        wizard->finish_button->click();
    }});
    window->open_care_symbols_wizard();
    QVERIFY(wizard_seen);
    QTest::qWait(400);
    QCOMPARE(second_modal, QString());
    LaundrySymbolsGroupItem *group = only_group();
    QVERIFY(group);
    QCOMPARE(group->symbol_paths, QStringList({app_symbol(0, "s2.svg"), app_symbol(1, "s1.svg"), app_symbol(2, "s3.svg"),
                                               app_symbol(3, "s1.svg"), app_symbol(4, "s2.svg")}));
    QCOMPARE(group->custom_role, QStringLiteral("care_symbols"));
    QVERIFY(group->row_layout_counts.isEmpty());
    QCOMPARE(group->row_alignment, QStringLiteral("center"));
    QVERIFY(group->isSelected());
    QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
    QCOMPARE(window->canvas->editor()->undo_stack()->index(), 1);
}

// Placing the group and giving it its role, rows and place among the managed
// blocks is one step: undo takes the whole group away, redo brings it back
// with all of that.
void TestCareSymbolsWizard::a_new_group_is_one_step()
{
    make_app_symbols();
    open_window();
    answer_modals({[&](QWidget *modal) {
        Wizard *wizard = as_wizard(modal);
        QVERIFY(wizard);
        choose_in_every_step(wizard, {{"s1.svg", "s2.svg"}, {"s1.svg", "s2.svg"}, {"s1.svg", "s2.svg"}, {"s3.svg"}, {"s3.svg"}});
        answer_modals({[&](QWidget *dialog) {
            click_button(dialog, QStringLiteral("Duas linhas: 5 + 3"));
            click_button(dialog, QStringLiteral("OK"));
        }});
        wizard->finish_button->click();
    }});
    window->open_care_symbols_wizard();
    LaundrySymbolsGroupItem *group = only_group();
    QVERIFY(group);
    const Record placed = group->to_dict();
    QCOMPARE(group->custom_role, QStringLiteral("care_symbols"));
    QCOMPARE(group->row_layout_counts, QList<int>({5, 3}));
    QVERIFY(group->custom_sequence > 0);

    QUndoStack *history = window->canvas->editor()->undo_stack();
    QCOMPARE(history->count(), 1);
    QCOMPARE(history->undoText(), QStringLiteral("inserir símbolos"));
    window->canvas->undo();
    QVERIFY(window->canvas->design_items().isEmpty());
    window->canvas->redo();
    QVERIFY(only_group());
    QCOMPARE(only_group()->to_dict(), placed);
}

void TestCareSymbolsWizard::three_symbols_ask_first()
{
    make_app_symbols();
    open_window();
    QString title, text;
    QStringList buttons;
    int refusals = 0;
    // First the question is refused (the wizard stays open), then accepted.
    answer_modals({[&](QWidget *modal) {
        Wizard *wizard = as_wizard(modal);
        QVERIFY(wizard);
        choose_in_every_step(wizard, {{"s1.svg", "s2.svg"}, {}, {}, {}, {"s3.svg"}});
        answer_modals({[&](QWidget *question) {
                           auto *box = qobject_cast<QMessageBox *>(question);
                           QVERIFY(box);
                           title = box->windowTitle();
                           text = box->text();
                           QCOMPARE(box->icon(), QMessageBox::Question);
                           for (QAbstractButton *button : box->buttons())
                               buttons << button->text();
                           QCOMPARE(box->defaultButton()->text(), QStringLiteral("Cancelar"));
                           ++refusals;
                           click_button(box, QStringLiteral("Cancelar"));
                       },
                       [&, wizard](QWidget *question) {
                           // Asked again from the same, still open wizard.
                           QVERIFY(wizard->isVisible());
                           click_button(question, QStringLiteral("OK"));
                       }});
        wizard->finish_button->click();
        QVERIFY(wizard->isVisible());
        wizard->finish_button->click();
    }});
    window->open_care_symbols_wizard();
    QCOMPARE(refusals, 1);
    QCOMPARE(title, QStringLiteral("Confirmar quantidade de símbolos"));
    QCOMPARE(text, QStringLiteral("Você selecionou apenas 3 símbolo(s). Tem certeza que deseja inserir somente 3 símbolo(s)?"));
    QCOMPARE(QSet<QString>(buttons.begin(), buttons.end()), QSet<QString>({"OK", "Cancelar"}));
    LaundrySymbolsGroupItem *group = only_group();
    QVERIFY(group);
    QCOMPARE(group->symbol_paths.size(), 3);
}

void TestCareSymbolsWizard::no_symbol_warns_and_stays_open()
{
    make_app_symbols();
    open_window();
    QString warning;
    answer_modals({[&](QWidget *modal) {
        Wizard *wizard = as_wizard(modal);
        QVERIFY(wizard);
        choose_in_every_step(wizard, {});
        answer_modals({[&](QWidget *box) {
            warning = box->windowTitle() + QLatin1Char('|') + qobject_cast<QMessageBox *>(box)->text();
            qobject_cast<QMessageBox *>(box)->accept();
        }});
        wizard->finish_button->click();
        QVERIFY(wizard->isVisible());
        wizard->cancel_button->click();
    }});
    window->open_care_symbols_wizard();
    QCOMPARE(warning, QStringLiteral("Nenhum símbolo selecionado|Selecione pelo menos 1 símbolo antes de inserir na etiqueta."));
    QVERIFY(window->canvas->design_items().isEmpty());
}

void TestCareSymbolsWizard::eight_symbols_offer_row_layouts()
{
    make_app_symbols();
    open_window();
    QString title, question, checked_option, checked_alignment;
    QStringList options, alignments;
    answer_modals({[&](QWidget *modal) {
        Wizard *wizard = as_wizard(modal);
        QVERIFY(wizard);
        choose_in_every_step(wizard, {{"s1.svg", "s2.svg"}, {"s1.svg", "s2.svg"}, {"s1.svg", "s2.svg"}, {"s3.svg"}, {"s3.svg"}});
        answer_modals({[&](QWidget *dialog) {
            title = dialog->windowTitle();
            QCOMPARE(dialog->minimumWidth(), 540);
            for (QLabel *label : dialog->findChildren<QLabel *>())
                if (label->text().startsWith(QStringLiteral("Como")))
                    question = label->text();
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->isCheckable()) {
                    options << button->text();
                    if (button->isChecked())
                        checked_option = button->text();
                }
            for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
                alignments << box->text();
                if (box->isChecked())
                    checked_alignment = box->text();
            }
            click_button(dialog, QStringLiteral("Duas linhas: 5 + 3"));
            click_button(dialog, QStringLiteral("Alinhar à direita"));
            click_button(dialog, QStringLiteral("OK"));
        }});
        wizard->finish_button->click();
    }});
    window->open_care_symbols_wizard();
    QCOMPARE(title, QStringLiteral("Escolher distribuição dos 8 símbolos"));
    QCOMPARE(question, QStringLiteral("Como deseja organizar os 8 símbolos?"));
    QCOMPARE(options, QStringList({"Duas linhas: 4 + 4", "Duas linhas: 5 + 3", "Duas linhas: 6 + 2", "Duas linhas: 7 + 1",
                                   "Todos na mesma linha (8)"}));
    QCOMPARE(checked_option, QStringLiteral("Duas linhas: 4 + 4"));
    QCOMPARE(alignments, QStringList({"Alinhar à esquerda", "Centralizar", "Alinhar à direita"}));
    QCOMPARE(checked_alignment, QStringLiteral("Centralizar"));
    LaundrySymbolsGroupItem *group = only_group();
    QVERIFY(group);
    QCOMPARE(group->row_layout_counts, QList<int>({5, 3}));
    QCOMPARE(group->row_alignment, QStringLiteral("right"));
    QCOMPARE(group->rows().first().size(), 5);
}

// A group of seven edited down to five: its own measures, position, rotation
// and sequence number stay, its earlier row layout goes.
void TestCareSymbolsWizard::editing_keeps_the_sequence_and_measures()
{
    make_app_symbols();
    open_window();
    QStringList paths{app_symbol(0, "s1.svg"), app_symbol(0, "s2.svg"), app_symbol(1, "s1.svg"), app_symbol(2, "s1.svg"),
                      app_symbol(3, "s1.svg"), app_symbol(4, "s1.svg"), app_symbol(4, "s2.svg")};
    LaundrySymbolsGroupItem *group = window->canvas->add_laundry_symbol_group(paths);
    QVERIFY(group);
    Record values = Record::parse(R"({"custom_sequence": 3, "row_layout_counts": [4, 3], "row_alignment": "left",
                                      "spacing_mm": 0.7, "rotation": 90, "custom_role": "care_symbols"})");
    group->set_properties(values);
    group->setPos(40, 50);
    window->canvas->scene_obj->clear_selection_of_items();
    const int undo_before = window->canvas->editor()->undo_stack()->index();

    QList<QStringList> preselected;
    answer_modals({[&](QWidget *modal) {
        Wizard *wizard = as_wizard(modal);
        QVERIFY(wizard);
        for (int step = 0; step < 5; ++step) {
            preselected << checked_names(wizard);
            if (step == 0)
                click_symbols(wizard, {"s2.svg"}); // unchecks it
            if (step == 4)
                click_symbols(wizard, {"s1.svg"}); // unchecks it
            if (step < 4)
                wizard->next_button->click();
        }
        wizard->finish_button->click();
    }});
    window->open_care_symbols_wizard(group);
    QCOMPARE(preselected, QList<QStringList>({{"s1.svg", "s2.svg"}, {"s1.svg"}, {"s1.svg"}, {"s1.svg"}, {"s1.svg", "s2.svg"}}));
    QCOMPARE(only_group(), group);
    QCOMPARE(group->symbol_paths, QStringList({app_symbol(0, "s1.svg"), app_symbol(1, "s1.svg"), app_symbol(2, "s1.svg"),
                                               app_symbol(3, "s1.svg"), app_symbol(4, "s2.svg")}));
    QCOMPARE(group->custom_sequence, 3);
    QVERIFY(group->row_layout_counts.isEmpty());
    QCOMPARE(group->row_alignment, QStringLiteral("center"));
    QCOMPARE(group->spacing_mm, 0.7);
    QCOMPARE(group->rotation_value, 90);
    QCOMPARE(group->pos(), QPointF(40, 50));
    QCOMPARE(group->rect.size(), QSizeF(group->base_width(), group->base_height()));
    QVERIFY(group->isSelected());
    QCOMPARE(window->canvas->editor()->undo_stack()->index(), undo_before + 1);
}

// A group whose symbol lies in another copy of the step's folder (say the
// development folder, whose copies the wizard does not list again): the
// wizard shows it checked on the listed symbol of the same name and hands
// back the listed file.
void TestCareSymbolsWizard::a_copy_elsewhere_is_matched_by_name()
{
    make_app_symbols();
    const QString elsewhere = QDir::toNativeSeparators(path(QStringLiteral("copy/3 Secagem/s2.svg")));
    QVERIFY(write_file(elsewhere));
    open_window();
    LaundrySymbolsGroupItem *group = window->canvas->add_laundry_symbol_group({elsewhere});
    QCOMPARE(group->symbol_paths, QStringList{elsewhere});
    QStringList preselected;
    answer_modals({[&](QWidget *modal) {
        Wizard *wizard = as_wizard(modal);
        QVERIFY(wizard);
        for (int step = 0; step < 4; ++step) {
            if (step == 2)
                preselected = checked_names(wizard);
            wizard->next_button->click();
        }
        answer_modals({[](QWidget *question) { click_button(question, QStringLiteral("OK")); }});
        wizard->finish_button->click();
    }});
    window->open_care_symbols_wizard(group);
    QCOMPARE(preselected, QStringList{"s2.svg"});
    QCOMPARE(group->symbol_paths, QStringList{app_symbol(2, "s2.svg")});
}

void TestCareSymbolsWizard::cancel_changes_nothing()
{
    make_app_symbols();
    open_window();
    QVERIFY(!window->windowTitle().endsWith(QStringLiteral(" *")));
    // A new group: nothing is placed.
    answer_modals({[&](QWidget *modal) {
        Wizard *wizard = as_wizard(modal);
        QVERIFY(wizard);
        click_symbols(wizard, {"s1.svg"});
        wizard->cancel_button->click();
    }});
    window->open_care_symbols_wizard();
    QVERIFY(window->canvas->design_items().isEmpty());
    QVERIFY(!window->canvas->editor()->undo_stack()->canUndo());
    QVERIFY(!window->windowTitle().endsWith(QStringLiteral(" *")));

    // An existing group after saving: the group, the undo history and the clean state stay.
    LaundrySymbolsGroupItem *group = window->canvas->add_laundry_symbol_group({app_symbol(0, "s1.svg")});
    window->_sync_dirty_state(true);
    const std::string before = group->to_dict().dump();
    const int undo_before = window->canvas->editor()->undo_stack()->index();
    answer_modals({[&](QWidget *modal) {
        Wizard *wizard = as_wizard(modal);
        QVERIFY(wizard);
        click_symbols(wizard, {"s2.svg"});
        wizard->cancel_button->click();
    }});
    window->open_care_symbols_wizard(group);
    QCOMPARE(QString::fromStdString(group->to_dict().dump()), QString::fromStdString(before));
    QCOMPARE(window->canvas->editor()->undo_stack()->index(), undo_before);
    QVERIFY(!window->windowTitle().endsWith(QStringLiteral(" *")));
}

void TestCareSymbolsWizard::two_selected_groups_are_no_target()
{
    make_app_symbols();
    open_window();
    LaundrySymbolsGroupItem *first = window->canvas->add_laundry_symbol_group({app_symbol(0, "s1.svg")});
    LaundrySymbolsGroupItem *second = window->canvas->add_laundry_symbol_group({app_symbol(1, "s1.svg")});
    first->setSelected(true);
    second->setSelected(true);
    QCOMPARE(window->_current_selected_laundry_item(), nullptr);
    QList<QStringList> preselected;
    answer_modals({[&](QWidget *modal) {
        Wizard *wizard = as_wizard(modal);
        QVERIFY(wizard);
        preselected << checked_names(wizard);
        choose_in_every_step(wizard, {{}, {}, {}, {}, {"s1.svg", "s2.svg"}});
        answer_modals({[](QWidget *question) { click_button(question, QStringLiteral("OK")); }});
        wizard->finish_button->click();
    }});
    window->open_care_symbols_wizard();
    QCOMPARE(preselected, QList<QStringList>({{}}));
    QCOMPARE(window->canvas->design_items().size(), 3);
    QCOMPARE(first->symbol_paths.size(), 1);
    QCOMPARE(second->symbol_paths.size(), 1);

    // One selected group is the target.
    window->canvas->clear_tool_and_select(second);
    QCOMPARE(window->_current_selected_laundry_item(), second);
}

void TestCareSymbolsWizard::double_click_opens_the_wizard_on_the_group()
{
    make_app_symbols();
    open_window();
    LaundrySymbolsGroupItem *group =
        window->canvas->add_laundry_symbol_group({app_symbol(2, "s3.svg"), QStringLiteral("/elsewhere/Outros/x.svg")});
    QStringList preselected;
    answer_modals({[&](QWidget *modal) {
        Wizard *wizard = as_wizard(modal);
        QVERIFY(wizard);
        wizard->next_button->click();
        wizard->next_button->click();
        preselected = checked_names(wizard);
        wizard->cancel_button->click();
    }});
    const QPoint at = window->canvas->mapFromScene(group->mapToScene(group->rect.center()));
    QTest::mouseDClick(window->canvas->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(preselected, QStringList({"s3.svg"}));
    // The symbol from a folder of no step is not carried into the wizard.
    QCOMPARE(MainWindow::_selection_mapping_from_item(group).value(QStringLiteral("3 Secagem")),
             QStringList({app_symbol(2, "s3.svg")}));
    int carried = 0;
    for (const QStringList &paths : MainWindow::_selection_mapping_from_item(group))
        carried += paths.size();
    QCOMPARE(carried, 1);
    QCOMPARE(MainWindow::_selection_mapping_from_item(nullptr).keys(), care_symbol_rules::ordered_symbol_folders());
}

void TestCareSymbolsWizard::bad_group_records_fail_the_open()
{
    open_window();
    window->canvas->add_laundry_symbol_group({QStringLiteral("/x/1 Lavagem/a.svg")});
    const Document before = window->canvas->to_document();
    for (const char *items : {R"([{"type": "laundry_symbols", "symbol_paths": "a.svg"}])",
                              R"([{"type": "laundry_symbols", "symbol_width_mm": "largo"}])"}) {
        const QString file = path(QStringLiteral("bad.nvx"));
        QVERIFY(write_file(file, QByteArray(R"({"config": {}, "items": )") + items + "}"));
        QString shown;
        answer_modals({[&](QWidget *box) {
            shown = box->windowTitle();
            qobject_cast<QMessageBox *>(box)->accept();
        }});
        QVERIFY(!window->open_project_path(file));
        QCOMPARE(shown, QStringLiteral("Erro"));
        QVERIFY(window->canvas->to_document() == before);
    }
}

QTEST_MAIN(TestCareSymbolsWizard)
#include "test_care_symbols_wizard.moc"
