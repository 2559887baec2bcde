// The main window's handling of the project as a file, driven as an operator
// would: the title and its dirty mark, the unsaved-changes questions, new,
// close, open, save and save as through the real file dialog, the recent list,
// the protected models folder, and failed opens and saves.
#include "support/modal_driver.h"
#include "support/test_settings.h"
#include "support/window_fixture.h"

#include "base/app_paths.h"
#include "editor/canvas_view.h"
#include "editor/label_scene.h"
#include "editor/text_item.h"
#include "model/document.h"
#include "model/project_io.h"
#include "shell/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUndoStack>
#include <QtTest>

#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

using Step = std::function<void(QWidget *)>;

// What a dialog showed, for checking after the flow has returned.
struct Seen {
    QString kind, title, text, focus, path;
    QStringList buttons, filters;
    int width = -1;
};

// The Qt file dialog: types `path` into its name field and accepts; an empty
// path cancels it.
Step file_dialog(const QString &path, Seen *seen = nullptr)
{
    return [path, seen](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            if (seen)
                seen->kind = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
            return;
        }
        if (seen) {
            seen->kind = QStringLiteral("file");
            seen->title = dialog->windowTitle();
            seen->filters = dialog->nameFilters();
            seen->path = dialog->directory().absolutePath();
        }
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name) {
            dialog->reject();
            return;
        }
        name->setText(path);
        static_cast<QDialog *>(dialog)->accept();
        if (dialog->isVisible())
            dialog->reject();
    };
}

// A message box or one of the window's own questions: notes what it shows,
// then answers with the button `answer`, "escape", "enter" (the key alone,
// where the focus is) or "close".
Step question(const QString &answer, Seen *seen = nullptr)
{
    return [answer, seen](QWidget *modal) {
        if (seen) {
            seen->kind = QString::fromLatin1(modal->metaObject()->className());
            seen->title = modal->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                seen->text = box->text();
            } else {
                for (QLabel *label : modal->findChildren<QLabel *>())
                    if (label->wordWrap())
                        seen->text = label->text();
            }
            for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
                if (button->isVisible())
                    seen->buttons << QString(button->text()).remove(QLatin1Char('&'));
            if (auto *focused = qobject_cast<QAbstractButton *>(modal->focusWidget()))
                seen->focus = focused->text();
            if (modal->minimumWidth() == modal->maximumWidth())
                seen->width = modal->minimumWidth();
        }
        if (answer == QLatin1String("escape"))
            QTest::keyClick(modal, Qt::Key_Escape);
        else if (answer == QLatin1String("enter"))
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
        else if (answer == QLatin1String("close"))
            modal->close();
        else if (!click_button(modal, answer))
            modal->close();
    };
}

// Closes, and counts, every modal dialog that appears while it lives.
class UnexpectedModals {
public:
    UnexpectedModals()
    {
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                titles << modal->windowTitle();
                modal->close();
            }
        });
        _timer.start(5);
    }
    QStringList titles;

private:
    QTimer _timer;
};

QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

Document document_with_texts(const QStringList &texts)
{
    Document document;
    double x = 20;
    for (const QString &text : texts) {
        Record record = Record::object();
        record["type"] = "text";
        record["x"] = x;
        record["y"] = 30.0;
        record["text"] = text.toStdString();
        document.items.push_back(record);
        x += 60;
    }
    return document;
}

QStringList texts_on(CanvasView *canvas)
{
    QStringList texts;
    for (BaseDesignItem *item : canvas->design_items())
        if (auto *text = qgraphicsitem_cast<TextItem *>(item))
            texts << text->text;
    return texts;
}

QStringList action_texts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    return texts;
}

} // namespace

class TestProjectLifecycle : public QObject, private WindowFixture {
    Q_OBJECT

private:
    QString models_dir() const { return path(QStringLiteral("app/Assets/magazines/modelos")); }

    QString save_file(const QString &name, const QStringList &texts)
    {
        const QString file = path(name);
        ProjectIO::save(file, document_with_texts(texts));
        return file;
    }

    void make_dirty(const QString &text = QStringLiteral("mudança"))
    {
        window->canvas->add_centered_text_item(text);
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
    }

private slots:
    void initTestCase() { prepare_test_case(); }

    void init()
    {
        QVERIFY(set_up());
        QVERIFY(QDir().mkpath(models_dir()));
        open_window();
    }

    void cleanup() { tear_down(); }

    void title_shows_file_and_dirty_mark()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10"));
        make_dirty();
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10 *"));

        answer_modals({file_dialog(path(QStringLiteral("camisa")))});
        QVERIFY(window->save_project_as());
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10 - camisa.nvx"));
        QVERIFY(QFile::exists(path(QStringLiteral("camisa.nvx"))));

        make_dirty(QStringLiteral("outra"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10 - camisa.nvx *"));
    }

    // Every change of the design marks the title at once, also the edits that
    // reach the window only as a change notification of the canvas; a click
    // that changes nothing leaves the title as it was.
    void title_mark_follows_every_change_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("marked");
        QTest::newRow("frame placed with its tool") << "frame tool" << true;
        QTest::newRow("text dragged") << "drag" << true;
        QTest::newRow("text clicked without moving") << "click" << false;
        QTest::newRow("paste") << "paste" << true;
        QTest::newRow("duplicate") << "duplicate" << true;
        QTest::newRow("property dialog accepted") << "dialog" << true;
        QTest::newRow("property dialog cancelled") << "dialog cancelled" << false;
        QTest::newRow("centred") << "centre" << true;
        QTest::newRow("distributed") << "distribute" << true;
    }

    void title_mark_follows_every_change()
    {
        QFETCH(QString, change);
        QFETCH(bool, marked);
        CanvasView *canvas = window->canvas;
        canvas->load_document(document_with_texts({QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três")}));
        window->_sync_dirty_state(true);
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10"));
        const QList<BaseDesignItem *> items = canvas->design_items();
        BaseDesignItem *first = items.last(); // topmost first: the last one added is "três"
        QWidget *viewport = canvas->viewport();
        const QPoint on_first = canvas->mapFromScene(first->sceneBoundingRect().center());

        if (change == QLatin1String("frame tool")) {
            window->set_tool(Tool::Frame);
            QTest::mouseClick(viewport, Qt::LeftButton, {}, canvas->mapFromScene(QPointF(200, 150)));
        } else if (change == QLatin1String("drag") || change == QLatin1String("click")) {
            const QPoint to = change == QLatin1String("drag") ? on_first + QPoint(0, 25) : on_first;
            QTest::mousePress(viewport, Qt::LeftButton, {}, on_first);
            QTest::mouseMove(viewport, on_first + (to - on_first) / 2);
            QTest::mouseMove(viewport, to);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        } else if (change == QLatin1String("paste")) {
            first->setSelected(true);
            canvas->copy_selection();
            canvas->paste_selection();
        } else if (change == QLatin1String("duplicate")) {
            first->setSelected(true);
            canvas->duplicate_selection();
        } else if (change.startsWith(QLatin1String("dialog"))) {
            const bool accept = change == QLatin1String("dialog");
            when_modal_appears([accept](QWidget *modal) {
                if (accept) {
                    if (auto *edit = modal->findChild<QPlainTextEdit *>())
                        edit->setPlainText(QStringLiteral("novo"));
                    click_button(modal, QStringLiteral("OK"));
                } else {
                    click_button(modal, QStringLiteral("Cancelar"));
                }
            });
            canvas->open_properties_for_item(first);
        } else if (change == QLatin1String("centre")) {
            first->setSelected(true);
            canvas->align_center_h();
        } else if (change == QLatin1String("distribute")) {
            for (BaseDesignItem *item : items)
                item->setSelected(true);
            first->moveBy(40, 0);
            window->_sync_dirty_state(true);
            canvas->distribute_h();
        }

        QCOMPARE(window->windowTitle(), marked ? QStringLiteral("Norvix v10 *") : QStringLiteral("Norvix v10"));
    }

    // The file commands answer their usual keys, each press once.
    void file_command_keys_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<QString>("opens");
        QTest::newRow("Novo") << QKeySequence(QStringLiteral("Ctrl+N")) << false << "Novo arquivo";
        QTest::newRow("Abrir") << QKeySequence(QStringLiteral("Ctrl+O")) << false << "Abrir projeto";
        QTest::newRow("Salvar como") << QKeySequence(QStringLiteral("Ctrl+Shift+S")) << false << "Salvar projeto";
        QTest::newRow("Fechar etiqueta") << QKeySequence(QStringLiteral("Ctrl+W")) << true << "Alterações não salvas";
        QTest::newRow("Sair") << QKeySequence(QStringLiteral("Ctrl+Q")) << true << "Alterações não salvas";
    }

    void file_command_keys()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(bool, dirty);
        QFETCH(QString, opens);
        if (dirty)
            make_dirty();
        window->activateWindow();
        window->canvas->setFocus();
        QStringList titles;
        {
            UnexpectedModals guard;
            QTest::keySequence(window->canvas, keys);
            titles = guard.titles;
        }
        QCOMPARE(titles, QStringList{opens});
        QVERIFY(window->isVisible());
    }

    void starting_and_closing_asks_nothing()
    {
        UnexpectedModals guard;
        QVERIFY(window->close());
        QCOMPARE(guard.titles, QStringList());
    }

    void save_as_names_the_file_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("saved");
        QTest::newRow("no extension") << "etiqueta"
                                      << ""
                                      << ""
                                      << "etiqueta.nvx" << true;
        QTest::newRow("upper-case extension") << "etiqueta.NVX"
                                              << ""
                                              << ""
                                              << "etiqueta.NVX" << true;
        QTest::newRow("appended name exists, Sim") << "etiqueta"
                                                   << "etiqueta.nvx"
                                                   << "Sim"
                                                   << "etiqueta.nvx" << true;
        QTest::newRow("appended name exists, Não") << "etiqueta"
                                                   << "etiqueta.nvx"
                                                   << "Não"
                                                   << "" << false;
        QTest::newRow("appended name exists, Escape") << "etiqueta"
                                                      << "etiqueta.nvx"
                                                      << "escape"
                                                      << "" << false;
        QTest::newRow("appended name exists, Enter") << "etiqueta"
                                                     << "etiqueta.nvx"
                                                     << "enter"
                                                     << "" << false;
    }

    void save_as_names_the_file()
    {
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QFETCH(bool, saved);
        const QByteArray old_bytes("conteúdo anterior");
        if (!existing.isEmpty())
            write_bytes(path(existing), old_bytes);
        make_dirty();
        Seen dialog, asked;
        QList<Step> steps{file_dialog(path(typed), &dialog)};
        if (!answer.isEmpty())
            steps << question(answer, &asked);
        answer_modals(steps);

        QCOMPARE(window->save_project_as(), saved);

        QCOMPARE(dialog.title, QStringLiteral("Salvar projeto"));
        QVERIFY(dialog.filters.contains(QStringLiteral("Arquivos NVX (*.nvx)")));
        if (!answer.isEmpty()) {
            QVERIFY(asked.buttons.contains(QStringLiteral("Sim")));
            QVERIFY(asked.buttons.contains(QStringLiteral("Não")));
        }
        if (saved) {
            QCOMPARE(window->current_path().value_or(QString()), path(written));
            QCOMPARE(ProjectIO::load(path(written)), window->canvas->to_document());
            QVERIFY(!window->windowTitle().endsWith(QStringLiteral(" *")));
        } else {
            QVERIFY(!window->current_path());
            QCOMPARE(read_bytes(path(existing)), old_bytes);
            QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
        }
        QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("etiqueta*")}, QDir::Files).size(), 1);
    }

    void recent_list_keeps_ten_most_recent_first()
    {
        QStringList files;
        for (int i = 1; i <= 11; ++i)
            files << save_file(QStringLiteral("f%1.nvx").arg(i, 2, 10, QLatin1Char('0')), {QStringLiteral("t")});
        for (const QString &file : files)
            QVERIFY(window->open_project_path(file));

        QStringList expected;
        for (int i = 10; i >= 1; --i)
            expected << QDir::toNativeSeparators(files[i]);
        QCOMPARE(recent_menu_paths(*window), expected);
        QCOMPARE(action_texts(window->recent_menu), expected);
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        QCOMPARE(settings.value(QStringLiteral("recent_files")).toStringList(), expected);
        QCOMPARE(settings.value(QStringLiteral("paths/last_project_dir")).toString(), QDir::toNativeSeparators(dir->path()));

        // Opening one again moves it to the top, once.
        QVERIFY(window->open_project_path(files[4]));
        expected.removeAll(QDir::toNativeSeparators(files[4]));
        expected.prepend(QDir::toNativeSeparators(files[4]));
        QCOMPARE(recent_menu_paths(*window), expected);
        QCOMPARE(action_texts(window->recent_menu), expected);
    }

    void recent_menu_without_files_shows_vazio()
    {
        const QList<QAction *> actions = window->recent_menu->actions();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first()->text(), QStringLiteral("(vazio)"));
        QVERIFY(!actions.first()->isEnabled());
    }

    void recent_menu_drops_missing_files()
    {
        const QString a = save_file(QStringLiteral("a.nvx"), {QStringLiteral("A")});
        const QString b = save_file(QStringLiteral("b.nvx"), {QStringLiteral("B")});
        const QString c = save_file(QStringLiteral("c.nvx"), {QStringLiteral("C")});
        for (const QString &file : {a, b, c})
            QVERIFY(window->open_project_path(file));
        QVERIFY(QFile::remove(b));

        window->_rebuild_recent_menu();
        QCOMPARE(action_texts(window->recent_menu), (QStringList{c, a}));
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        QCOMPARE(settings.value(QStringLiteral("recent_files")).toStringList().size(), 3);

        // A window started later never lists it either.
        QVERIFY(QFile::remove(c));
        window.reset();
        open_window();
        QCOMPARE(action_texts(window->recent_menu), QStringList{a});
    }

    void recent_entry_shows_an_ampersand_of_its_path()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("P&D"))));
        const QString file = save_file(QStringLiteral("P&D/camisa.nvx"), {QStringLiteral("A")});
        QVERIFY(window->open_project_path(file));
        window->close_label();

        QAction *entry = window->recent_menu->actions().first();
        // Qt's menus read one "&" as a mnemonic mark; the doubled one shows as itself.
        QCOMPARE(entry->text(), QString(file).replace(QLatin1Char('&'), QStringLiteral("&&")));
        entry->trigger();
        QCOMPARE(window->current_path().value_or(QString()), file);
        QCOMPARE(texts_on(window->canvas), QStringList{"A"});
    }

    void recent_setting_forms_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("absent") << QVariant() << QStringList();
        QTest::newRow("one text") << QVariant(QStringLiteral("/x/a.nvx")) << QStringList{"/x/a.nvx"};
        QTest::newRow("empty text") << QVariant(QString()) << QStringList();
        QTest::newRow("list") << QVariant(QStringList{"/x/a.nvx", "/x/b.nvx"}) << QStringList{"/x/a.nvx", "/x/b.nvx"};
    }

    void recent_setting_forms()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, paths);
        window.reset();
        {
            QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
            if (stored.isValid())
                settings.setValue(QStringLiteral("recent_files"), stored);
        }
        open_window();
        QCOMPARE(window->_load_recent_paths(), paths);
    }

    void recent_entry_asks_before_discarding()
    {
        const QString a = save_file(QStringLiteral("a.nvx"), {QStringLiteral("A")});
        const QString b = save_file(QStringLiteral("b.nvx"), {QStringLiteral("B")});
        QVERIFY(window->open_project_path(a));
        QVERIFY(window->open_project_path(b));
        make_dirty();
        QAction *entry = window->recent_menu->actions().at(1);
        QCOMPARE(entry->text(), a);

        Seen asked;
        answer_modals({question(QStringLiteral("Não"), &asked)});
        entry->trigger();
        QCOMPARE(asked.title, QStringLiteral("Alterações não salvas"));
        QCOMPARE(window->current_path().value_or(QString()), b);
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));

        answer_modals({question(QStringLiteral("Sim"))});
        entry->trigger();
        QCOMPARE(window->current_path().value_or(QString()), a);
        QCOMPARE(texts_on(window->canvas), QStringList{"A"});
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10 - a.nvx"));
    }

    void open_dialog_starts_in_the_last_folder()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("pasta"))));
        const QString file = save_file(QStringLiteral("pasta/camisa.nvx"), {QStringLiteral("Camisa")});
        QVERIFY(window->open_project_path(file));
        window.reset();
        open_window();
        QVERIFY(!window->current_path());

        Seen dialog;
        answer_modals({file_dialog(file, &dialog)});
        window->open_project();

        QCOMPARE(dialog.title, QStringLiteral("Abrir projeto"));
        QVERIFY(dialog.filters.contains(QStringLiteral("Arquivos NVX (*.nvx)")));
        QCOMPARE(dialog.path, path(QStringLiteral("pasta")));
        QCOMPARE(window->current_path().value_or(QString()), file);
        QCOMPARE(texts_on(window->canvas), QStringList{"Camisa"});
        QCOMPARE(window->canvas->editor()->undo_stack()->index(), 0);
    }

    void failed_open_leaves_everything_as_it_was_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"config\": {");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("bad configuration value") << QByteArray(R"({"config": {"width_mm": "largo"}, "items": []})");
        QTest::newRow("items not a list") << QByteArray(R"({"config": {}, "items": {}})");
        QTest::newRow("a record that cannot be built")
            << QByteArray(R"({"config": {"width_mm": 50}, "items": [{"type": "text", "text": "novo"},)"
                          R"( {"type": "text", "text": "ruim", "font_size": "grande"}]})");
        QTest::newRow("no such file") << QByteArray();
    }

    void failed_open_leaves_everything_as_it_was()
    {
        QFETCH(QByteArray, bytes);
        const QString good = save_file(QStringLiteral("boa.nvx"), {QStringLiteral("A")});
        QVERIFY(window->open_project_path(good));
        make_dirty(QStringLiteral("B"));
        const QString bad = path(QStringLiteral("ruim.nvx"));
        if (!bytes.isEmpty())
            write_bytes(bad, bytes);
        const Document design = window->canvas->to_document();
        const int history = window->canvas->editor()->undo_stack()->index();
        const QString title = window->windowTitle();
        const QStringList recent = recent_menu_paths(*window);
        Seen error;
        answer_modals({question(QStringLiteral("OK"), &error)});

        QVERIFY(!window->open_project_path(bad));

        QCOMPARE(error.title, QStringLiteral("Erro"));
        QVERIFY2(error.text.startsWith(QStringLiteral("Não foi possível abrir o arquivo.\n\n")), qPrintable(error.text));
        QVERIFY2(error.text.size() > QStringLiteral("Não foi possível abrir o arquivo.\n\n").size(), "the reason is missing");
        QCOMPARE(window->canvas->to_document(), design);
        QCOMPARE(window->canvas->editor()->undo_stack()->index(), history);
        QCOMPARE(window->current_path().value_or(QString()), good);
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(recent_menu_paths(*window), recent);
    }

    void protected_models_folder_is_never_written_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Salvar on a model opened from the folder") << "save";
        QTest::newRow("Salvar como into the folder") << "save as";
        QTest::newRow("Salvar como through a link to the folder") << "link";
        QTest::newRow("Salvar como when Assets is a link") << "assets link";
    }

    void protected_models_folder_is_never_written()
    {
        QFETCH(QString, how);
        QString models = models_dir();
        QString target = QDir(models).filePath(QStringLiteral("novo"));
        const QByteArray model_bytes = ProjectIO::file_text(document_with_texts({QStringLiteral("Modelo")}));
        write_bytes(QDir(models).filePath(QStringLiteral("modelo.nvx")), model_bytes);
        if (how == QLatin1String("link")) {
            QVERIFY(QFile::link(models, path(QStringLiteral("atalho"))));
            target = path(QStringLiteral("atalho/novo"));
        } else if (how == QLatin1String("assets link")) {
            // The application folder holds a link to the Assets folder, as a build tree does.
            QVERIFY(QDir().mkpath(path(QStringLiteral("build"))));
            QVERIFY(QFile::link(path(QStringLiteral("app/Assets")), path(QStringLiteral("build/Assets"))));
            app_paths::set_application_dir_override(path(QStringLiteral("build")));
            target = path(QStringLiteral("build/Assets/magazines/modelos/novo"));
        }
        Seen warning;
        if (how == QLatin1String("save")) {
            QVERIFY(window->open_project_path(QDir(models).filePath(QStringLiteral("modelo.nvx"))));
            make_dirty();
            answer_modals({question(QStringLiteral("OK"), &warning)});
            QVERIFY(!window->save_project());
            QCOMPARE(window->current_path().value_or(QString()), QDir(models).filePath(QStringLiteral("modelo.nvx")));
        } else {
            make_dirty();
            answer_modals({file_dialog(target), question(QStringLiteral("OK"), &warning)});
            QVERIFY(!window->save_project_as());
            QVERIFY(!window->current_path());
        }

        QCOMPARE(warning.title, QStringLiteral("Pasta protegida"));
        QCOMPARE(warning.text, QStringLiteral("Não é permitido salvar arquivos dentro da pasta de modelos oficiais:\n\n"
                                              "Assets/magazines/modelos\n\n"
                                              "Escolha outra pasta para criar sua própria cópia."));
        QCOMPARE(QDir(models).entryList(QDir::Files), QStringList{"modelo.nvx"});
        QCOMPARE(read_bytes(QDir(models).filePath(QStringLiteral("modelo.nvx"))), model_bytes);
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
    }

    void failed_save_keeps_the_design_dirty_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("folder missing") << "missing folder";
#ifdef Q_OS_LINUX
        QTest::newRow("write fails over an earlier save") << "write fails";
#endif
    }

    void failed_save_keeps_the_design_dirty()
    {
        QFETCH(QString, how);
        QString target = path(QStringLiteral("falta/x.nvx"));
        QByteArray earlier;
        if (how == QLatin1String("write fails")) {
            target = save_file(QStringLiteral("x.nvx"), {QStringLiteral("antes")});
            QVERIFY(window->open_project_path(target));
            earlier = read_bytes(target);
        }
        make_dirty();
        window->project()->set_current_path(target);
        Seen error;
        answer_modals({question(QStringLiteral("OK"), &error)});

        bool saved = true;
#ifdef Q_OS_LINUX
        if (how == QLatin1String("write fails")) {
            // Files may grow to 16 bytes only while the save runs.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit previous{};
            getrlimit(RLIMIT_FSIZE, &previous);
            rlimit small = previous;
            small.rlim_cur = 16;
            setrlimit(RLIMIT_FSIZE, &small);
            saved = window->save_project();
            setrlimit(RLIMIT_FSIZE, &previous);
        }
#endif
        if (how == QLatin1String("missing folder"))
            saved = window->save_project();

        QVERIFY(!saved);
        QCOMPARE(error.title, QStringLiteral("Erro"));
        QVERIFY2(error.text.startsWith(QStringLiteral("Não foi possível salvar.\n\n")), qPrintable(error.text));
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
        QCOMPARE(window->current_path().value_or(QString()), target);
        QCOMPARE(read_bytes(target), earlier);
        QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files).size(), earlier.isEmpty() ? 0 : 1);
    }

    // A failed "Salvar como" leaves the design under the name chosen for it,
    // and the title says so; the next "Salvar" writes there once it can.
    void failed_save_as_shows_the_new_name()
    {
        make_dirty();
        const QString target = path(QStringLiteral("falta/nova.nvx"));
        Seen error;
        answer_modals({file_dialog(target), question(QStringLiteral("OK"), &error)});

        QVERIFY(!window->save_project_as());

        QCOMPARE(error.title, QStringLiteral("Erro"));
        QCOMPARE(window->current_path().value_or(QString()), target);
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10 - nova.nvx *"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("falta"))));
        QVERIFY(window->save_project());
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10 - nova.nvx"));
        QCOMPARE(ProjectIO::load(target), window->canvas->to_document());
    }

    void discard_question_guards_the_design_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("discarded");
        QTest::newRow("Sim") << "Sim" << true;
        QTest::newRow("Não") << "Não" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("Enter") << "enter" << false;
        QTest::newRow("window closed") << "close" << false;
    }

    void discard_question_guards_the_design()
    {
        QFETCH(QString, answer);
        QFETCH(bool, discarded);
        const QString file = save_file(QStringLiteral("camisa.nvx"), {QStringLiteral("A")});
        QVERIFY(window->open_project_path(file));
        make_dirty();
        const Document design = window->canvas->to_document();
        const QByteArray bytes = read_bytes(file);
        Seen asked;
        answer_modals({question(answer, &asked)});

        window->close_label();

        QCOMPARE(asked.title, QStringLiteral("Alterações não salvas"));
        QCOMPARE(asked.text, QStringLiteral("Há alterações não salvas. Deseja descartar as alterações?"));
        QCOMPARE(asked.buttons, (QStringList{"Sim", "Não"}));
        QCOMPARE(asked.focus, QStringLiteral("Não"));
        QCOMPARE(asked.width, 480);
        QCOMPARE(read_bytes(file), bytes);
        if (discarded) {
            QCOMPARE(window->canvas->to_document(), Document());
            QVERIFY(!window->current_path());
            QVERIFY(!window->canvas->editor()->undo_stack()->canUndo());
            QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10"));
        } else {
            QCOMPARE(window->canvas->to_document(), design);
            QCOMPARE(window->current_path().value_or(QString()), file);
            QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10 - camisa.nvx *"));
        }
    }

    void close_question_data()
    {
        QTest::addColumn<bool>("saved_before");
        QTest::addColumn<QList<QString>>("answers");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("written");
        using A = QList<QString>;
        QTest::newRow("Sim saves to the file") << true << A{"Sim"} << true << "camisa.nvx";
        QTest::newRow("Sim, never saved, name given") << false << A{"Sim", "nova"} << true << "nova.nvx";
        QTest::newRow("Sim, never saved, save as cancelled") << false << A{"Sim", ""} << false << "";
        QTest::newRow("Não") << true << A{"Não"} << true << "";
        QTest::newRow("Cancelar") << true << A{"Cancelar"} << false << "";
        QTest::newRow("Escape") << true << A{"escape"} << false << "";
        QTest::newRow("Enter") << true << A{"enter"} << false << "";
    }

    void close_question()
    {
        QFETCH(bool, saved_before);
        QFETCH(QList<QString>, answers);
        QFETCH(bool, closed);
        QFETCH(QString, written);
        const QString file = path(QStringLiteral("camisa.nvx"));
        if (saved_before) {
            ProjectIO::save(file, document_with_texts({QStringLiteral("A")}));
            QVERIFY(window->open_project_path(file));
        }
        make_dirty();
        const QByteArray before = read_bytes(file);
        Seen asked;
        QList<Step> steps{question(answers.first(), &asked)};
        if (answers.size() > 1)
            steps << file_dialog(answers[1].isEmpty() ? QString() : path(answers[1]));
        answer_modals(steps);

        QCOMPARE(window->close(), closed);

        QCOMPARE(asked.title, QStringLiteral("Alterações não salvas"));
        QCOMPARE(asked.text, QStringLiteral("Deseja Salvar as Alterações?"));
        QCOMPARE(asked.buttons, (QStringList{"Sim", "Não", "Cancelar"}));
        QCOMPARE(asked.focus, QStringLiteral("Cancelar"));
        QCOMPARE(asked.width, 520);
        QCOMPARE(window->isVisible(), !closed);
        if (!written.isEmpty()) {
            QCOMPARE(ProjectIO::load(path(written)), window->canvas->to_document());
            QVERIFY(!window->windowTitle().endsWith(QStringLiteral(" *")));
        } else {
            QCOMPARE(read_bytes(file), before);
            QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
        }
    }

    void new_label_kind_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("duplex");
        QTest::newRow("Apenas Frente") << "Apenas Frente" << true << false;
        QTest::newRow("Frente e Verso") << "Frente e Verso" << true << true;
        QTest::newRow("Cancelar") << "Cancelar" << false << false;
        QTest::newRow("Escape") << "escape" << false << false;
    }

    void new_label_kind()
    {
        QFETCH(QString, answer);
        QFETCH(bool, replaced);
        QFETCH(bool, duplex);
        const QString file = save_file(QStringLiteral("camisa.nvx"), {QStringLiteral("A")});
        QVERIFY(window->open_project_path(file));
        Seen asked;
        answer_modals({question(answer, &asked)});

        window->new_project();

        QCOMPARE(asked.title, QStringLiteral("Novo arquivo"));
        QCOMPARE(asked.text, QStringLiteral("Escolha o tipo de etiqueta:"));
        QCOMPARE(texts_on(window->canvas), replaced ? QStringList() : QStringList{"A"});
        QCOMPARE(window->canvas->config().duplex_mode, duplex);
        QCOMPARE(bool(window->current_path()), !replaced);
        QVERIFY(!window->windowTitle().endsWith(QStringLiteral(" *")));
    }

    void stacking_survives_save_and_reopen()
    {
        auto add = [this](const QString &text, const QPointF &pos) {
            auto *item = new TextItem(text);
            window->canvas->scene_obj->addItem(item);
            item->setPos(pos);
        };
        add(QStringLiteral("embaixo"), QPointF(30, 30));
        add(QStringLiteral("em cima"), QPointF(33, 32));
        const Document design = window->canvas->to_document();
        const QString file = path(QStringLiteral("pilha.nvx"));
        window->project()->set_current_path(file);
        QVERIFY(window->save_project());

        window.reset();
        open_window();
        QVERIFY(window->open_project_path(file));

        QCOMPARE(texts_on(window->canvas), (QStringList{"em cima", "embaixo"}));
        QCOMPARE(window->canvas->to_document(), design);
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10 - pilha.nvx"));
    }

    void centring_toolbar_uses_the_nearer_face_in_duplex()
    {
        answer_modals({question(QStringLiteral("Frente e Verso"))});
        window->new_project();
        CanvasView *canvas = window->canvas;
        QVERIFY(canvas->config().duplex_mode);
        TextItem *item = canvas->add_centered_text_item(QStringLiteral("verso"));
        item->setPos(canvas->back_label_item()->rect().left() + 20, 10);
        canvas->clear_tool_and_select(item);
        QAction *centre = nullptr;
        for (QToolBar *toolbar : window->findChildren<QToolBar *>())
            for (QAction *action : toolbar->actions())
                if (action->text() == QLatin1String("Centralizar H"))
                    centre = action;
        QVERIFY(centre);

        centre->trigger();

        QCOMPARE(item->sceneBoundingRect().center().x(), canvas->back_label_item()->rect().center().x());
        QCOMPARE(item->pos().y(), 10.0);
    }
};

QTEST_MAIN(TestProjectLifecycle)
#include "test_project_lifecycle.moc"
