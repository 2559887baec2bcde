#include "base/app_paths.h"
#include "dialogs/label_config_dialog.h"
#include "editor/canvas_view.h"
#include "editor/fixed_ruler.h"
#include "shell/global_configure_shortcut_filter.h"
#include "shell/main_window.h"
#include "shell/nvx_application.h"

#include "support/modal_driver.h"
#include "support/test_settings.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

QString &settings_dir()
{
    static QString dir;
    return dir;
}

QString empty_app_dir()
{
    static QTemporaryDir dir;
    return dir.path();
}

// A main window wired to the application as run() wires it.
struct RunningWindow {
    RunningWindow()
    {
        auto *app = static_cast<NVXApplication *>(qApp);
        app->set_main_window(&window);
        filter = new GlobalConfigureShortcutFilter(&window);
        app->installEventFilter(filter);
    }
    ~RunningWindow()
    {
        qApp->removeEventFilter(filter);
        static_cast<NVXApplication *>(qApp)->set_main_window(nullptr);
    }
    MainWindow window;
    GlobalConfigureShortcutFilter *filter = nullptr;
};

// Counts the label configuration dialogs that open, and closes each one
// (rejected) shortly after it appears. When `press_inside` is set, Ctrl+L is
// pressed in the dialog's width field before it closes.
class LabelDialogWatcher : public QObject {
public:
    explicit LabelDialogWatcher(bool press_inside = false) : _press_inside(press_inside)
    {
        _timer.setInterval(5);
        connect(&_timer, &QTimer::timeout, this, [this] { _look(); });
        _timer.start();
    }

    int openings = 0;
    QString width_text_before;
    QString width_text_after;

private:
    void _look()
    {
        auto *dialog = qobject_cast<LabelConfigDialog *>(QApplication::activeModalWidget());
        if (!dialog || _seen.contains(dialog))
            return;
        _seen << dialog;
        ++openings;
        if (_press_inside && openings == 1) {
            QLineEdit *field = dialog->width_spin->findChild<QLineEdit *>();
            width_text_before = field->text();
            QTest::keyClick(field, Qt::Key_L, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_L, Qt::ControlModifier);
            width_text_after = field->text();
        }
        QPointer<LabelConfigDialog> guarded(dialog);
        QTimer::singleShot(30, this, [guarded] {
            if (guarded)
                guarded->reject();
        });
    }

    bool _press_inside;
    QTimer _timer;
    QList<QPointer<LabelConfigDialog>> _seen;
};

// Counts the key presses of L that reach a widget.
class KeyCounter : public QObject {
public:
    int l_presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_L)
            ++l_presses;
        return false;
    }
};

QList<QAction *> entries(QMenu *menu)
{
    QList<QAction *> list;
    for (QAction *action : menu->actions())
        list << action;
    return list;
}

QMenu *menu_named(MainWindow &window, const QString &title)
{
    for (QAction *action : window.menuBar()->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

QList<QPushButton *> tool_column_buttons(MainWindow &window)
{
    for (QFrame *frame : window.centralWidget()->findChildren<QFrame *>()) {
        if (frame->minimumWidth() != 68 || frame->maximumWidth() != 68)
            continue;
        QList<QPushButton *> buttons;
        for (int i = 0; i < frame->layout()->count(); ++i)
            if (auto *button = qobject_cast<QPushButton *>(frame->layout()->itemAt(i)->widget()))
                buttons << button;
        return buttons;
    }
    return {};
}

const QStringList TOOL_TOOLTIPS{
    QStringLiteral("Selecionar"),
    QStringLiteral("Texto"),
    QStringLiteral("Moldura"),
    QStringLiteral("Imagem"),
    QStringLiteral("Código de Barras"),
    QStringLiteral("QR Code"),
    QStringLiteral("Configurar etiqueta (Ctrl+L)"),
    QStringLiteral("Configurar Margem de Costura"),
};
const QStringList TOOL_ICONS{
    QStringLiteral("selecionar.png"), QStringLiteral("texto.png"),  QStringLiteral("moldura.png"), QStringLiteral("imagem.png"),
    QStringLiteral("barcode.png"),    QStringLiteral("qrcode.png"), QStringLiteral("config.png"),  QStringLiteral("costura.png"),
};
const QStringList TOOLBAR_TEXTS{
    QStringLiteral("Centralizar H"),
    QStringLiteral("Centralizar V"),
    QStringLiteral("Distribuir H"),
    QStringLiteral("Distribuir V"),
    QStringLiteral("Deslocar para direita"),
    QStringLiteral("Deslocar para esquerda"),
    QStringLiteral("Subir"),
    QStringLiteral("Descer"),
    QStringLiteral("Organizar conteúdo"),
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void ctrl_l_opens_label_configuration_once_data();
    void ctrl_l_opens_label_configuration_once();
    void other_chords_do_not_open_it_data();
    void other_chords_do_not_open_it();
    void tool_button_and_menu_entry_open_it_directly();
    void starts_without_assets_folder();
    void toolbar_icons_come_from_assets();
    void title_fields_and_layout();
    void tool_buttons();
    void menus_and_shortcuts();
    void undo_and_redo_follow_the_history();
    void redo_keys_run_once_data();
    void redo_keys_run_once();
    void exclusive_print_mode_group();
    void alignment_toolbar();
    void rulers_and_zoom_follow_the_canvas();
    void rulers_count_from_the_sheet_corner_data();
    void rulers_count_from_the_sheet_corner();
};

void TestMainWindow::init() { app_paths::set_application_dir_override(empty_app_dir()); }

void TestMainWindow::ctrl_l_opens_label_configuration_once_data()
{
    QTest::addColumn<bool>("modal");
    QTest::newRow("field of a modal dialog") << true;
    QTest::newRow("field of a non-modal dialog") << false;
}

void TestMainWindow::ctrl_l_opens_label_configuration_once()
{
    QFETCH(bool, modal);
    RunningWindow running;
    MainWindow &window = running.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QDialog other(&window);
    other.setWindowTitle(QStringLiteral("Outro diálogo"));
    auto *field = new QLineEdit(&other);
    (new QVBoxLayout(&other))->addWidget(field);
    other.setModal(modal);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(QApplication::activeModalWidget() == &other, modal);
    KeyCounter keys;
    field->installEventFilter(&keys);

    LabelDialogWatcher watcher(/*press_inside=*/true);
    QTest::keyClick(field, Qt::Key_L, Qt::ControlModifier);
    QTRY_COMPARE(watcher.openings, 1);
    QTRY_VERIFY(!window._configure_dialog_open);
    // Nothing opens later either: not from the second event of the press,
    // not from the presses made while the dialog was open.
    QTest::qWait(150);
    QCOMPARE(watcher.openings, 1);
    QCOMPARE(field->text(), QString());
    QCOMPARE(keys.l_presses, 0);
    QCOMPARE(watcher.width_text_after, watcher.width_text_before);
    QVERIFY(other.isVisible());

    // The next press opens it again, once.
    QTest::keyClick(field, Qt::Key_L, Qt::ControlModifier);
    QTRY_COMPARE(watcher.openings, 2);
    QTRY_VERIFY(!window._configure_dialog_open);
    QTest::qWait(100);
    QCOMPARE(watcher.openings, 2);
    QCOMPARE(field->text(), QString());
    QCOMPARE(keys.l_presses, 0);
    other.reject();
}

void TestMainWindow::other_chords_do_not_open_it_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+Shift+L") << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Alt+L") << int(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("Ctrl+Meta+L") << int(Qt::ControlModifier | Qt::MetaModifier);
}

void TestMainWindow::other_chords_do_not_open_it()
{
    QFETCH(int, modifiers);
    RunningWindow running;
    MainWindow &window = running.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QDialog other(&window);
    auto *field = new QLineEdit(&other);
    (new QVBoxLayout(&other))->addWidget(field);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    LabelDialogWatcher watcher;
    QTest::keyClick(field, Qt::Key_L, Qt::KeyboardModifiers(modifiers));
    QTest::keyClick(window.canvas->viewport(), Qt::Key_L, Qt::KeyboardModifiers(modifiers));
    QTest::qWait(150);
    QCOMPARE(watcher.openings, 0);
    QVERIFY(!window._configure_dialog_open);
    other.reject();
}

void TestMainWindow::tool_button_and_menu_entry_open_it_directly()
{
    RunningWindow running;
    MainWindow &window = running.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    LabelDialogWatcher watcher;

    const QList<QPushButton *> buttons = tool_column_buttons(window);
    QCOMPARE(buttons.size(), 8);
    buttons.at(6)->click();
    QCOMPARE(watcher.openings, 1);
    window.act_configure->trigger();
    QCOMPARE(watcher.openings, 2);
    QVERIFY(!window._configure_dialog_open);
}

void TestMainWindow::starts_without_assets_folder()
{
    const QString app_dir = empty_app_dir();
    QVERIFY(QDir(app_dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    MainWindow window;
    QVERIFY(window.canvas);
    QCOMPARE(window.windowTitle(), QStringLiteral("Norvix v10"));
    QVERIFY(window.windowIcon().isNull());

    // The tool column looks up its icons beside the program first, then in the
    // development asset folder, which only a program in its build folder is
    // offered; with neither, the button shows no icon.
    const QList<QPushButton *> buttons = tool_column_buttons(window);
    QCOMPARE(buttons.size(), TOOL_ICONS.size());
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(MainWindow::_left_menu_icon_path(TOOL_ICONS.at(i)),
                 QDir(app_dir).filePath(QStringLiteral("Assets/icons/") + TOOL_ICONS.at(i)));
        QVERIFY2(buttons.at(i)->icon().isNull(), qPrintable(TOOL_ICONS.at(i)));
    }
    QCOMPARE(MainWindow::_left_menu_icon_path(QStringLiteral("nao_existe.png")),
             QDir(app_dir).filePath(QStringLiteral("Assets/icons/nao_existe.png")));

    // The toolbar takes its icons from Assets/icons beside the program only.
    auto *toolbar = window.findChild<QToolBar *>();
    QVERIFY(toolbar);
    QCOMPARE(toolbar->actions().size(), TOOLBAR_TEXTS.size());
    for (QAction *action : toolbar->actions())
        QVERIFY2(action->icon().isNull(), qPrintable(action->text()));
}

void TestMainWindow::toolbar_icons_come_from_assets()
{
    // The source tree holds an Assets folder: used as the application folder, every icon is found.
    const QString source_root = QDir(QStringLiteral(NORVIX_FIXTURES_DIR "/../..")).absolutePath();
    QVERIFY(QFileInfo::exists(source_root + QStringLiteral("/Assets/icons/main.png")));
    app_paths::set_application_dir_override(source_root);
    MainWindow window;
    QVERIFY(!window.windowIcon().isNull());
    for (QAction *action : window.findChild<QToolBar *>()->actions())
        QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
    for (QPushButton *button : tool_column_buttons(window))
        QVERIFY2(!button->icon().isNull(), qPrintable(button->toolTip()));
    for (const QString &icon : TOOL_ICONS)
        QCOMPARE(MainWindow::_left_menu_icon_path(icon), source_root + QStringLiteral("/Assets/icons/") + icon);
}

void TestMainWindow::title_fields_and_layout()
{
    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Norvix v10"));
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    QVERIFY(!window.current_path());
    QVERIFY(!window.windowTitle().endsWith(QStringLiteral(" *")));
    QCOMPARE(print_mode_text(window._current_print_mode()), QStringLiteral("driver"));
    QVERIFY(!window._configure_dialog_open);
    QCOMPARE(window.top_ruler->orientation, Qt::Horizontal);
    QCOMPARE(window.left_ruler->orientation, Qt::Vertical);

    // Work area: corner, rulers and canvas in a 2 x 2 grid, the panel host over the canvas.
    auto *grid = qobject_cast<QGridLayout *>(window.canvas->parentWidget()->layout());
    QVERIFY(grid);
    QCOMPARE(grid->spacing(), 0);
    QCOMPARE(grid->contentsMargins(), QMargins(0, 0, 0, 0));
    QWidget *corner = grid->itemAtPosition(0, 0)->widget();
    QVERIFY(corner);
    QCOMPARE(corner->minimumSize(), QSize(16, 16));
    QCOMPARE(corner->maximumSize(), QSize(16, 16));
    QCOMPARE(grid->itemAtPosition(0, 1)->widget(), static_cast<QWidget *>(window.top_ruler));
    QCOMPARE(grid->itemAtPosition(1, 0)->widget(), static_cast<QWidget *>(window.left_ruler));
    int host_index = grid->indexOf(window.floating_panel_host);
    QVERIFY(host_index >= 0);
    int row = 0, column = 0, row_span = 0, column_span = 0;
    grid->getItemPosition(host_index, &row, &column, &row_span, &column_span);
    QCOMPARE(QPoint(column, row), QPoint(1, 1));
    QCOMPARE(grid->itemAt(host_index)->alignment(), Qt::AlignTop | Qt::AlignRight);
    grid->getItemPosition(grid->indexOf(window.canvas), &row, &column, &row_span, &column_span);
    QCOMPARE(QPoint(column, row), QPoint(1, 1));
    QCOMPARE(window.floating_panel_host->layout()->contentsMargins(), QMargins(0, 10, 12, 0));

    // Status bar: "Zoom:" and the zoom label.
    QStringList status_texts;
    for (QLabel *label : window.statusBar()->findChildren<QLabel *>())
        status_texts << label->text();
    QVERIFY(status_texts.contains(QStringLiteral("Zoom:")));
    QCOMPARE(window.zoom_label->text(), QStringLiteral("100%"));
    QCOMPARE(window.zoom_label->parentWidget(), static_cast<QWidget *>(window.statusBar()));
}

void TestMainWindow::tool_buttons()
{
    MainWindow window;
    const QList<QPushButton *> buttons = tool_column_buttons(window);
    QStringList tooltips;
    for (QPushButton *button : buttons) {
        tooltips << button->toolTip();
        QCOMPARE(button->size(), QSize(48, 48));
        QCOMPARE(button->minimumSize(), QSize(48, 48));
        QCOMPARE(button->maximumSize(), QSize(48, 48));
        QCOMPARE(button->iconSize(), QSize(30, 30));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->isCheckable());
    }
    QCOMPARE(tooltips, TOOL_TOOLTIPS);

    const QList<Tool> tools{Tool::Select, Tool::Text, Tool::Frame, Tool::Image, Tool::Barcode, Tool::QRCode};
    for (int i = tools.size() - 1; i >= 0; --i) {
        buttons.at(i)->click();
        QCOMPARE(window.canvas->current_tool, tools.at(i));
    }
}

// The two entries are enabled only when there is something to undo or redo,
// and their status tips name the step.
void TestMainWindow::undo_and_redo_follow_the_history()
{
    MainWindow window;
    QMenu *edit = menu_named(window, QStringLiteral("&Editar"));
    QVERIFY(edit);
    QAction *undo = entries(edit).at(2);
    QAction *redo = entries(edit).at(3);
    const auto state = [&] {
        return QStringList{undo->isEnabled() ? undo->statusTip() : QStringLiteral("-"),
                           redo->isEnabled() ? redo->statusTip() : QStringLiteral("-")};
    };
    QCOMPARE(state(), (QStringList{"-", "-"}));

    window.canvas->add_centered_text_item(QStringLiteral("A"));
    QCOMPARE(state(), (QStringList{"Desfazer: inserir texto", "-"}));
    window.canvas->align_center_v();
    QCOMPARE(state(), (QStringList{"Desfazer: inserir texto", "-"})); // already centred: no step
    window.canvas->design_items().first()->moveBy(0, 30);
    window.canvas->align_center_v();
    QCOMPARE(state(), (QStringList{"Desfazer: centralizar na vertical", "-"}));

    undo->trigger();
    QCOMPARE(state(), (QStringList{"Desfazer: inserir texto", "Refazer: centralizar na vertical"}));
    undo->trigger();
    QCOMPARE(state(), (QStringList{"-", "Refazer: inserir texto"}));
    QVERIFY(window.canvas->design_items().isEmpty());
    redo->trigger();
    QCOMPARE(state(), (QStringList{"Desfazer: inserir texto", "Refazer: centralizar na vertical"}));

    // Loading a design forgets the history.
    window.canvas->load_document(Document());
    QCOMPARE(state(), (QStringList{"-", "-"}));
}

void TestMainWindow::menus_and_shortcuts()
{
    MainWindow window;
    QStringList titles;
    for (QAction *action : window.menuBar()->actions())
        titles << action->text();
    QCOMPARE(titles, (QStringList{"&Arquivo", "&Editar", "&Config. Impressora"}));

    struct Entry {
        QString text;
        QKeySequence shortcut;
    };
    const auto check = [](QMenu *menu, const QList<Entry> &expected) {
        const QList<QAction *> actions = entries(menu);
        QCOMPARE(actions.size(), expected.size());
        for (int i = 0; i < actions.size(); ++i) {
            if (expected.at(i).text == QLatin1String("-")) {
                QVERIFY2(actions.at(i)->isSeparator(), qPrintable(QString::number(i)));
                continue;
            }
            QCOMPARE(actions.at(i)->text(), expected.at(i).text);
            QCOMPARE(actions.at(i)->shortcut(), expected.at(i).shortcut);
        }
    };

    QMenu *file = menu_named(window, QStringLiteral("&Arquivo"));
    QVERIFY(file);
    check(file, {{"Novo", QKeySequence(QStringLiteral("Ctrl+N"))},
                 {"Abrir", QKeySequence(QStringLiteral("Ctrl+O"))},
                 {"Salvar", QKeySequence(QKeySequence::Save)},
                 {"Salvar como", QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
                 {"Imprimir", QKeySequence(QKeySequence::Print)},
                 {"Imprimir grade…", {}},
                 {"Imprimir lote…", {}},
                 {"Visualizar impressão", QKeySequence(QStringLiteral("Ctrl+Shift+P"))},
                 {"Exportar prova (PDF)…", {}},
                 {"Exportar imagem…", {}},
                 {"Conferir etiqueta", {}},
                 {"Configurar etiqueta", QKeySequence(QStringLiteral("Ctrl+L"))},
                 {"-", {}},
                 {"Recentes", {}},
                 {"-", {}},
                 {"Fechar etiqueta", QKeySequence(QStringLiteral("Ctrl+W"))},
                 {"Sair", QKeySequence(QStringLiteral("Ctrl+Q"))}});
    // The platform's standard keys for these commands work as well.
    const QList<QPair<int, QKeySequence::StandardKey>> standard{{0, QKeySequence::New},
                                                                {1, QKeySequence::Open},
                                                                {3, QKeySequence::SaveAs},
                                                                {15, QKeySequence::Close},
                                                                {16, QKeySequence::Quit}};
    for (const auto &[index, key] : standard)
        for (const QKeySequence &binding : QKeySequence::keyBindings(key))
            QVERIFY2(entries(file).at(index)->shortcuts().contains(binding), qPrintable(binding.toString()));
    QCOMPARE(entries(file).at(13)->menu(), window.recent_menu);
    QCOMPARE(entries(file).at(11), window.act_configure);
    QCOMPARE(window.act_configure->shortcutContext(), Qt::ApplicationShortcut);
    QVERIFY(window.actions().contains(window.act_configure));
    bool ctrl_l_shortcut = false;
    for (QShortcut *shortcut : window.findChildren<QShortcut *>())
        if (shortcut->key() == QKeySequence(QStringLiteral("Ctrl+L")) && shortcut->context() == Qt::ApplicationShortcut)
            ctrl_l_shortcut = true;
    QVERIFY(ctrl_l_shortcut);

    QMenu *edit = menu_named(window, QStringLiteral("&Editar"));
    QVERIFY(edit);
    check(edit, {{"Copiar", QKeySequence(QKeySequence::Copy)},
                 {"Colar", QKeySequence(QKeySequence::Paste)},
                 {"Desfazer", QKeySequence(QKeySequence::Undo)},
                 {"Refazer", QKeySequence(QStringLiteral("Ctrl+Y"))},
                 {"Duplicar", QKeySequence(QStringLiteral("Ctrl+D"))},
                 {"Apagar", QKeySequence(Qt::Key_Delete)}});
    // Redo answers Ctrl+Y and Ctrl+Shift+Z on every platform, besides its standard keys.
    const QList<QKeySequence> redo_keys = entries(edit).at(3)->shortcuts();
    QVERIFY(redo_keys.contains(QKeySequence(QStringLiteral("Ctrl+Y"))));
    QVERIFY(redo_keys.contains(QKeySequence(QStringLiteral("Ctrl+Shift+Z"))));
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Redo))
        QVERIFY(redo_keys.contains(key));

    QMenu *printer = menu_named(window, QStringLiteral("&Config. Impressora"));
    QVERIFY(printer);
    check(printer, {{"Usar impressão por driver", {}},
                    {"Usar ZPL 203 dpi", {}},
                    {"Usar ZPL 305 dpi", {}},
                    {"-", {}},
                    {"Impressora ZPL…", {}},
                    {"Ajustes da impressora…", {}},
                    {"Compactar ZPL (Z64)", {}}});
    QCOMPARE(entries(printer).mid(0, 3),
             (QList<QAction *>{window.act_print_mode_driver, window.act_print_mode_zpl_203, window.act_print_mode_zpl_305}));
    QCOMPARE(entries(printer).at(4), window.act_zpl_printer);
    QCOMPARE(entries(printer).at(6), window.act_zpl_z64);
    QVERIFY(window.act_zpl_z64->isCheckable());
    QVERIFY(!window.act_zpl_z64->isChecked());
}

// The menu's shortcut and the canvas's own key handling must not both redo.
void TestMainWindow::redo_keys_run_once_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Ctrl+Y") << QKeySequence(QStringLiteral("Ctrl+Y"));
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(QStringLiteral("Ctrl+Shift+Z"));
}

void TestMainWindow::redo_keys_run_once()
{
    QFETCH(QKeySequence, keys);
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    window.canvas->add_centered_text_item(QStringLiteral("um"));
    window.canvas->add_centered_text_item(QStringLiteral("dois"));
    window.canvas->undo();
    window.canvas->undo();
    window.canvas->setFocus();
    QTest::keySequence(window.canvas, keys);
    QCOMPARE(window.canvas->design_items().size(), 1);
    QVERIFY(window.windowTitle().endsWith(QStringLiteral(" *")));
}

void TestMainWindow::exclusive_print_mode_group()
{
    MainWindow window;
    const QList<QAction *> modes{window.act_print_mode_driver, window.act_print_mode_zpl_203, window.act_print_mode_zpl_305};
    QVERIFY(window.print_mode_group->isExclusive());
    for (QAction *action : modes) {
        QVERIFY(action->isCheckable());
        QCOMPARE(action->actionGroup(), window.print_mode_group);
    }
    QVERIFY(window.act_print_mode_driver->isChecked());
    QVERIFY(!window.act_print_mode_zpl_203->isChecked());
    QVERIFY(!window.act_print_mode_zpl_305->isChecked());

    window.act_print_mode_zpl_305->trigger();
    QCOMPARE(print_mode_text(window._current_print_mode()), QStringLiteral("zpl_305"));
    QCOMPARE(window.print_mode_group->checkedAction(), window.act_print_mode_zpl_305);
    QVERIFY(!window.act_print_mode_driver->isChecked());
    window.act_print_mode_zpl_203->trigger();
    QCOMPARE(window.print_mode_group->checkedAction(), window.act_print_mode_zpl_203);
    QVERIFY(!window.act_print_mode_zpl_305->isChecked());

    // The stored mode checks its entry in the next window (and stays out of the user's settings).
    window.settings->sync();
    QVERIFY(window.settings->fileName().startsWith(settings_dir()));
    QVERIFY(QFileInfo::exists(QDir(settings_dir()).filePath(QStringLiteral("Morvane/Norvix.conf"))));
    MainWindow next;
    QCOMPARE(print_mode_text(next._current_print_mode()), QStringLiteral("zpl_203"));
    QCOMPARE(next.print_mode_group->checkedAction(), next.act_print_mode_zpl_203);
    next.act_print_mode_driver->trigger();
}

void TestMainWindow::alignment_toolbar()
{
    MainWindow window;
    const QList<QToolBar *> toolbars = window.findChildren<QToolBar *>();
    QCOMPARE(toolbars.size(), 1);
    QToolBar *toolbar = toolbars.first();
    QCOMPARE(toolbar->windowTitle(), QStringLiteral("Alinhamento"));
    QCOMPARE(window.toolBarArea(toolbar), Qt::TopToolBarArea);
    QCOMPARE(toolbar->iconSize(), QSize(28, 28));
    QCOMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QStringList texts;
    for (QAction *action : toolbar->actions()) {
        texts << action->text();
        QCOMPARE(action->toolTip(), action->text());
        QCOMPARE(action->statusTip(), action->text());
    }
    QCOMPARE(texts, TOOLBAR_TEXTS);
}

void TestMainWindow::rulers_and_zoom_follow_the_canvas()
{
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.top_ruler->scene_length_px, 378.0);
    QCOMPARE(window.left_ruler->scene_length_px, 226.8);

    LabelConfig duplex;
    duplex.duplex_mode = true;
    window.canvas->set_config(duplex);
    QCOMPARE(window.top_ruler->scene_length_px, 801.36);
    QCOMPARE(window.left_ruler->scene_length_px, 113.4);

    const QPoint at(20, 20);
    QWheelEvent event(QPointF(at), QPointF(window.canvas->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.canvas->viewport(), &event);
    QCOMPARE(window.zoom_label->text(), QStringLiteral("114%"));
    QCOMPARE(window.top_ruler->zoom_factor, 1.15);
    QCOMPARE(window.left_ruler->zoom_factor, 1.15);

    window.sync_rulers_to_view(2.0, 30, 40);
    QCOMPARE(window.top_ruler->zoom_factor, 2.0);
    window.set_tool(Tool::Barcode);
    QCOMPARE(window.canvas->current_tool, Tool::Barcode);
}

namespace {

bool dark(QRgb pixel) { return qRed(pixel) < 150 && qGreen(pixel) < 150 && qBlue(pixel) < 150; }

bool canvas_background(QRgb pixel)
{
    return qAbs(qRed(pixel) - 40) < 12 && qAbs(qGreen(pixel) - 107) < 12 && qAbs(qBlue(pixel) - 167) < 12;
}

} // namespace

// The 0 mm mark of each ruler stands where the canvas shows the front face's
// edge, at every zoom and after scrolling: measured on the window's pixels.
void TestMainWindow::rulers_count_from_the_sheet_corner_data()
{
    QTest::addColumn<bool>("duplex");
    QTest::addColumn<int>("wheel_steps"); // positive zooms in
    QTest::addColumn<int>("scroll");      // scroll-bar steps after zooming, on both axes

    for (const bool duplex : {false, true}) {
        const QByteArray mode = duplex ? "duplex, " : "single, ";
        QTest::newRow(mode + "zoom 100%") << duplex << 0 << 0;
        QTest::newRow(mode + "zoom 201%") << duplex << 5 << 0;
        QTest::newRow(mode + "zoom 65%") << duplex << -3 << 0;
        QTest::newRow(mode + "zoom 305%, scrolled") << duplex << 8 << 12;
        QTest::newRow(mode + "zoom 65%, scrolled") << duplex << -3 << 3;
    }
}

void TestMainWindow::rulers_count_from_the_sheet_corner()
{
    QFETCH(bool, duplex);
    QFETCH(int, wheel_steps);
    QFETCH(int, scroll);

    MainWindow window;
    window.resize(1000, 700);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    LabelConfig config;
    config.duplex_mode = duplex;
    window.canvas->set_config(config);
    QWidget *viewport = window.canvas->viewport();
    for (int i = 0; i < std::abs(wheel_steps); ++i) {
        const QPoint at(0, 0);
        QWheelEvent event(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, wheel_steps > 0 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }
    // Scrolled to the start, which shows the background before the sheet, and
    // then on by `scroll`, keeping the sheet's corner in sight.
    // A single face starts at the scene's top: only duplex mode has room above it.
    window.canvas->horizontalScrollBar()->setValue(window.canvas->horizontalScrollBar()->minimum() + scroll);
    window.canvas->verticalScrollBar()->setValue(window.canvas->verticalScrollBar()->minimum() + (duplex ? scroll : 0));
    QApplication::processEvents();

    const QImage shot = window.grab().toImage();
    const QPoint view_origin = viewport->mapTo(&window, QPoint(0, 0));
    const QPoint sheet = viewport->mapTo(&window, window.canvas->mapFromScene(QPointF(0, 0)));
    QVERIFY2(sheet.x() >= view_origin.x() && sheet.y() >= view_origin.y(), "the sheet's corner must be in sight for this test");

    // The sheet's edges as painted: the middle of the grey outline between the
    // canvas background and the white face (the outline widens with the zoom).
    const auto edge_along = [&](QPoint from, QPoint step, int count) {
        int outline = -1;
        for (int i = 0; i < count; ++i) {
            const QPoint at = from + step * i;
            const QRgb pixel = shot.pixel(at);
            if (outline < 0 && !canvas_background(pixel))
                outline = i;
            if (outline >= 0 && qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250)
                return (outline + i - 1) / 2.0;
        }
        return -1.0;
    };
    // Down a column right of the caption "Frente" and left of the centre guide.
    const int clear_of_caption =
        viewport->mapTo(&window, window.canvas->mapFromScene(QPointF(window.canvas->label_item()->rect().width() * 0.4, 0))).x();
    const double left_edge =
        view_origin.x() + edge_along(QPoint(view_origin.x(), sheet.y() + 20), QPoint(1, 0), viewport->width());
    const double top_edge =
        view_origin.y() + edge_along(QPoint(clear_of_caption, view_origin.y()), QPoint(0, 1), viewport->height());
    QVERIFY(left_edge >= view_origin.x() && top_edge >= view_origin.y());

    // The 0 mm ticks: the first dark pixels across each ruler's tick band.
    const QPoint top_ruler = window.top_ruler->mapTo(&window, QPoint(0, 0));
    const QPoint left_ruler = window.left_ruler->mapTo(&window, QPoint(0, 0));
    int top_zero = -1;
    for (int x = top_ruler.x(); x < top_ruler.x() + window.top_ruler->width() && top_zero < 0; ++x)
        if (dark(shot.pixel(x, top_ruler.y() + 13)))
            top_zero = x;
    int left_zero = -1;
    for (int y = left_ruler.y(); y < left_ruler.y() + window.left_ruler->height() && left_zero < 0; ++y)
        if (dark(shot.pixel(left_ruler.x() + 12, y)))
            left_zero = y;

    QVERIFY2(qAbs(top_zero - left_edge) <= 1,
             qPrintable(QStringLiteral("top ruler 0 at x=%1, sheet edge at x=%2").arg(top_zero).arg(left_edge)));
    QVERIFY2(qAbs(left_zero - top_edge) <= 1,
             qPrintable(QStringLiteral("left ruler 0 at y=%1, sheet edge at y=%2").arg(left_zero).arg(top_edge)));
}

int main(int argc, char **argv)
{
    // Before anything opens a settings store.
    settings_dir() = redirect_settings_to_temporary_dir();
    NVXApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_window.moc"
