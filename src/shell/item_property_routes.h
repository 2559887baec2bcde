#pragma once

class CanvasView;
class QGraphicsItem;

// Opens the property dialog of a design item for the canvas and applies what
// it returns as one edit (undo step "alterar"). Routes are kept here by the
// kind's item type rather than in the item-kind table because they open
// dialogs, which the items layer must not know. True when values were
// applied; false for a dialog that was cancelled or whose values the item
// refused, and for items that have no dialog here (the sheet, captions,
// care-symbol groups).
bool edit_item_properties(CanvasView *canvas, QGraphicsItem *item);

// Whether the kind with this item type has a property dialog route.
bool has_property_route(int type_id);
