#include "ui/canvas/scene_render_state.h"

#include "ui/canvas/canvas_view.h"
#include "ui/canvas/label_scene.h"

#include <QGraphicsRectItem>

SceneRenderState::SceneRenderState(CanvasView *canvas)
    : _canvas(canvas),
      _selected(canvas->scene_obj->selectedItems()),
      _front_pen(canvas->label_item->pen()),
      _back_pen(canvas->back_label_item->pen())
{
    for (QGraphicsItem *item : _selected)
        item->setSelected(false);
    canvas->label_item->setPen(Qt::NoPen);
    canvas->back_label_item->setPen(Qt::NoPen);
}

SceneRenderState::~SceneRenderState()
{
    _canvas->label_item->setPen(_front_pen);
    _canvas->back_label_item->setPen(_back_pen);
    const QList<QGraphicsItem *> alive = _canvas->scene_obj->items();
    for (QGraphicsItem *item : _selected)
        if (alive.contains(item))
            item->setSelected(true);
}
