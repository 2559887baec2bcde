#include "ui/canvas/item_property_routes.h"

#include "core/nvx_error.h"
#include "ui/canvas/canvas_view.h"
#include "ui/dialogs/barcode_properties_dialog.h"
#include "ui/dialogs/frame_properties_dialog.h"
#include "ui/dialogs/image_properties_dialog.h"
#include "ui/dialogs/qr_code_properties_dialog.h"
#include "ui/dialogs/text_properties_dialog.h"
#include "ui/items/barcode_item.h"
#include "ui/items/frame_item.h"
#include "ui/items/image_item.h"
#include "ui/items/qr_code_item.h"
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

// The kind is set before the values are applied, so that the error box's
// title follows the kind even when the values leave it out.
bool edit_barcode(CanvasView *canvas, BarcodeItem *item)
{
    BarcodePropertiesDialog dialog(canvas, item->to_dict());
    if (dialog.exec() != QDialog::Accepted)
        return true;
    const Record values = dialog.values();
    canvas->push_undo_state();
    const QString kind = record_values::text_or(values, "barcode_kind", item->barcode_kind);
    item->barcode_kind = kind;
    item->title = kind;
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
    if (auto *barcode = qgraphicsitem_cast<BarcodeItem *>(item))
        return edit_barcode(canvas, barcode);
    if (auto *qr_code = qgraphicsitem_cast<QRCodeItem *>(item))
        return edit_with_dialog<QRCodePropertiesDialog>(canvas, qr_code);
    return false;
}
