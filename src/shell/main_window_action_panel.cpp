// The content action panel over the canvas: which regulated content the
// label lacks (orange), what is optional (green) and what is there (blue),
// and tooltips that say "insert" or "edit" by the current selection.
#include "shell/main_window.h"

#include "editor/canvas_view.h"
#include "model/content_role.h"
#include "editor/design_item_types.h"
#include "editor/text_item.h"

#include <QPushButton>

namespace {

bool has_text_role(const BaseDesignItem *item, const QString &role)
{
    return item->type() == design_item_types::Text && item->custom_role == role;
}

} // namespace

QWidget *MainWindow::_build_symbols_floating_button()
{
    content_panel = new ContentActionPanel(&MainWindow::_left_menu_icon_path);
    floating_action_buttons = content_panel->buttons();
    insert_origin_btn = floating_action_buttons.value(QStringLiteral("origin"));
    insert_cnpj_btn = floating_action_buttons.value(QStringLiteral("cnpj"));
    insert_composition_btn = floating_action_buttons.value(QStringLiteral("composition"));
    insert_symbols_btn = floating_action_buttons.value(QStringLiteral("care_symbols"));
    insert_grade_btn = floating_action_buttons.value(QStringLiteral("grade"));

    // Each button runs its flow with no item: the flow edits the selected block of its kind or makes one.
    connect(content_panel, &ContentActionPanel::originRequested, this, [this] { open_product_origin_dialog(); });
    connect(content_panel, &ContentActionPanel::cnpjRequested, this, [this] { open_cnpj_manufacturer_dialog(); });
    connect(content_panel, &ContentActionPanel::compositionRequested, this, [this] { open_composition_dialog(); });
    connect(content_panel, &ContentActionPanel::careSymbolsRequested, this, [this] { open_care_symbols_wizard(); });
    connect(content_panel, &ContentActionPanel::specialMessageRequested, this,
            [this] { open_special_message_dialog(); });
    connect(content_panel, &ContentActionPanel::gradeRequested, this, [this] { open_grade_dialog(); });
    connect(content_panel, &ContentActionPanel::storeRequested, this, [this] { open_magazine_store_dialog(); });

    _update_insert_button_text();
    _update_origin_button_text();
    _update_cnpj_button_text();
    _update_composition_button_text();
    _update_special_message_button_text();
    _update_grade_button_text();
    _update_action_button_statuses();
    return content_panel;
}

void MainWindow::_set_action_button_status(const QString &key, ActionStatus status)
{
    if (QPushButton *button = floating_action_buttons.value(key))
        ContentActionPanel::_apply_right_button_status(button, status);
}

bool MainWindow::_button_has_role(const QString &role) const
{
    // Every face counts, selected or not.
    for (const BaseDesignItem *item : _all_design_items())
        if (has_text_role(item, role))
            return true;
    return false;
}

bool MainWindow::_button_has_care_symbols() const
{
    for (const BaseDesignItem *item : _all_design_items())
        if (item->type() == design_item_types::LaundrySymbols)
            return true;
    return false;
}

void MainWindow::_update_action_button_statuses()
{
    if (floating_action_buttons.isEmpty())
        return;
    const auto status = [](bool present, ActionStatus absent) { return present ? ActionStatus::Check : absent; };
    _set_action_button_status(QStringLiteral("origin"),
                              status(_button_has_role(role_text(ContentRole::ProductOrigin)), ActionStatus::Warning));
    _set_action_button_status(QStringLiteral("cnpj"),
                              status(_button_has_role(role_text(ContentRole::ManufacturerCnpj)), ActionStatus::Warning));
    _set_action_button_status(QStringLiteral("composition"),
                              status(_button_has_role(role_text(ContentRole::Composition)), ActionStatus::Warning));
    _set_action_button_status(QStringLiteral("care_symbols"), status(_button_has_care_symbols(), ActionStatus::Warning));
    _set_action_button_status(QStringLiteral("special_message"),
                              status(_button_has_role(role_text(ContentRole::SpecialMessage)), ActionStatus::Like));
    _set_action_button_status(QStringLiteral("grade"),
                              status(_button_has_role(role_text(ContentRole::Grade)), ActionStatus::Like));
}

TextItem *MainWindow::_selected_text_block(const QString &role) const
{
    const QList<BaseDesignItem *> selected = canvas->selected_design_items();
    if (selected.size() != 1 || !has_text_role(selected.first(), role))
        return nullptr;
    return static_cast<TextItem *>(selected.first());
}

TextItem *MainWindow::_current_selected_origin_item() const
{
    return _selected_text_block(role_text(ContentRole::ProductOrigin));
}

TextItem *MainWindow::_current_selected_cnpj_item() const
{
    return _selected_text_block(role_text(ContentRole::ManufacturerCnpj));
}

TextItem *MainWindow::_current_selected_composition_item() const
{
    return _selected_text_block(role_text(ContentRole::Composition));
}

TextItem *MainWindow::_current_selected_special_message_item() const
{
    return _selected_text_block(role_text(ContentRole::SpecialMessage));
}

TextItem *MainWindow::_current_selected_grade_item() const { return _selected_text_block(role_text(ContentRole::Grade)); }

BaseDesignItem *MainWindow::_current_selected_laundry_item() const
{
    const QList<BaseDesignItem *> selected = canvas->selected_design_items();
    if (selected.size() != 1 || selected.first()->type() != design_item_types::LaundrySymbols)
        return nullptr;
    return selected.first();
}

void MainWindow::_update_panel_button_text(QPushButton *button, bool editing, const QString &edit_tip,
                                           const QString &insert_tip)
{
    if (!button)
        return;
    button->setText(QString());
    button->setToolTip(editing ? edit_tip : insert_tip);
    _update_action_button_statuses();
}

void MainWindow::_update_origin_button_text()
{
    _update_panel_button_text(insert_origin_btn, insert_origin_btn && _current_selected_origin_item(),
                              QStringLiteral("Editar Origem do Produto"), QStringLiteral("Inserir Origem do Produto"));
}

void MainWindow::_update_cnpj_button_text()
{
    _update_panel_button_text(insert_cnpj_btn, insert_cnpj_btn && _current_selected_cnpj_item(),
                              QStringLiteral("Editar CNPJ do Fabricante"), QStringLiteral("Inserir CNPJ do Fabricante"));
}

void MainWindow::_update_composition_button_text()
{
    _update_panel_button_text(insert_composition_btn, insert_composition_btn && _current_selected_composition_item(),
                              QStringLiteral("Editar Composição"), QStringLiteral("Adicionar Composição"));
}

void MainWindow::_update_special_message_button_text()
{
    QPushButton *button = floating_action_buttons.value(QStringLiteral("special_message"));
    _update_panel_button_text(button, button && _current_selected_special_message_item(),
                              QStringLiteral("Editar Mensagem Especial"), QStringLiteral("Adicionar Mensagem Especial"));
}

void MainWindow::_update_grade_button_text()
{
    _update_panel_button_text(insert_grade_btn, insert_grade_btn && _current_selected_grade_item(),
                              QStringLiteral("Editar Grade"), QStringLiteral("Adicionar Grade"));
}

void MainWindow::_update_insert_button_text()
{
    // The whole scene, not the selection: a group on the label is edited, not added.
    _update_panel_button_text(insert_symbols_btn, insert_symbols_btn && _button_has_care_symbols(),
                              QStringLiteral("Editar Símbolos de Cuidados"),
                              QStringLiteral("Inserir Símbolos de Cuidados"));
}

void MainWindow::_sync_symbols_panel_from_selection(const QList<BaseDesignItem *> &)
{
    // The refreshers read the selection themselves.
    _update_insert_button_text();
    _update_origin_button_text();
    _update_cnpj_button_text();
    _update_composition_button_text();
    _update_special_message_button_text();
    _update_grade_button_text();
    _update_action_button_statuses();
}

void MainWindow::refresh_symbol_cards()
{
    _update_insert_button_text();
    _update_action_button_statuses();
}
