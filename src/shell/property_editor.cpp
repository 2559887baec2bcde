#include "shell/property_editor.h"

#include "editor/canvas_view.h"
#include "shell/item_property_routes.h"

PropertyEditor::PropertyEditor(CanvasView *canvas) : QObject(canvas), _canvas(canvas)
{
    connect(canvas, &CanvasView::propertiesRequested, this, &PropertyEditor::edit);
}

void PropertyEditor::edit(QGraphicsItem *item)
{
    edit_item_properties(_canvas, item);
    _canvas->notify_document_changed();
    _canvas->viewport()->update();
}
