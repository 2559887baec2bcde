#pragma once

#include "rules/label_check.h"
#include "output/print_mode.h"
#include "model/record_values.h"
#include "editor/item_kinds.h"
#include "output/print_target.h"
#include "output/zpl_encoding.h"

#include "shell/content_action_panel.h"
#include "shell/print_controller.h"
#include "shell/project_controller.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class BaseDesignItem;
class CanvasView;
class LabelCheckDialog;
class LaundrySymbolsGroupItem;
class FixedRuler;
class QAction;
class QDialog;
class QActionGroup;
class QLabel;
class QMenu;
class QPainter;
class QPrinter;
class QPushButton;
class QSettings;
class QWidget;
struct GradeRunStep;
struct RawSendResult;
struct ZplSendRequest;
class TextItem;
namespace grade_run {
struct GradeRunPlan;
}

// The one window of Norvix: the tool column, the canvas framed by two rulers,
// the menus, the alignment toolbar and the status bar. Implemented across
// files by concern: main_window.cpp (construction, layout, menus, shortcuts),
// main_window_project.cpp (files, dirty state, recent list, closing),
// main_window_label_config.cpp (label geometry and seam margin),
// main_window_printing.cpp (print modes, driver printing, ZPL sending),
// main_window_store.cpp (the template store),
// main_window_composition_grade.cpp (composition and grade assistants),
// main_window_care_symbols.cpp (the care symbols wizard's flow),
// main_window_managed_blocks.cpp (numbering of content blocks, nudging),
// main_window_action_panel.cpp (the content action panel's statuses and tooltips),
// main_window_content.cpp (the origin, CNPJ and special message assistants),
// main_window_grade_run.cpp (one design printed for a grade of sizes),
// main_window_label_check.cpp (the label check and the print preview).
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
    void open_label_check() { _print->open_label_check(); }
    void open_print_preview() { _print->open_print_preview(); }
    QAction *act_label_check = nullptr;
    QAction *act_print_preview = nullptr;
    QPushButton *check_label_btn = nullptr;

    // Composition and grade assistants: edit the given or selected block, or
    // create one; true when the label changed.
    bool open_composition_dialog(BaseDesignItem *item = nullptr);
    bool open_grade_dialog(BaseDesignItem *item = nullptr);

    // Care symbols
    void open_care_symbols_wizard(BaseDesignItem *item = nullptr);
    static QStringList _ordered_symbol_folders();
    static QString _project_base_dir();
    static QStringList _symbol_folder_candidates(const QString &folder_name);
    static QMap<QString, QStringList> _selection_mapping_from_item(const LaundrySymbolsGroupItem *item);

    // Managed blocks and content nudging
    QList<BaseDesignItem *> _managed_stack_items() const;
    int _next_managed_sequence() const;
    void _assign_managed_sequence(BaseDesignItem *item, bool preserve = false);
    void relayout_managed_blocks();
    QList<BaseDesignItem *> _all_design_items() const;
    void _move_all_content_by_mm(double dx_mm, double dy_mm);

    // Content action panel
    QWidget *_build_symbols_floating_button();
    void _set_action_button_status(const QString &key, ActionStatus status);
    bool _button_has_role(const QString &role) const;
    bool _button_has_care_symbols() const;
    void _update_action_button_statuses();
    TextItem *_current_selected_origin_item() const;
    TextItem *_current_selected_cnpj_item() const;
    TextItem *_current_selected_composition_item() const;
    TextItem *_current_selected_special_message_item() const;
    TextItem *_current_selected_grade_item() const;
    BaseDesignItem *_current_selected_laundry_item() const;
    void _update_origin_button_text();
    void _update_cnpj_button_text();
    void _update_composition_button_text();
    void _update_special_message_button_text();
    void _update_grade_button_text();
    void _update_insert_button_text();
    void _sync_symbols_panel_from_selection(const QList<BaseDesignItem *> &items);
    void refresh_symbol_cards();

    // Content assistants: each edits the given block (or the selected one of
    // its role) or creates a new one; true when the label changed.
    bool open_product_origin_dialog(BaseDesignItem *item = nullptr);
    bool open_cnpj_manufacturer_dialog(BaseDesignItem *item = nullptr);
    bool open_special_message_dialog(BaseDesignItem *item = nullptr);
    // The values an assistant gives a text block it edits: its own font,
    // style, rotation and number, the size raised to at least 8 (`fallback_font_size`
    // when it has none) and the line spacing kept within 0.7 … 1.0.
    // The item passed in when it is a text block of the role, otherwise `selected`.
    static TextItem *_target_block(BaseDesignItem *item, const QString &role, TextItem *selected);
    Record _managed_text_values(const TextItem *target, const QString &text, const QString &role,
                                int fallback_font_size = 8) const;
    // The editing branch: one undo snapshot, the values, the number kept
    // (or the next one when it had none), the block selected and the change reported.
    void _commit_managed_text_edit(TextItem *target, const Record &values);
    // The creating branch: a centred block in `font_family` "Arial" with line
    // spacing 0.8, `extra_values` set on it when given, and the next number.
    TextItem *_create_managed_text_block(const QString &text, const QString &role, int font_size = 8,
                                         bool bold = false, const Record &extra_values = Record());
    // What an assistant does with its result: edits `target` (with
    // `extra_values` on top of the block's own values) or, without one,
    // creates the block. False when no block could be created; a text the
    // block cannot take (too long) is refused with a message, and nothing changes.
    bool _write_managed_block(TextItem *target, const QString &text, const QString &role, int font_size = 8,
                              bool bold = false, const Record &extra_values = Record());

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
    ContentActionPanel *content_panel = nullptr;
    // The panel's buttons by key; empty until the panel is built.
    QMap<QString, QPushButton *> floating_action_buttons;
    QPushButton *insert_origin_btn = nullptr;
    QPushButton *insert_cnpj_btn = nullptr;
    QPushButton *insert_composition_btn = nullptr;
    QPushButton *insert_symbols_btn = nullptr;
    QPushButton *insert_grade_btn = nullptr;

private:
    ProjectController *_project = nullptr;
    PrintController *_print = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void _build_ui();
    void _build_menu();
    void _build_toolbar();
    void _build_shortcuts();
    // Where the ZPL modes send ("Impressora ZPL…") and the Z64 option.
    void _build_zpl_target_menu(QMenu *printer_menu);
    // "Conferir etiqueta" under the action panel.
    QPushButton *_build_label_check_button();
    void _check_print_mode(PrintMode mode);
    QPushButton *_create_left_icon_button(const QString &icon_file, const QString &tooltip);
    // The single selected text block of `role`, or none.
    TextItem *_selected_text_block(const QString &role) const;
    // Sets the button's tooltip by whether its condition holds, then the statuses.
    void _update_panel_button_text(QPushButton *button, bool editing, const QString &edit_tip,
                                   const QString &insert_tip);
};

// Entry point: builds the application and the window and runs the event loop.
int run(int argc, char **argv);
