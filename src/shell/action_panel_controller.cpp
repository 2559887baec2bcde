#include "shell/action_panel_controller.h"

#include "editor/canvas_view.h"
#include "editor/design_item_types.h"
#include "editor/text_item.h"
#include "model/content_role.h"
#include "shell/selected_blocks.h"

#include <QPushButton>

namespace {

// One content button: its key, the role of its text block (None for the care
// symbols, which are a group), its tooltips and the status while the content is absent.
struct ContentButton {
    const char *key;
    ContentRole role;
    const char *edit_tip;
    const char *insert_tip;
    ActionStatus absent;
};

const ContentButton CONTENT_BUTTONS[] = {
    {"origin", ContentRole::ProductOrigin, "Editar Origem do Produto", "Inserir Origem do Produto", ActionStatus::Warning},
    {"cnpj", ContentRole::ManufacturerCnpj, "Editar CNPJ do Fabricante", "Inserir CNPJ do Fabricante", ActionStatus::Warning},
    {"composition", ContentRole::Composition, "Editar Composição", "Adicionar Composição", ActionStatus::Warning},
    {"care_symbols", ContentRole::None, "Editar Símbolos de Cuidados", "Inserir Símbolos de Cuidados", ActionStatus::Warning},
    {"special_message", ContentRole::SpecialMessage, "Editar Mensagem Especial", "Adicionar Mensagem Especial",
     ActionStatus::Like},
    {"grade", ContentRole::Grade, "Editar Grade", "Adicionar Grade", ActionStatus::Like},
};

const ContentButton *row_of(const QString &key)
{
    for (const ContentButton &row : CONTENT_BUTTONS)
        if (key == QLatin1String(row.key))
            return &row;
    return nullptr;
}

} // namespace

ActionPanelController::ActionPanelController(CanvasView *canvas, QObject *parent) : QObject(parent), _canvas(canvas)
{
    connect(canvas, &CanvasView::selectionChangedDetailed, this, &ActionPanelController::_sync_symbols_panel_from_selection);
}

ContentActionPanel *ActionPanelController::_build_symbols_floating_button(
    const std::function<QString(const QString &)> &icon_path)
{
    _panel = new ContentActionPanel(icon_path);
    _sync_symbols_panel_from_selection({});
    return _panel;
}

void ActionPanelController::_set_action_button_status(const QString &key, ActionStatus status)
{
    if (_panel)
        ContentActionPanel::_apply_right_button_status(_panel->button(key), status);
}

bool ActionPanelController::_button_has_role(const QString &role) const
{
    // Every face counts, selected or not.
    for (const BaseDesignItem *item : _canvas->design_items())
        if (selected_blocks::has_text_role(item, role))
            return true;
    return false;
}

bool ActionPanelController::_button_has_care_symbols() const
{
    for (const BaseDesignItem *item : _canvas->design_items())
        if (item->type() == design_item_types::LaundrySymbols)
            return true;
    return false;
}

void ActionPanelController::_update_action_button_statuses()
{
    if (!_panel)
        return;
    for (const ContentButton &row : CONTENT_BUTTONS) {
        const bool present = row.role != ContentRole::None ? _button_has_role(role_text(row.role)) : _button_has_care_symbols();
        _set_action_button_status(QString::fromLatin1(row.key), present ? ActionStatus::Check : row.absent);
    }
}

TextItem *ActionPanelController::_current_selected_origin_item() const
{
    return selected_blocks::text_block(_canvas, role_text(ContentRole::ProductOrigin));
}

TextItem *ActionPanelController::_current_selected_cnpj_item() const
{
    return selected_blocks::text_block(_canvas, role_text(ContentRole::ManufacturerCnpj));
}

TextItem *ActionPanelController::_current_selected_composition_item() const
{
    return selected_blocks::text_block(_canvas, role_text(ContentRole::Composition));
}

TextItem *ActionPanelController::_current_selected_special_message_item() const
{
    return selected_blocks::text_block(_canvas, role_text(ContentRole::SpecialMessage));
}

TextItem *ActionPanelController::_current_selected_grade_item() const
{
    return selected_blocks::text_block(_canvas, role_text(ContentRole::Grade));
}

BaseDesignItem *ActionPanelController::_current_selected_laundry_item() const
{
    return selected_blocks::care_symbol_group(_canvas);
}

void ActionPanelController::update_button_text(const QString &key)
{
    const ContentButton *row = row_of(key);
    QPushButton *button = _panel && row ? _panel->button(key) : nullptr;
    if (!button)
        return;
    // The care symbols by the whole scene, not the selection: a group on the label is edited, not added.
    const bool editing = row->role != ContentRole::None ? selected_blocks::text_block(_canvas, role_text(row->role)) != nullptr
                                                        : _button_has_care_symbols();
    button->setText(QString());
    button->setToolTip(QString::fromUtf8(editing ? row->edit_tip : row->insert_tip));
    _update_action_button_statuses();
}

void ActionPanelController::_sync_symbols_panel_from_selection(const QList<BaseDesignItem *> &)
{
    // The refreshers read the selection themselves; the care symbols first.
    update_button_text(QStringLiteral("care_symbols"));
    for (const ContentButton &row : CONTENT_BUTTONS)
        if (row.role != ContentRole::None)
            update_button_text(QString::fromLatin1(row.key));
    _update_action_button_statuses();
}

void ActionPanelController::refresh_symbol_cards()
{
    update_button_text(QStringLiteral("care_symbols"));
    _update_action_button_statuses();
}
