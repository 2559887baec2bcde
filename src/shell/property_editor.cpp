#include "shell/property_editor.h"

#include "editor/canvas_view.h"
#include "shell/item_property_routes.h"

PropertyEditor::PropertyEditor(CanvasView *canvas) : QObject(canvas), _canvas(canvas)
{
    connect(canvas, &CanvasView::propertiesRequested, this, &PropertyEditor::edit);
}

void PropertyEditor::edit(QGraphicsItem *item)
{
    // Applied values are an edit, which announces the change; every other
    // ending is announced here, so that each request ends with one notice.
    if (!edit_item_properties(_canvas, item))
        _canvas->notify_document_changed();
    _canvas->viewport()->update();
}
