#pragma once

#include <QGraphicsScene>

// The canvas scene: a double-click asks for the outermost item under the
// pointer to be edited instead of reaching the item itself.
class LabelScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit LabelScene(QObject *parent = nullptr);

signals:
    void editRequested(QGraphicsItem *item);

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
};
