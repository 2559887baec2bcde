#include "shell/selected_blocks.h"

#include "editor/canvas_view.h"
#include "editor/design_item_types.h"
#include "editor/text_item.h"

namespace selected_blocks {

bool has_text_role(const BaseDesignItem *item, const QString &role)
{
    return item->type() == design_item_types::Text && item->custom_role == role;
}

TextItem *text_block(const CanvasView *canvas, const QString &role)
{
    const QList<BaseDesignItem *> selected = canvas->selected_design_items();
    if (selected.size() != 1 || !has_text_role(selected.first(), role))
        return nullptr;
    return static_cast<TextItem *>(selected.first());
}

BaseDesignItem *care_symbol_group(const CanvasView *canvas)
{
    const QList<BaseDesignItem *> selected = canvas->selected_design_items();
    if (selected.size() != 1 || selected.first()->type() != design_item_types::LaundrySymbols)
        return nullptr;
    return selected.first();
}

} // namespace selected_blocks
