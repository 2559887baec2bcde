#include "ui/canvas/item_property_routes.h"

#include "core/nvx_error.h"
#include "ui/canvas/canvas_view.h"
#include "ui/dialogs/frame_properties_dialog.h"
#include "ui/dialogs/image_properties_dialog.h"
#include "ui/dialogs/text_properties_dialog.h"
#include "ui/items/frame_item.h"
#include "ui/items/image_item.h"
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

// Kinds whose dialog values are applied as they stand.
template <typename Dialog>
bool edit_with_dialog(CanvasView *canvas, BaseDesignItem *item)
{
    Dialog dialog(canvas, item->to_dict());
    if (dialog.exec() != QDialog::Accepted)
        return true;
    const Record values = dialog.values();
    canvas->push_undo_state();
    item->set_properties(values);
    return true;
}

} // namespace

bool edit_item_properties(CanvasView *canvas, QGraphicsItem *item)
{
    if (auto *text = qgraphicsitem_cast<TextItem *>(item))
        return edit_text(canvas, text);
    if (auto *frame = qgraphicsitem_cast<FrameItem *>(item))
        return edit_with_dialog<FramePropertiesDialog>(canvas, frame);
    if (auto *image = qgraphicsitem_cast<ImageItem *>(item))
        return edit_with_dialog<ImagePropertiesDialog>(canvas, image);
    return false;
}
