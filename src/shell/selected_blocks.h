#pragma once

#include <QString>

class BaseDesignItem;
class CanvasView;
class TextItem;

// The content blocks that the action panel and the assistants look for: a
// block is selected when it is the one selected design item.
namespace selected_blocks {

bool has_text_role(const BaseDesignItem *item, const QString &role);
// The single selected text block of `role`, or none.
TextItem *text_block(const CanvasView *canvas, const QString &role);
// The single selected care-symbol group, or none.
BaseDesignItem *care_symbol_group(const CanvasView *canvas);

} // namespace selected_blocks
