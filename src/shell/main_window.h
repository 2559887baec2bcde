#pragma once

#include "editor/item_kinds.h"
#include "output/print_mode.h"

#include "shell/action_panel_controller.h"
#include "shell/assistant_controller.h"
#include "shell/content_action_panel.h"
#include "shell/export_controller.h"
#include "shell/label_check_controller.h"
#include "shell/print_controller.h"
#include "shell/project_controller.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class BaseDesignItem;
class CanvasView;
class LaundrySymbolsGroupItem;
class FixedRuler;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPushButton;
class QSettings;
class QWidget;
class TextItem;

// The one window of Norvix: the tool column, the canvas framed by two rulers,
// the menus, the alignment toolbar and the status bar. The flows live in
// controllers that the window creates and wires: ProjectController (files,
// dirty state, recent list, closing, store models, label configuration),
// PrintController (print modes and their menu, driver and ZPL printing,
// grade run, preview) with its LabelCheckController (the label check before
// printing, its findings window and button), AssistantController (the
// content assistants, managed blocks, nudging), ActionPanelController (the
// panel's statuses and tooltips) and PropertyEditor (item property
// dialogs). The methods below that only pass a call on keep the flows' names
// callable on the window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Construction, layout and view wiring
    void set_tool(Tool tool);
    void update_rulers(double width, double height);
    void sync_rulers_to_view(double zoom, int horizontal_scroll, int vertical_scroll);
    void set_zoom_text(const QString &text);
    void trigger_global_configure_label();
    void _open_configure_label_dialog();
    static QString _left_menu_icon_path(const QString &file_name);

    // Project lifecycle, template store and label configuration
    ProjectController *project() const { return _project; }
    const std::optional<QString> &current_path() const { return _project->current_path(); }
    QString _document_snapshot() const { return _project->_document_snapshot(); }
    void _sync_dirty_state(bool saved = false) { _project->_sync_dirty_state(saved); }
    void document_mark_changed();
    bool _confirm_discard_if_needed() { return _project->_confirm_discard_if_needed(); }
    QString _default_project_dir() const { return _project->_default_project_dir(); }
    bool _is_magazine_models_path(const QString &path) const { return _project->_is_magazine_models_path(path); }
    void _remember_project_path(const QString &path) { _project->_remember_project_path(path); }
    QStringList _load_recent_paths() const { return _project->_load_recent_paths(); }
    void _rebuild_recent_menu() { _project->_rebuild_recent_menu(); }
    void new_project() { _project->new_project(); }
    void close_label() { _project->close_label(); }
    void open_project() { _project->open_project(); }
    bool open_project_path(const QString &path) { return _project->open_project_path(path); }
    bool save_project() { return _project->save_project(); }
    bool save_project_as() { return _project->save_project_as(); }
    void open_magazine_store_dialog() { _project->open_magazine_store_dialog(); }
    void open_template_project_path(const QString &path) { _project->open_template_project_path(path); }
    void configure_label() { _project->configure_label(); }
    void configure_seam_margin() { _project->configure_seam_margin(); }

    // Printing, the grade run, the label check and the print preview
    PrintController *printing() const { return _print; }
    PrintMode _normalized_print_mode(const std::optional<QString> &mode = std::nullopt) const
    {
        return _print->_normalized_print_mode(mode);
    }
    void _set_default_print_mode(PrintMode mode) { _print->_set_default_print_mode(mode); }
    PrintMode _current_print_mode() const { return _print->_current_print_mode(); }
    void print_project() { _print->print_project(); }
    QPrinter *_create_print_printer() { return _print->_create_print_printer(); }
    int _printer_dpi(QPrinter *printer) const { return _print->_printer_dpi(printer); }
    QSize _label_image_size_px(int dpi) const { return _print->_label_image_size_px(dpi); }
    QImage _render_label_to_image(int dpi) { return _print->_render_label_to_image(dpi); }
    void _render_print_page(QPrinter *printer) { _print->_render_print_page(printer); }
    std::optional<int> _ask_zpl_quantity() { return _print->_ask_zpl_quantity(); }
    void _send_project_zpl(int dpi) { _print->_send_project_zpl(dpi); }
    void print_grade_run() { _print->print_grade_run(current_path()); }
    void print_production_order() { _print->print_production_order(current_path()); }
    void open_label_check() { _print->label_check()->open_label_check(); }
    void open_print_preview() { _print->open_print_preview(); }
    ExportController *exports() const { return _export; }
    void export_proof() { _export->export_proof(); }
    void export_image() { _export->export_image(); }
    QAction *act_label_check = nullptr;
    QAction *act_print_preview = nullptr;
    QPushButton *check_label_btn = nullptr;

    // Content assistants, managed blocks and content nudging
    AssistantController *assistants() const { return _assistants; }
    bool open_product_origin_dialog(BaseDesignItem *item = nullptr) { return _assistants->open_product_origin_dialog(item); }
    bool open_cnpj_manufacturer_dialog(BaseDesignItem *item = nullptr)
    {
        return _assistants->open_cnpj_manufacturer_dialog(item);
    }
    bool open_special_message_dialog(BaseDesignItem *item = nullptr) { return _assistants->open_special_message_dialog(item); }
    bool open_composition_dialog(BaseDesignItem *item = nullptr) { return _assistants->open_composition_dialog(item); }
    bool open_grade_dialog(BaseDesignItem *item = nullptr) { return _assistants->open_grade_dialog(item); }
    void open_care_symbols_wizard(BaseDesignItem *item = nullptr) { _assistants->open_care_symbols_wizard(item); }
    static QStringList _ordered_symbol_folders() { return AssistantController::_ordered_symbol_folders(); }
    static QString _project_base_dir() { return AssistantController::_project_base_dir(); }
    static QStringList _symbol_folder_candidates(const QString &folder_name)
    {
        return AssistantController::_symbol_folder_candidates(folder_name);
    }
    static QMap<QString, QStringList> _selection_mapping_from_item(const LaundrySymbolsGroupItem *item)
    {
        return AssistantController::_selection_mapping_from_item(item);
    }
    QList<BaseDesignItem *> _managed_stack_items() const { return _assistants->_managed_stack_items(); }
    int _next_managed_sequence() const { return _assistants->_next_managed_sequence(); }
    void _assign_managed_sequence(BaseDesignItem *item, bool preserve = false)
    {
        _assistants->_assign_managed_sequence(item, preserve);
    }
    void relayout_managed_blocks() { _assistants->relayout_managed_blocks(); }
    QList<BaseDesignItem *> _all_design_items() const { return _assistants->_all_design_items(); }
    void _move_all_content_by_mm(double dx_mm, double dy_mm) { _assistants->_move_all_content_by_mm(dx_mm, dy_mm); }

    // Content action panel
    ContentActionPanel *content_panel() const { return _panel->panel(); }
    QWidget *_build_symbols_floating_button();
    void _set_action_button_status(const QString &key, ActionStatus status) { _panel->_set_action_button_status(key, status); }
    bool _button_has_role(const QString &role) const { return _panel->_button_has_role(role); }
    bool _button_has_care_symbols() const { return _panel->_button_has_care_symbols(); }
    void _update_action_button_statuses() { _panel->_update_action_button_statuses(); }
    TextItem *_current_selected_origin_item() const { return _panel->_current_selected_origin_item(); }
    TextItem *_current_selected_cnpj_item() const { return _panel->_current_selected_cnpj_item(); }
    TextItem *_current_selected_composition_item() const { return _panel->_current_selected_composition_item(); }
    TextItem *_current_selected_special_message_item() const { return _panel->_current_selected_special_message_item(); }
    TextItem *_current_selected_grade_item() const { return _panel->_current_selected_grade_item(); }
    BaseDesignItem *_current_selected_laundry_item() const { return _panel->_current_selected_laundry_item(); }
    void _update_origin_button_text() { _panel->update_button_text(QStringLiteral("origin")); }
    void _update_cnpj_button_text() { _panel->update_button_text(QStringLiteral("cnpj")); }
    void _update_composition_button_text() { _panel->update_button_text(QStringLiteral("composition")); }
    void _update_special_message_button_text() { _panel->update_button_text(QStringLiteral("special_message")); }
    void _update_grade_button_text() { _panel->update_button_text(QStringLiteral("grade")); }
    void _update_insert_button_text() { _panel->update_button_text(QStringLiteral("care_symbols")); }
    void _sync_symbols_panel_from_selection(const QList<BaseDesignItem *> &items)
    {
        _panel->_sync_symbols_panel_from_selection(items);
    }
    void refresh_symbol_cards() { _panel->refresh_symbol_cards(); }

    // Fields
    QSettings *settings = nullptr;
    CanvasView *canvas = nullptr;
    FixedRuler *top_ruler = nullptr;
    FixedRuler *left_ruler = nullptr;
    QLabel *zoom_label = nullptr;
    bool _configure_dialog_open = false;
    QWidget *floating_panel_host = nullptr;
    QAction *act_configure = nullptr;
    QMenu *recent_menu = nullptr;
    QAction *act_print_mode_driver = nullptr;
    QAction *act_print_mode_zpl_203 = nullptr;
    QAction *act_print_mode_zpl_305 = nullptr;
    QActionGroup *print_mode_group = nullptr;
    QAction *act_zpl_printer = nullptr;
    QAction *act_zpl_z64 = nullptr;

private:
    ProjectController *_project = nullptr;
    PrintController *_print = nullptr;
    ExportController *_export = nullptr;
    AssistantController *_assistants = nullptr;
    ActionPanelController *_panel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void _build_ui();
    void _build_menu();
    void _build_toolbar();
    void _build_shortcuts();
    QPushButton *_create_left_icon_button(const QString &icon_file, const QString &tooltip);
};
