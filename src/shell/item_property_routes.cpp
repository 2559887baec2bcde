#include "shell/item_property_routes.h"

#include "base/nvx_error.h"
#include "dialogs/barcode_properties_dialog.h"
#include "dialogs/frame_properties_dialog.h"
#include "dialogs/image_properties_dialog.h"
#include "dialogs/qr_code_properties_dialog.h"
#include "dialogs/text_properties_dialog.h"
#include "editor/barcode_item.h"
#include "editor/canvas_view.h"
#include "editor/document_editor.h"
#include "editor/frame_item.h"
#include "editor/image_item.h"
#include "editor/qr_code_item.h"
#include "editor/text_item.h"
#include "model/content_role.h"

#include <QMessageBox>

#include <map>
#include <memory>

namespace {

// Whether the item refuses `values` (a text too long, a value it cannot
// convert). They are tried on a copy of the item first, so that a refusal
// leaves the item, the design and the undo history as they were; the
// operator is told why, under the dialog's title.
bool refuses(CanvasView *canvas, BaseDesignItem *item, const Record &values, const QString &title)
{
    try {
        if (std::unique_ptr<BaseDesignItem> probe = canvas->create_item_from_data(item->to_dict()))
            probe->set_properties(values);
        return false;
    } catch (const NvxError &error) {
        QMessageBox::warning(canvas, title, QStringLiteral("As alterações não foram aplicadas.\n\n") + error.message());
        return true;
    }
}

// Opens the dialog on `data`, modal with the canvas as parent. On acceptance
// checks that the item takes the values, then, as one undo step, lets
// `before_apply` adjust the item and the values and applies the values; a
// rejected dialog or refused values change and record nothing. True when
// the values were applied.
template <typename Dialog, typename Adjust>
bool edit_with_dialog(CanvasView *canvas, BaseDesignItem *item, const Record &data, Adjust before_apply)
{
    Dialog dialog(canvas, data);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Record values = dialog.values();
    if (refuses(canvas, item, values, dialog.windowTitle()))
        return false;
    canvas->editor()->edit(QStringLiteral("alterar"), [&] {
        before_apply(values);
        item->set_properties(values);
    });
    return true;
}

template <typename Dialog> bool edit_with_dialog(CanvasView *canvas, BaseDesignItem *item)
{
    return edit_with_dialog<Dialog>(canvas, item, item->to_dict(), [](Record &) {});
}

// The upper-case roles keep their role and refuse sizes below 8.
bool edit_text(CanvasView *canvas, TextItem *item)
{
    Record data = item->to_dict();
    const bool uppercase_role = is_upper_case_role(item->custom_role);
    if (uppercase_role)
        data["min_font_size"] = 8;
    return edit_with_dialog<TextPropertiesDialog>(canvas, item, data, [&](Record &values) {
        if (uppercase_role)
            values["custom_role"] = item->custom_role.toStdString();
    });
}

// The kind is set before the values are applied, so that the error box's
// title follows the kind even when the values leave it out.
bool edit_barcode(CanvasView *canvas, BarcodeItem *item)
{
    return edit_with_dialog<BarcodePropertiesDialog>(canvas, item, item->to_dict(), [item](Record &values) {
        const QString kind = record_values::text_or(values, "barcode_kind", item->barcode_kind);
        item->barcode_kind = kind;
        item->title = kind;
        item->invalidate_record();
    });
}

template <typename Item, bool (*edit)(CanvasView *, Item *)> bool route(CanvasView *canvas, QGraphicsItem *item)
{
    return edit(canvas, static_cast<Item *>(item));
}

template <typename Item, typename Dialog> bool plain_edit(CanvasView *canvas, Item *item)
{
    return edit_with_dialog<Dialog>(canvas, item);
}

using Route = bool (*)(CanvasView *, QGraphicsItem *);

// The property route of each kind with a dialog, by the kind's item type.
const std::map<int, Route> &routes()
{
    static const std::map<int, Route> table{
        {TextItem::Type, route<TextItem, edit_text>},
        {FrameItem::Type, route<FrameItem, plain_edit<FrameItem, FramePropertiesDialog>>},
        {ImageItem::Type, route<ImageItem, plain_edit<ImageItem, ImagePropertiesDialog>>},
        {BarcodeItem::Type, route<BarcodeItem, edit_barcode>},
        {QRCodeItem::Type, route<QRCodeItem, plain_edit<QRCodeItem, QRCodePropertiesDialog>>},
    };
    return table;
}

} // namespace

bool has_property_route(int type_id) { return routes().count(type_id) != 0; }

bool edit_item_properties(CanvasView *canvas, QGraphicsItem *item)
{
    if (!item)
        return false;
    const auto found = routes().find(item->type());
    return found != routes().end() && found->second(canvas, item);
}
