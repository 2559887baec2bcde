#include "shell/main_window.h"
#include "shell/property_editor.h"

#include "base/app_paths.h"
#include "base/app_settings.h"
#include "base/units.h"
#include "editor/canvas_view.h"
#include "editor/fixed_ruler.h"
#include "shell/nvx_application.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

const QString LEFT_BUTTON_STYLE =
    QStringLiteral("QPushButton { background-color: #ffffff; border: 1px solid #d8d8d8; border-radius: 8px; padding: 6px; }"
                   " QPushButton:hover { background-color: #f0f7ff; border: 1px solid #7aa7d9; }"
                   " QPushButton:pressed { background-color: #dceeff; border: 1px solid #4f86c6; }");

QIcon icon_if_exists(const QString &path) { return QFileInfo::exists(path) ? QIcon(path) : QIcon(); }

// The chords that Norvix gives a command on every platform (the first is the
// one the menu shows), followed by the platform's other standard keys for it:
// Windows, for one, has no standard keys for Save As or Quit.
QList<QKeySequence> keys_for(QKeySequence::StandardKey standard, const QStringList &chords)
{
    QList<QKeySequence> keys;
    for (const QString &chord : chords)
        keys << QKeySequence(chord);
    for (const QKeySequence &key : QKeySequence::keyBindings(standard))
        if (!keys.contains(key))
            keys << key;
    return keys;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    settings = open_app_settings(this);

    setWindowTitle(QStringLiteral("Norvix v10"));
    const QString main_icon = app_paths::assets_path(QStringLiteral("icons/main.png"));
    if (QFileInfo::exists(main_icon))
        setWindowIcon(QIcon(main_icon));
    resize(1400, 900);
    showMaximized();

    canvas = new CanvasView;
    new PropertyEditor(canvas);
    _project = new ProjectController(this, canvas, statusBar(), settings);
    connect(_project, &ProjectController::titleChanged, this, &QWidget::setWindowTitle);
    connect(_project, &ProjectController::documentReplaced, this, &MainWindow::refresh_symbol_cards);
    connect(_project, &ProjectController::documentMarked, this, &MainWindow::document_mark_changed);
    _print = new PrintController(this, canvas, statusBar(), settings);
    _export = new ExportController(this, canvas, statusBar(), _project, _print);
    _assistants = new AssistantController(this, canvas);
    _panel = new ActionPanelController(canvas, this);
    connect(_assistants, &AssistantController::panelButtonChanged, _panel, &ActionPanelController::update_button_text);
    top_ruler = new FixedRuler(Qt::Horizontal);
    left_ruler = new FixedRuler(Qt::Vertical);
    zoom_label = new QLabel(QStringLiteral("100%"));

    _build_ui();
    connect(canvas, &CanvasView::viewStateChanged, this, &MainWindow::sync_rulers_to_view);
    connect(canvas, &CanvasView::rulersChanged, this, &MainWindow::update_rulers);
    connect(canvas, &CanvasView::zoomTextChanged, this, &MainWindow::set_zoom_text);
    connect(canvas, &CanvasView::documentChanged, this, &MainWindow::document_mark_changed);
    _build_menu();
    _build_toolbar();
    _build_shortcuts();

    update_rulers(canvas->config().width_mm * MM_TO_PX, canvas->config().height_mm * MM_TO_PX);
    _sync_dirty_state(true);
}

MainWindow::~MainWindow()
{
    // The window's members are gone before its child widgets: the canvas must not call back while it is destroyed.
    disconnect(canvas, nullptr, this, nullptr);
}

QString MainWindow::_left_menu_icon_path(const QString &file_name)
{
    const QStringList folders = app_paths::asset_folder_candidates(QStringLiteral("icons"));
    for (const QString &folder : folders)
        if (const QString candidate = QDir(folder).filePath(file_name); QFileInfo::exists(candidate))
            return candidate;
    return QDir(folders.first()).filePath(file_name);
}

QPushButton *MainWindow::_create_left_icon_button(const QString &icon_file, const QString &tooltip)
{
    auto *button = new QPushButton;
    button->setIcon(icon_if_exists(_left_menu_icon_path(icon_file)));
    button->setIconSize(QSize(30, 30));
    button->setFixedSize(48, 48);
    button->setToolTip(tooltip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(LEFT_BUTTON_STYLE);
    return button;
}

void MainWindow::_build_ui()
{
    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    outer->addLayout(row, 1);

    auto *tools = new QFrame(central);
    tools->setFrameShape(QFrame::StyledPanel);
    tools->setFixedWidth(68);
    auto *tools_layout = new QVBoxLayout(tools);
    tools_layout->setContentsMargins(8, 8, 8, 8);
    tools_layout->setSpacing(8);

    struct ToolButton {
        QString tooltip, icon;
        std::function<void()> run;
    };
    QList<ToolButton> buttons{
        {QStringLiteral("Selecionar"), QStringLiteral("selecionar.png"), [this] { set_tool(Tool::Select); }}};
    // One button for each kind that a tool places, in the order of the kind table.
    for (const ItemKind &kind : item_kinds::all()) {
        if (!kind.tool)
            continue;
        const Tool tool = *kind.tool;
        buttons.append({QString::fromUtf8(kind.tooltip), QString::fromUtf8(kind.icon_file), [this, tool] { set_tool(tool); }});
    }
    buttons.append({QStringLiteral("Configurar etiqueta (Ctrl+L)"), QStringLiteral("config.png"), [this] { configure_label(); }});
    buttons.append(
        {QStringLiteral("Configurar Margem de Costura"), QStringLiteral("costura.png"), [this] { configure_seam_margin(); }});
    for (const ToolButton &tool : buttons) {
        QPushButton *button = _create_left_icon_button(tool.icon, tool.tooltip);
        connect(button, &QPushButton::clicked, this, tool.run);
        tools_layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    tools_layout->addStretch();
    row->addWidget(tools);

    auto *work_area = new QWidget(central);
    auto *grid = new QGridLayout(work_area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *corner = new QWidget(work_area);
    corner->setFixedSize(16, 16);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(top_ruler, 0, 1);
    grid->addWidget(left_ruler, 1, 0);
    grid->addWidget(canvas, 1, 1);

    // Holds the floating content action panel over the canvas's top-right corner.
    floating_panel_host = new QWidget(work_area);
    auto *host_layout = new QVBoxLayout(floating_panel_host);
    host_layout->setContentsMargins(0, 10, 12, 0);
    host_layout->setSpacing(8);
    host_layout->addWidget(_build_symbols_floating_button(), 0, Qt::AlignTop | Qt::AlignRight);
    check_label_btn = _print->label_check()->_build_label_check_button();
    host_layout->addWidget(check_label_btn, 0, Qt::AlignTop | Qt::AlignHCenter);
    host_layout->addStretch();
    grid->addWidget(floating_panel_host, 1, 1, Qt::AlignTop | Qt::AlignRight);
    row->addWidget(work_area, 1);

    setCentralWidget(central);
    statusBar()->addPermanentWidget(new QLabel(QStringLiteral("Zoom:")));
    statusBar()->addPermanentWidget(zoom_label);
}

void MainWindow::_build_menu()
{
    QMenu *file_menu = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    file_menu->addAction(QStringLiteral("Novo"), this, &MainWindow::new_project)
        ->setShortcuts(keys_for(QKeySequence::New, {QStringLiteral("Ctrl+N")}));
    file_menu->addAction(QStringLiteral("Abrir"), this, &MainWindow::open_project)
        ->setShortcuts(keys_for(QKeySequence::Open, {QStringLiteral("Ctrl+O")}));
    QAction *save = file_menu->addAction(QStringLiteral("Salvar"), this, [this] { save_project(); });
    save->setShortcut(QKeySequence::Save);
    file_menu->addAction(QStringLiteral("Salvar como"), this, [this] { save_project_as(); })
        ->setShortcuts(keys_for(QKeySequence::SaveAs, {QStringLiteral("Ctrl+Shift+S")}));
    QAction *print = file_menu->addAction(QStringLiteral("Imprimir"), this, &MainWindow::print_project);
    print->setShortcut(QKeySequence::Print);
    file_menu->addAction(QStringLiteral("Imprimir grade…"), this, &MainWindow::print_grade_run);
    file_menu->addAction(QStringLiteral("Imprimir lote…"), this, &MainWindow::print_production_order);
    act_print_preview = file_menu->addAction(QStringLiteral("Visualizar impressão"), this, &MainWindow::open_print_preview);
    file_menu->addAction(QStringLiteral("Exportar prova (PDF)…"), this, &MainWindow::export_proof);
    file_menu->addAction(QStringLiteral("Exportar imagem…"), this, &MainWindow::export_image);
    act_print_preview->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    act_label_check = file_menu->addAction(QStringLiteral("Conferir etiqueta"), this, &MainWindow::open_label_check);
    act_configure = file_menu->addAction(QStringLiteral("Configurar etiqueta"), this, &MainWindow::configure_label);
    act_configure->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    file_menu->addSeparator();
    recent_menu = _project->recent_menu();
    file_menu->addMenu(recent_menu);
    _rebuild_recent_menu();
    file_menu->addSeparator();
    file_menu->addAction(QStringLiteral("Fechar etiqueta"), this, &MainWindow::close_label)
        ->setShortcuts(keys_for(QKeySequence::Close, {QStringLiteral("Ctrl+W")}));
    file_menu->addAction(QStringLiteral("Sair"), this, &QWidget::close)
        ->setShortcuts(keys_for(QKeySequence::Quit, {QStringLiteral("Ctrl+Q")}));

    QMenu *edit_menu = menuBar()->addMenu(QStringLiteral("&Editar"));
    edit_menu->addAction(QStringLiteral("Copiar"), canvas, &CanvasView::copy_selection)->setShortcut(QKeySequence::Copy);
    edit_menu->addAction(QStringLiteral("Colar"), canvas, &CanvasView::paste_selection)->setShortcut(QKeySequence::Paste);
    QAction *undo_action = edit_menu->addAction(QStringLiteral("Desfazer"), canvas, &CanvasView::undo);
    undo_action->setShortcut(QKeySequence::Undo);
    QAction *redo_action = edit_menu->addAction(QStringLiteral("Refazer"), canvas, &CanvasView::redo);
    redo_action->setShortcuts(keys_for(QKeySequence::Redo, {QStringLiteral("Ctrl+Y"), QStringLiteral("Ctrl+Shift+Z")}));
    // Enabled only with something to undo or redo; the status tip names it.
    QUndoStack *history = canvas->editor()->undo_stack();
    const auto follow = [](QAction *action, const QString &verb, bool enabled, const QString &what) {
        action->setEnabled(enabled);
        action->setStatusTip(enabled && !what.isEmpty() ? verb + QStringLiteral(": ") + what : verb);
    };
    const auto follow_history = [=] {
        follow(undo_action, QStringLiteral("Desfazer"), history->canUndo(), history->undoText());
        follow(redo_action, QStringLiteral("Refazer"), history->canRedo(), history->redoText());
    };
    connect(history, &QUndoStack::canUndoChanged, this, follow_history);
    connect(history, &QUndoStack::canRedoChanged, this, follow_history);
    connect(history, &QUndoStack::undoTextChanged, this, follow_history);
    connect(history, &QUndoStack::redoTextChanged, this, follow_history);
    follow_history();
    edit_menu->addAction(QStringLiteral("Duplicar"), canvas, &CanvasView::duplicate_selection)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    edit_menu->addAction(QStringLiteral("Apagar"), canvas, &CanvasView::delete_selection_confirmed)
        ->setShortcut(QKeySequence(Qt::Key_Delete));

    const PrinterMenuActions printer = _print->_build_printer_menu(menuBar()->addMenu(QStringLiteral("&Config. Impressora")));
    print_mode_group = printer.print_mode_group;
    act_print_mode_driver = printer.driver;
    act_print_mode_zpl_203 = printer.zpl_203;
    act_print_mode_zpl_305 = printer.zpl_305;
    act_zpl_printer = printer.zpl_printer;
    act_zpl_z64 = printer.zpl_z64;
}

void MainWindow::_build_toolbar()
{
    QToolBar *toolbar = addToolBar(QStringLiteral("Alinhamento"));
    toolbar->setObjectName(QStringLiteral("Alinhamento"));
    toolbar->setIconSize(QSize(28, 28));
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto add = [&](const QString &icon, const QString &text, auto slot) {
        QAction *action = toolbar->addAction(icon_if_exists(app_paths::assets_path(QStringLiteral("icons/") + icon)), text);
        action->setToolTip(text);
        action->setStatusTip(text);
        connect(action, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("alinhah.png"), QStringLiteral("Centralizar H"), [this] { canvas->align_center_h(); });
    add(QStringLiteral("alinhav.png"), QStringLiteral("Centralizar V"), [this] { canvas->align_center_v(); });
    add(QStringLiteral("distribuih.png"), QStringLiteral("Distribuir H"), [this] { canvas->distribute_h(); });
    add(QStringLiteral("distribuiv.png"), QStringLiteral("Distribuir V"), [this] { canvas->distribute_v(); });
    // The whole content in 0.25 mm steps.
    add(QStringLiteral("direita.png"), QStringLiteral("Deslocar para direita"), [this] { _move_all_content_by_mm(0.25, 0); });
    add(QStringLiteral("esquerda.png"), QStringLiteral("Deslocar para esquerda"), [this] { _move_all_content_by_mm(-0.25, 0); });
    add(QStringLiteral("sobe.png"), QStringLiteral("Subir"), [this] { _move_all_content_by_mm(0, -0.25); });
    add(QStringLiteral("desce.png"), QStringLiteral("Descer"), [this] { _move_all_content_by_mm(0, 0.25); });
    add(QStringLiteral("organizar.png"), QStringLiteral("Organizar conteúdo"), [this] { _assistants->arrange_content(); });
}

void MainWindow::_build_shortcuts()
{
    _configure_dialog_open = false;
    auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+L")), this);
    shortcut->setContext(Qt::ApplicationShortcut);
    connect(shortcut, &QShortcut::activated, this, &MainWindow::trigger_global_configure_label);
    act_configure->setShortcutContext(Qt::ApplicationShortcut);
    addAction(act_configure);
}

QWidget *MainWindow::_build_symbols_floating_button()
{
    ContentActionPanel *panel = _panel->_build_symbols_floating_button(&MainWindow::_left_menu_icon_path);
    // Each button runs its flow with no item: the flow edits the selected block of its kind or makes one.
    connect(panel, &ContentActionPanel::originRequested, this, [this] { open_product_origin_dialog(); });
    connect(panel, &ContentActionPanel::cnpjRequested, this, [this] { open_cnpj_manufacturer_dialog(); });
    connect(panel, &ContentActionPanel::compositionRequested, this, [this] { open_composition_dialog(); });
    connect(panel, &ContentActionPanel::careSymbolsRequested, this, [this] { open_care_symbols_wizard(); });
    connect(panel, &ContentActionPanel::specialMessageRequested, this, [this] { open_special_message_dialog(); });
    connect(panel, &ContentActionPanel::gradeRequested, this, [this] { open_grade_dialog(); });
    connect(panel, &ContentActionPanel::storeRequested, this, [this] { open_magazine_store_dialog(); });
    return panel;
}

void MainWindow::set_tool(Tool tool) { canvas->current_tool = tool; }

void MainWindow::update_rulers(double width, double height)
{
    top_ruler->set_scene_length_px(width);
    left_ruler->set_scene_length_px(height);
    sync_rulers_to_view(canvas->scale_factor(), canvas->horizontalScrollBar()->value(), canvas->verticalScrollBar()->value());
}

void MainWindow::sync_rulers_to_view(double zoom, int, int)
{
    // The rulers count from where the view paints the label's origin (the
    // front face's top-left corner), seen from each ruler: the scroll values
    // alone would leave out the background that the scene shows before the
    // sheet and the canvas's frame.
    const QPointF origin = canvas->viewportTransform().map(QPointF(0, 0));
    const QPoint viewport = canvas->viewport()->mapTo(this, QPoint(0, 0));
    const QPoint top = top_ruler->mapTo(this, QPoint(0, 0));
    const QPoint left = left_ruler->mapTo(this, QPoint(0, 0));
    top_ruler->set_view_state(zoom, top.x() - viewport.x() - origin.x());
    left_ruler->set_view_state(zoom, left.y() - viewport.y() - origin.y());
}

void MainWindow::set_zoom_text(const QString &text) { zoom_label->setText(text); }

void MainWindow::trigger_global_configure_label()
{
    if (_configure_dialog_open)
        return;
    _configure_dialog_open = true;
    QTimer::singleShot(0, this, &MainWindow::_open_configure_label_dialog);
}

void MainWindow::_open_configure_label_dialog()
{
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{_configure_dialog_open};
    configure_label();
}

void MainWindow::document_mark_changed()
{
    _sync_dirty_state(false);
    _update_action_button_statuses();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (_project->confirm_close())
        event->accept();
    else
        event->ignore();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (nvx_keys::_is_ctrl_l_event(event)) {
        trigger_global_configure_label();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
