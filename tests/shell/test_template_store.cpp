// The template store: the store and model pages read from a store folder,
// and opening a model as an unsaved copy.
#include "support/modal_driver.h"
#include "support/window_fixture.h"

#include "base/app_paths.h"
#include "dialogs/magazine_store_dialog.h"
#include "editor/canvas_view.h"
#include "editor/laundry_symbols_group_item.h"
#include "editor/print_check.h"
#include "model/document.h"
#include "model/project_io.h"
#include "shell/main_window.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

namespace {

void write_file(const QString &path, const QByteArray &bytes = QByteArray("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void write_picture(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QByteArray format = QFileInfo(path).suffix().toLower() == QLatin1String("jpg") ? "JPG" : "PNG";
    QVERIFY(image.save(path, format.constData()));
}

// What the grid shows, cell by cell: a card's tooltip or text, or a message.
struct Cell {
    int row, column;
    QString text;
};

QList<Cell> grid_cells(const MagazineStoreDialog &dialog)
{
    QList<Cell> cells;
    for (int i = 0; i < dialog.grid->count(); ++i) {
        int row, column, rows, columns;
        dialog.grid->getItemPosition(i, &row, &column, &rows, &columns);
        QWidget *widget = dialog.grid->itemAt(i)->widget();
        QString text;
        if (auto *button = qobject_cast<QPushButton *>(widget))
            text = button->text().isEmpty() ? button->toolTip() : button->text();
        else if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        cells << Cell{row, column, text};
    }
    return cells;
}

QStringList texts(const QList<Cell> &cells)
{
    QStringList result;
    for (const Cell &cell : cells)
        result << cell.text;
    return result;
}

QPushButton *card(const MagazineStoreDialog &dialog, const QString &text)
{
    for (int i = 0; i < dialog.grid->count(); ++i)
        if (auto *button = qobject_cast<QPushButton *>(dialog.grid->itemAt(i)->widget()))
            if (button->toolTip() == text || button->text() == text)
                return button;
    return nullptr;
}

} // namespace

class TestTemplateStore : public QObject, public WindowFixture {
    Q_OBJECT
private slots:
    void initTestCase() { prepare_test_case(); }
    void init() { QVERIFY(set_up()); }
    void cleanup() { tear_down(); }

    void store_page_orders_pictures_and_skips_others();
    void nine_pictures_fill_rows_of_four();
    void large_folders_show_page_by_page();
    void models_match_the_prefix_without_regard_to_case();
    void missing_folders_and_empty_stores_give_messages();
    void broken_picture_keeps_its_card();
    void opening_a_model_leaves_an_unsaved_copy();
    void unreadable_model_leaves_the_design();
    void closing_the_store_opens_nothing();
    void shipped_models_open_with_every_symbol();
};

void TestTemplateStore::store_page_orders_pictures_and_skips_others()
{
    const QString store = path(QStringLiteral("lojas"));
    write_picture(store + QStringLiteral("/b.PNG"));
    write_picture(store + QStringLiteral("/a.jpg"));
    write_picture(store + QStringLiteral("/C.png"));
    write_file(store + QStringLiteral("/d.gif"));
    QDir().mkpath(store + QStringLiteral("/sub.png"));
    MagazineStoreDialog dialog(nullptr, store);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Selecione a Magazine"));
    QCOMPARE(dialog.title_label->text(), QStringLiteral("Selecione a Magazine"));
    QVERIFY(dialog.back_btn->isHidden());
    QCOMPARE(texts(grid_cells(dialog)), (QStringList{"a.jpg", "b.PNG", "C.png"}));
    QCOMPARE(dialog.models_dir, QDir(store).filePath(QStringLiteral("modelos")));
}

void TestTemplateStore::nine_pictures_fill_rows_of_four()
{
    const QString store = path(QStringLiteral("lojas"));
    for (int i = 1; i <= 9; ++i)
        write_picture(store + QStringLiteral("/loja%1.png").arg(i));
    MagazineStoreDialog dialog(nullptr, store);
    QList<QPair<int, int>> places;
    for (const Cell &cell : grid_cells(dialog))
        places << qMakePair(cell.row, cell.column);
    QCOMPARE(places, (QList<QPair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}}));
}

void TestTemplateStore::large_folders_show_page_by_page()
{
    const QString store = path(QStringLiteral("lojas"));
    for (int i = 0; i < 100; ++i)
        write_picture(store + QStringLiteral("/loja%1.png").arg(i, 3, 10, QLatin1Char('0')));
    // Hidden files are not stores.
    write_picture(store + QStringLiteral("/.png"));
    write_picture(store + QStringLiteral("/._loja000.png"));
    for (int i = 0; i < 61; ++i)
        write_file(store + QStringLiteral("/modelos/loja050_%1.nvx").arg(i, 2, 10, QLatin1Char('0')));

    MagazineStoreDialog dialog(nullptr, store);
    QCOMPARE(dialog.page_count(), 3);
    QList<Cell> cells = grid_cells(dialog);
    QCOMPARE(cells.size(), MagazineStoreDialog::STORES_PER_PAGE);
    QCOMPARE(cells.first().text, QStringLiteral("loja000.png"));
    QCOMPARE(cells.last().row, MagazineStoreDialog::STORES_PER_PAGE / 4 - 1);
    QVERIFY(!dialog.previous_page_btn->isEnabled());
    QVERIFY(!dialog.page_label->isHidden());
    QCOMPARE(dialog.page_label->text(), QStringLiteral("Página 1 de 3 (1 a 48 de 100)"));

    QTest::mouseClick(dialog.next_page_btn, Qt::LeftButton);
    QTest::mouseClick(dialog.next_page_btn, Qt::LeftButton);
    QCOMPARE(dialog.current_page(), 2);
    QVERIFY(!dialog.next_page_btn->isEnabled());
    cells = grid_cells(dialog);
    QCOMPARE(texts(cells), (QStringList{"loja096.png", "loja097.png", "loja098.png", "loja099.png"}));
    QCOMPARE(cells.first().row, 0);

    // A store on the second page; "← Voltar" comes back to that page.
    QTest::mouseClick(dialog.previous_page_btn, Qt::LeftButton);
    QTest::mouseClick(card(dialog, QStringLiteral("loja050.png")), Qt::LeftButton);
    QCOMPARE(dialog.current_prefix, QStringLiteral("loja050"));
    QCOMPARE(dialog.page_count(), 2);
    QCOMPARE(grid_cells(dialog).size(), MagazineStoreDialog::MODELS_PER_PAGE);
    QTest::mouseClick(dialog.next_page_btn, Qt::LeftButton);
    QCOMPARE(texts(grid_cells(dialog)), QStringList{"loja050_60.nvx"});
    QTest::mouseClick(dialog.back_btn, Qt::LeftButton);
    QCOMPARE(dialog.current_page(), 1);
    QCOMPARE(grid_cells(dialog).first().text, QStringLiteral("loja048.png"));

    // One page: no page controls.
    dialog._show_models(QStringLiteral("loja000"));
    QVERIFY(dialog.page_label->isHidden());
    QVERIFY(dialog.next_page_btn->isHidden());
}

void TestTemplateStore::models_match_the_prefix_without_regard_to_case()
{
    const QString store = path(QStringLiteral("lojas"));
    write_picture(store + QStringLiteral("/Loja.png"));
    write_picture(store + QStringLiteral("/abc.png"));
    write_picture(store + QStringLiteral("/abcd.png"));
    const QString models = store + QStringLiteral("/modelos/");
    for (const char *name :
         {"loja2.nvx", "LOJA_verao.nvx", "xloja.nvx", "loja_inverno.NVX", "loja_notas.txt", "abc_1.nvx", "abcd_1.nvx"})
        write_file(models + QString::fromUtf8(name));
    QDir().mkpath(models + QStringLiteral("loja_pasta.nvx"));

    MagazineStoreDialog dialog(nullptr, store);
    QTest::mouseClick(card(dialog, QStringLiteral("Loja.png")), Qt::LeftButton);
    QCOMPARE(dialog.current_prefix, QStringLiteral("Loja"));
    QCOMPARE(dialog.title_label->text(), QStringLiteral("Modelos: LOJA"));
    QVERIFY(!dialog.back_btn->isHidden());
    const QList<Cell> cells = grid_cells(dialog);
    QCOMPARE(texts(cells), (QStringList{"loja2.nvx", "loja_inverno.NVX", "LOJA_verao.nvx"}));
    QCOMPARE(cells.last().row, 0);
    QCOMPARE(cells.last().column, 2);
    QCOMPARE(card(dialog, QStringLiteral("loja2.nvx"))->toolTip(), QDir::toNativeSeparators(models + "loja2.nvx"));

    dialog._show_models(QStringLiteral("abc"));
    QCOMPARE(texts(grid_cells(dialog)), (QStringList{"abc_1.nvx", "abcd_1.nvx"}));

    QTest::mouseClick(dialog.back_btn, Qt::LeftButton);
    QVERIFY(dialog.current_prefix.isEmpty());
    QCOMPARE(grid_cells(dialog).size(), 3);

    dialog._show_models(QStringLiteral("Loja"));
    QTest::mouseClick(card(dialog, QStringLiteral("LOJA_verao.nvx")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selected_template_path.value_or(QString()), QFileInfo(models + "LOJA_verao.nvx").absoluteFilePath());
}

void TestTemplateStore::missing_folders_and_empty_stores_give_messages()
{
    const QString store = path(QStringLiteral("lojas"));
    {
        MagazineStoreDialog dialog(nullptr, store);
        QCOMPARE(texts(grid_cells(dialog)),
                 QStringList{QStringLiteral("Nenhuma imagem encontrada em:\n") + QDir::toNativeSeparators(store)});
    }
    write_picture(store + QStringLiteral("/loja.png"));
    MagazineStoreDialog dialog(nullptr, store);
    dialog._show_models(QStringLiteral("loja"));
    QCOMPARE(texts(grid_cells(dialog)),
             QStringList{QStringLiteral("Pasta de modelos não encontrada em:\n") + QDir::toNativeSeparators(dialog.models_dir)});
    QDir().mkpath(dialog.models_dir);
    dialog._show_models(QStringLiteral("loja"));
    QCOMPARE(texts(grid_cells(dialog)), QStringList{QStringLiteral("Nenhum modelo iniciado com \"loja\" encontrado em:\n")
                                                    + QDir::toNativeSeparators(dialog.models_dir)});
    QVERIFY(!dialog.back_btn->isHidden());
}

void TestTemplateStore::broken_picture_keeps_its_card()
{
    const QString store = path(QStringLiteral("lojas"));
    write_file(store + QStringLiteral("/quebrada.png"), QByteArray("não é uma imagem"));
    write_file(store + QStringLiteral("/modelos/quebrada_1.nvx"));
    MagazineStoreDialog dialog(nullptr, store);
    QPushButton *broken = card(dialog, QStringLiteral("quebrada.png"));
    QVERIFY(broken);
    QCOMPARE(broken->text(), QStringLiteral("quebrada.png"));
    QTest::mouseClick(broken, Qt::LeftButton);
    QCOMPARE(texts(grid_cells(dialog)), QStringList{QStringLiteral("quebrada_1.nvx")});
}

void TestTemplateStore::opening_a_model_leaves_an_unsaved_copy()
{
    open_window();
    Document model;
    model.config.width_mm = 42;
    model.items.push_back(Record{{"type", "frame"}, {"x", 10.0}, {"y", 10.0}, {"w", 50.0}, {"h", 30.0}});
    const QString file = app_paths::assets_path(QStringLiteral("magazines/modelos/loja_a.nvx"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    ProjectIO::save(file, model);
    const QStringList recent = recent_menu_paths(*window);

    QString title, text;
    when_modal_appears([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    window->open_template_project_path(file);
    QCOMPARE(title, QStringLiteral("Modelo aberto"));
    QCOMPARE(text, QStringLiteral("Modelo aberto com sucesso.\n\nO arquivo original não será sobrescrito. "
                                  "Use \"Salvar como\" para criar sua própria cópia."));
    QVERIFY(window->canvas->config() == model.config);
    QCOMPARE(window->canvas->design_items().size(), 1);
    QVERIFY(!window->current_path());
    QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
    QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
    QCOMPARE(recent_menu_paths(*window), recent);
    QVERIFY(!window->canvas->editor()->undo_stack()->canUndo());

    // "Salvar" asks for a new name, and the models folder itself is refused.
    QStringList seen;
    answer_modals({[&](QWidget *modal) {
                       seen << modal->metaObject()->className();
                       auto *dialog = qobject_cast<QFileDialog *>(modal);
                       auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
                       if (!name) {
                           modal->close();
                           return;
                       }
                       name->setText(file);
                       static_cast<QDialog *>(dialog)->accept();
                       if (dialog->isVisible())
                           dialog->reject();
                   },
                   [&](QWidget *modal) {
                       seen << modal->windowTitle();
                       static_cast<QDialog *>(modal)->accept();
                   }});
    QVERIFY(!window->save_project());
    QCOMPARE(seen.value(0), QStringLiteral("QFileDialog"));
    QVERIFY(seen.size() >= 2);
    QVERIFY(ProjectIO::load(file).items == model.items);
}

void TestTemplateStore::unreadable_model_leaves_the_design()
{
    open_window();
    window->canvas->add_centered_text_item(QStringLiteral("fica"));
    window->_sync_dirty_state(true);
    const Document before = window->canvas->to_document();
    const QString file = path(QStringLiteral("quebrado.nvx"));
    write_file(file, QByteArray("{ não é json"));
    QString title, text;
    when_modal_appears([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    window->open_template_project_path(file);
    QCOMPARE(title, QStringLiteral("Erro"));
    QVERIFY(text.startsWith(QStringLiteral("Não foi possível abrir o modelo.\n\n")));
    QVERIFY(window->canvas->to_document() == before);
}

void TestTemplateStore::closing_the_store_opens_nothing()
{
    open_window();
    const Document before = window->canvas->to_document();
    for (const bool with_button : {true, false}) {
        when_modal_appears([with_button](QWidget *modal) {
            auto *dialog = qobject_cast<MagazineStoreDialog *>(modal);
            QVERIFY(dialog);
            if (with_button)
                QVERIFY(click_button(dialog, QStringLiteral("Fechar")));
            else
                dialog->close();
        });
        window->open_magazine_store_dialog();
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->canvas->to_document() == before);
    }
}

// Every model shipped in Assets opens as a template with all its symbols
// found here (their paths were stored by other installations), and may not
// be saved over itself.
void TestTemplateStore::shipped_models_open_with_every_symbol()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("app"))));
    QVERIFY(QFile::link(QStringLiteral(NORVIX_SOURCE_ASSETS_DIR), path(QStringLiteral("app/Assets"))));
    open_window();
    MagazineStoreDialog store(window.get());
    const QFileInfoList stores = store.store_pictures();
    QCOMPARE(stores.size(), 3);
    int models = 0;
    for (const QFileInfo &picture : stores) {
        const QFileInfoList files = store.store_models(picture.completeBaseName());
        QVERIFY2(files.size() >= 2, qPrintable(picture.fileName()));
        for (const QFileInfo &model : files) {
            ++models;
            when_modal_appears([](QWidget *modal) { static_cast<QDialog *>(modal)->accept(); });
            window->open_template_project_path(model.absoluteFilePath());
            QVERIFY(!window->current_path());
            int groups = 0;
            for (BaseDesignItem *item : window->canvas->design_items()) {
                auto *group = qgraphicsitem_cast<LaundrySymbolsGroupItem *>(item);
                if (!group)
                    continue;
                ++groups;
                QVERIFY(!group->symbol_paths.isEmpty());
                for (const QString &symbol : group->symbol_paths)
                    QVERIFY2(QFileInfo(symbol).isFile(), qPrintable(model.fileName() + QStringLiteral(": ") + symbol));
            }
            QCOMPARE(groups, 1);
            const QStringList roles{"product_origin", "manufacturer_cnpj", "composition", "grade"};
            for (const QString &role : roles) {
                bool found = false;
                for (BaseDesignItem *item : window->canvas->design_items())
                    found = found || item->custom_role == role;
                QVERIFY2(found, qPrintable(model.fileName() + QStringLiteral(": ") + role));
            }
            QVERIFY(window->_is_magazine_models_path(model.absoluteFilePath()));
            // A model is a label ready to print: the label check finds no error at either resolution.
            for (const int dpi : {203, 305}) {
                const std::vector<label_check::Finding> findings =
                    print_check::check_document(window->canvas->to_document(), label_check::CheckSettings{dpi});
                QVERIFY2(!label_check::has_error(findings), qPrintable(model.fileName()));
            }
            window->_sync_dirty_state(true);
        }
    }
    QVERIFY(models >= 6);
}

QTEST_MAIN(TestTemplateStore)
#include "test_template_store.moc"
