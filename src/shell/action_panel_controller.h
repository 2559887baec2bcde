#pragma once

#include "shell/content_action_panel.h"

#include <QObject>
#include <QString>
#include <functional>

class BaseDesignItem;
class CanvasView;
class TextItem;

// The statuses and tooltips of the content action panel: which regulated
// content the label lacks (orange), what is optional (green) and what is
// there (blue), and tooltips that say "insert" or "edit" by the current
// selection. One table row per content button: key, role, tips.
class ActionPanelController : public QObject {
    Q_OBJECT
public:
    ActionPanelController(CanvasView *canvas, QObject *parent);

    // Builds the panel (once) and gives it its tooltips and statuses; the
    // caller places it and connects its clicks. `icon_path` finds an icon file.
    ContentActionPanel *_build_symbols_floating_button(const std::function<QString(const QString &)> &icon_path);
    // None until the panel is built.
    ContentActionPanel *panel() const { return _panel; }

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
    // The tooltip of the button of `key` by the selection (the care symbols'
    // by the whole scene), then every status. Nothing while the panel is missing.
    void update_button_text(const QString &key);
    void _sync_symbols_panel_from_selection(const QList<BaseDesignItem *> &items);
    void refresh_symbol_cards();

private:
    CanvasView *_canvas;
    ContentActionPanel *_panel = nullptr;
};
