#pragma once

#include <QList>
#include <QPen>

class CanvasView;
class QGraphicsItem;

// While alive, the scene renders without editing aids: the selection is
// cleared (no resize handles) and both faces lose their outline. Restores
// both on destruction, also when painting failed; items removed meanwhile
// are not selected again.
class SceneRenderState {
public:
    explicit SceneRenderState(CanvasView *canvas);
    ~SceneRenderState();
    SceneRenderState(const SceneRenderState &) = delete;
    SceneRenderState &operator=(const SceneRenderState &) = delete;

private:
    CanvasView *_canvas;
    QList<QGraphicsItem *> _selected;
    QPen _front_pen;
    QPen _back_pen;
};
