#include "ui/canvas/label_scene.h"

#include <QGraphicsItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

LabelScene::LabelScene(QObject *parent) : QGraphicsScene(parent) {}

void LabelScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    const QList<QGraphicsView *> all_views = views();
    const QTransform transform = all_views.isEmpty() ? QTransform() : all_views.first()->transform();
    QGraphicsItem *item = itemAt(event->scenePos(), transform);
    if (!item) {
        QGraphicsScene::mouseDoubleClickEvent(event);
        return;
    }
    while (item->parentItem())
        item = item->parentItem();
    emit editRequested(item);
    event->accept();
}
