#pragma once

class CanvasView;
class QGraphicsItem;

// Opens the property dialog of a design item for the canvas and applies what
// it returns (after an undo snapshot). Returns false for items that have no
// dialog here (the sheet, captions, care-symbol groups).
bool edit_item_properties(CanvasView *canvas, QGraphicsItem *item);
