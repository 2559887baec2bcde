// The single-text content assistants: product origin, manufacturer CNPJ line
// and special message. Each opens its dialog on the block being edited and
// then updates that block or creates a new one centred on the label.
#include "shell/main_window.h"

#include "rules/content_text.h"
#include "base/nvx_error.h"
#include "model/content_role.h"
#include "rules/text_rules.h"
#include "editor/canvas_view.h"
#include "dialogs/cnpj_manufacturer_dialog.h"
#include "dialogs/origin_product_dialog.h"
#include "dialogs/label_message_dialog.h"
#include "editor/design_item_types.h"
#include "editor/label_scene.h"
#include "editor/text_item.h"

#include <QMessageBox>

TextItem *MainWindow::_target_block(BaseDesignItem *item, const QString &role, TextItem *selected)
{
    if (item && item->type() == design_item_types::Text && item->custom_role == role)
        return static_cast<TextItem *>(item);
    return selected;
}

Record MainWindow::_managed_text_values(const TextItem *target, const QString &text, const QString &role,
                                        int fallback_font_size) const
{
    Record values = Record::object();
    values["text"] = text.toStdString();
    values["font_family"] = (target->font_family.isEmpty() ? QStringLiteral("Arial") : target->font_family).toStdString();
    values["font_size"] = content_text::edited_font_size(target->font_size, fallback_font_size);
    values["bold"] = target->bold;
    values["italic"] = target->italic;
    values["underline"] = target->underline;
    values["rotation"] = target->rotation_value;
    values["line_spacing"] = content_text::edited_line_spacing(target->line_spacing);
    values["custom_role"] = role.toStdString();
    values["custom_sequence"] = target->custom_sequence;
    return values;
}

void MainWindow::_commit_managed_text_edit(TextItem *target, const Record &values)
{
    canvas->push_undo_state();
    target->set_properties(values);
    _assign_managed_sequence(target, true);
    relayout_managed_blocks();
    // The edited block alone is the selection afterwards, as a created one is.
    canvas->scene_obj->clear_selection_of_items();
    target->setSelected(true);
    canvas->viewport()->update();
    canvas->notify_document_changed();
}

TextItem *MainWindow::_create_managed_text_block(const QString &text, const QString &role, int font_size, bool bold,
                                                 const Record &extra_values)
{
    TextItem *item = canvas->add_centered_text_item(text, font_size, bold, role, QStringLiteral("Arial"), 0.8);
    if (!item)
        return nullptr;
    if (extra_values.is_object() && !extra_values.empty()) {
        Record values = _managed_text_values(item, text, role, font_size);
        values.update(extra_values);
        item->set_properties(values);
    }
    _assign_managed_sequence(item);
    relayout_managed_blocks();
    return item;
}

bool MainWindow::_write_managed_block(TextItem *target, const QString &text, const QString &role, int font_size,
                                      bool bold, const Record &extra_values)
{
    // A text the block cannot hold is refused before anything changes: no
    // undo step, no half-made block.
    QString refusal = text_rules::too_long_refusal(text);
    if (refusal.isEmpty()) {
        try {
            if (!target)
                return _create_managed_text_block(text, role, font_size, bold, extra_values) != nullptr;
            Record values = _managed_text_values(target, text, role, font_size);
            if (extra_values.is_object())
                values.update(extra_values);
            _commit_managed_text_edit(target, values);
            return true;
        } catch (const NvxError &error) {
            refusal = error.message();
        }
    }
    QMessageBox::warning(this, QStringLiteral("Texto não inserido"),
                         QStringLiteral("O texto não foi colocado na etiqueta.\n\n") + refusal);
    return false;
}

bool MainWindow::open_product_origin_dialog(BaseDesignItem *item)
{
    const QString role = role_text(ContentRole::ProductOrigin);
    TextItem *target = _target_block(item, role, _current_selected_origin_item());
    OriginProductDialog dialog(this, target ? target->text : QString());
    if (dialog.exec() != QDialog::Accepted || dialog.selected_text().isEmpty())
        return false;
    if (!_write_managed_block(target, dialog.selected_text(), role))
        return false;
    _update_origin_button_text();
    _update_cnpj_button_text();
    return true;
}

bool MainWindow::open_cnpj_manufacturer_dialog(BaseDesignItem *item)
{
    const QString role = role_text(ContentRole::ManufacturerCnpj);
    TextItem *target = _target_block(item, role, _current_selected_cnpj_item());
    CNPJManufacturerDialog dialog(this, target ? target->text : QString());
    if (dialog.exec() != QDialog::Accepted || dialog.selected_text().isEmpty())
        return false;
    if (!_write_managed_block(target, dialog.selected_text(), role))
        return false;
    _update_cnpj_button_text();
    return true;
}

bool MainWindow::open_special_message_dialog(BaseDesignItem *item)
{
    const QString role = role_text(ContentRole::SpecialMessage);
    TextItem *target = _target_block(item, role, _current_selected_special_message_item());
    SpecialMessageDialog dialog(this, target ? target->text : QString(),
                                target ? target->text_alignment : QStringLiteral("center"));
    if (dialog.exec() != QDialog::Accepted || dialog.selected_text().isEmpty())
        return false;
    Record alignment = Record::object();
    alignment["text_alignment"] = dialog.selected_alignment().toStdString();
    if (!_write_managed_block(target, dialog.selected_text(), role, 8, false, alignment))
        return false;
    _update_special_message_button_text();
    return true;
}
