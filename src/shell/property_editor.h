#pragma once

#include <QObject>

class CanvasView;
class QGraphicsItem;

// Opens the property dialog of the item the canvas asks to edit (a double
// click, or a new item of a kind that opens its dialog when placed) and
// applies what it returns. The canvas only asks, so it includes no dialog.
class PropertyEditor : public QObject {
    Q_OBJECT
public:
    explicit PropertyEditor(CanvasView *canvas);

    void edit(QGraphicsItem *item);

private:
    CanvasView *_canvas;
};
