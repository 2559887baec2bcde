#include "ui/canvas/canvas_view.h"

#include "core/units.h"
#include "ui/canvas/canvas_host.h"
#include "ui/canvas/label_scene.h"
#include "ui/items/base_design_item.h"
#include "ui/items/design_item_types.h"

#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr double ZOOM_STEP = 1.15;
constexpr double MIN_ZOOM = 0.2;
constexpr double MAX_ZOOM = 5.0;
constexpr double FACE_GAP = 12 * MM_TO_PX;

QPen face_pen()
{
    QPen pen(QColor(180, 180, 180));
    pen.setWidth(1);
    return pen;
}

QPen cosmetic_dash(const QColor &color, int width)
{
    QPen pen(color);
    pen.setWidth(width);
    pen.setStyle(Qt::DashLine);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

CanvasView::CanvasView(QWidget *parent) : QGraphicsView(parent)
{
    scene_obj = new LabelScene(this);
    setScene(scene_obj);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setBackgroundBrush(QColor(40, 107, 167));
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::ContainsItemShape);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);

    label_item = scene_obj->addRect(QRectF(), face_pen(), QBrush(Qt::white));
    label_item->setZValue(-100);
    back_label_item = scene_obj->addRect(QRectF(), face_pen(), QBrush(Qt::white));
    back_label_item->setZValue(-100);
    front_caption_item = scene_obj->addSimpleText(QStringLiteral("Frente"));
    back_caption_item = scene_obj->addSimpleText(QStringLiteral("Verso"));
    for (QGraphicsSimpleTextItem *caption : {front_caption_item, back_caption_item}) {
        caption->setBrush(Qt::white);
        caption->setZValue(-90);
    }

    connect(scene_obj, &QGraphicsScene::selectionChanged, this, [this] {
        // Listing the selection costs a walk over it; with thousands of items
        // being deselected one by one that adds up, so skip it when nobody listens.
        static const QMetaMethod detailed = QMetaMethod::fromSignal(&CanvasView::selectionChangedDetailed);
        if (isSignalConnected(detailed))
            emit selectionChangedDetailed(selected_design_items());
    });
    connect(scene_obj, &LabelScene::editRequested, this, &CanvasView::open_properties_for_item);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { _emit_view_state(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _emit_view_state(); });

    update_label_rect();
}

CanvasView::~CanvasView()
{
    // Items are destroyed with the scene; nothing may call back into a half-destroyed view.
    disconnect(scene_obj, nullptr, this, nullptr);
}

CanvasHost *CanvasView::_host() const
{
    return dynamic_cast<CanvasHost *>(window());
}

void CanvasView::_emit_view_state()
{
    emit viewStateChanged(_scale_factor, horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CanvasView::set_config(const LabelConfig &new_config)
{
    config = new_config;
    update_label_rect();
}

void CanvasView::update_label_rect()
{
    const double w = config.width_mm * MM_TO_PX;
    const double h = config.height_mm * MM_TO_PX;
    double content_w = w;
    double content_h = h;
    if (config.duplex_mode) {
        const double face_h = std::max(1.0, h / 2);
        label_item->setRect(0, 0, w, face_h);
        back_label_item->setRect(w + FACE_GAP, 0, w, face_h);
        back_label_item->show();
        front_caption_item->setPos(0, -24);
        back_caption_item->setPos(w + FACE_GAP, -24);
        front_caption_item->show();
        back_caption_item->show();
        content_w = 2 * w + FACE_GAP;
        content_h = face_h;
    } else {
        label_item->setRect(0, 0, w, h);
        back_label_item->hide();
        front_caption_item->hide();
        back_caption_item->hide();
    }
    const double top = config.duplex_mode ? -30 : 0;
    scene_obj->setSceneRect(-10, top, content_w + 70, content_h + 70);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    if (CanvasHost *host = _host())
        host->update_rulers(content_w, content_h);
    _emit_view_state();
    viewport()->update();
}

void CanvasView::wheelEvent(QWheelEvent *event)
{
    const double step = event->angleDelta().y() > 0 ? ZOOM_STEP : 1.0 / ZOOM_STEP;
    const double new_zoom = std::clamp(_scale_factor * step, MIN_ZOOM, MAX_ZOOM);
    const double ratio = new_zoom / _scale_factor;
    _scale_factor = new_zoom;
    if (ratio != 1.0)
        scale(ratio, ratio);
    if (CanvasHost *host = _host())
        host->set_zoom_text(QString::number(static_cast<int>(std::trunc(_scale_factor * 100))) + QLatin1Char('%'));
    _emit_view_state();
    viewport()->update();
    event->accept();
}

void CanvasView::set_center_snap_indicator(bool visible, std::optional<double> center_x)
{
    bool changed = visible != _center_snap_visible;
    if (center_x && center_x != _center_snap_x) {
        _center_snap_x = center_x;
        changed = true;
    } else if (!visible && _center_snap_x) {
        _center_snap_x.reset();
        changed = true;
    }
    _center_snap_visible = visible;
    if (changed)
        viewport()->update();
}

QList<QGraphicsRectItem *> CanvasView::visible_faces() const
{
    QList<QGraphicsRectItem *> faces{label_item};
    if (config.duplex_mode && back_label_item->isVisible())
        faces << back_label_item;
    return faces;
}

void CanvasView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawForeground(painter, rect);
    if (_printing_render)
        return;
    _draw_seam_margin_guides(painter);
    _draw_center_guides(painter);
}

void CanvasView::_draw_center_guides(QPainter *painter)
{
    painter->save();
    QFont font = painter->font();
    font.setPointSizeF(8);
    const QFontMetricsF metrics(font);
    const QString caption = QStringLiteral("linha central");
    for (QGraphicsRectItem *face : visible_faces()) {
        const QRectF r = face->rect();
        const double cx = r.center().x();
        painter->setPen(cosmetic_dash(QColor(0, 120, 215, 155), 1));
        painter->drawLine(QPointF(cx, r.top()), QPointF(cx, r.bottom()));

        painter->save();
        painter->setFont(font);
        painter->setPen(QColor(214, 227, 230, 190));
        painter->translate(r.center());
        painter->rotate(-90);
        painter->drawText(QPointF(-metrics.horizontalAdvance(caption) / 2, metrics.height() / 3), caption);
        painter->restore();
    }
    if (_center_snap_visible && _center_snap_x) {
        const double x = *_center_snap_x;
        for (QGraphicsRectItem *face : visible_faces()) {
            const QRectF r = face->rect();
            if (x >= r.left() - 1 && x <= r.right() + 1) {
                painter->setPen(cosmetic_dash(QColor(0, 90, 180, 220), 2));
                painter->drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
                break;
            }
        }
    }
    painter->restore();
}

void CanvasView::_draw_seam_margin_guides(QPainter *painter)
{
    const double margin = std::max(0.0, config.seam_margin_mm);
    if (!(margin > 0))
        return;
    const QRectF front = label_item->rect();
    if (front.width() <= 0 || front.height() <= 0)
        return;
    painter->save();
    painter->setFont(font());
    for (QGraphicsRectItem *face : visible_faces()) {
        const QRectF r = face->rect();
        const double depth = std::min(margin * MM_TO_PX, std::max(1.0, r.height()));
        const bool is_front = face == label_item;
        const QRectF band = is_front ? QRectF(r.left(), r.top(), r.width(), depth)
                                     : QRectF(r.left(), r.bottom() - depth, r.width(), depth);
        const double edge = is_front ? r.top() + depth : r.bottom() - depth;
        painter->fillRect(band, QColor(180, 180, 180, 35));
        painter->setPen(cosmetic_dash(QColor(130, 130, 130, 210), 1));
        painter->drawLine(QPointF(r.left(), edge), QPointF(r.right(), edge));
        painter->setPen(QColor(155, 155, 155, 190));
        painter->drawText(band, Qt::AlignCenter, QStringLiteral("Margem de Costura"));
    }
    painter->restore();
}

QList<BaseDesignItem *> CanvasView::selected_design_items() const
{
    QList<BaseDesignItem *> items;
    for (QGraphicsItem *item : scene_obj->selectedItems())
        if (design_item_types::is_design_item(item))
            items << static_cast<BaseDesignItem *>(item);
    return items;
}

QList<BaseDesignItem *> CanvasView::design_items() const
{
    QList<BaseDesignItem *> items;
    for (QGraphicsItem *item : scene_obj->items(Qt::DescendingOrder))
        if (design_item_types::is_design_item(item))
            items << static_cast<BaseDesignItem *>(item);
    return items;
}

CanvasView::PrintRenderState::PrintRenderState(CanvasView *view)
    : _view(view),
      _scene_state(view),
      _was_printing_render(view->_printing_render),
      _front_caption_visible(view->front_caption_item->isVisible()),
      _back_caption_visible(view->back_caption_item->isVisible())
{
    view->_printing_render = true;
    view->front_caption_item->hide();
    view->back_caption_item->hide();
}

CanvasView::PrintRenderState::~PrintRenderState()
{
    // The selection and the outlines come back with _scene_state, right after this.
    _view->front_caption_item->setVisible(_front_caption_visible);
    _view->back_caption_item->setVisible(_back_caption_visible);
    _view->_printing_render = _was_printing_render;
    _view->viewport()->update();
}
