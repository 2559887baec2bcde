#include "ui/canvas/item_property_routes.h"

#include "core/nvx_error.h"
#include "ui/canvas/canvas_view.h"
#include "ui/dialogs/text_properties_dialog.h"
#include "ui/items/text_item.h"

namespace {

bool edit_text(CanvasView *canvas, TextItem *item)
{
    Record data = item->to_dict();
    const bool uppercase_role = TextItem::is_uppercase_role(item->custom_role);
    if (uppercase_role)
        data["min_font_size"] = 8;
    TextPropertiesDialog dialog(canvas, data);
    if (dialog.exec() != QDialog::Accepted)
        return true;
    Record values = dialog.values();
    canvas->push_undo_state();
    if (uppercase_role)
        values["custom_role"] = item->custom_role.toStdString();
    item->set_properties(values);
    return true;
}

} // namespace

bool edit_item_properties(CanvasView *canvas, QGraphicsItem *item)
{
    if (auto *text = qgraphicsitem_cast<TextItem *>(item))
        return edit_text(canvas, text);
    return false;
}
