#include "editor/canvas_view.h"

#include "base/units.h"

#include <QFontMetricsF>
#include <QGraphicsRectItem>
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
    _editor = new DocumentEditor(scene_obj, this);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setBackgroundBrush(QColor(40, 107, 167));
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::ContainsItemShape);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(scene_obj, &QGraphicsScene::selectionChanged, this, [this] {
        // Listing the selection costs a walk over it; with thousands of items
        // being deselected one by one that adds up, so skip it when nobody listens.
        static const QMetaMethod detailed = QMetaMethod::fromSignal(&CanvasView::selectionChangedDetailed);
        if (isSignalConnected(detailed))
            emit selectionChangedDetailed(selected_design_items());
    });
    connect(scene_obj, &LabelScene::editRequested, this, &CanvasView::open_properties_for_item);
    connect(scene_obj, &LabelScene::editStarting, this, [this] { _editor->push_snapshot(QStringLiteral("mover")); });
    connect(_editor, &DocumentEditor::restored, this, &CanvasView::_on_restored);
    connect(_editor, &DocumentEditor::changed, this, [this] {
        emit documentChanged();
        emit selectionChangedDetailed(selected_design_items());
    });
    connect(scene_obj, &LabelScene::sheetChanged, this, &CanvasView::_on_sheet_changed);
    connect(scene_obj, &LabelScene::centerSnapChanged, viewport(), qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { _emit_view_state(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _emit_view_state(); });

    update_label_rect();
}

CanvasView::~CanvasView()
{
    // Items are destroyed with the scene; nothing may call back into a half-destroyed view.
    disconnect(scene_obj, nullptr, nullptr, nullptr);
    disconnect(_editor, nullptr, nullptr, nullptr);
}

void CanvasView::_emit_view_state()
{
    emit viewStateChanged(_scale_factor, horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CanvasView::set_config(const LabelConfig &new_config) { scene_obj->set_config(new_config); }

void CanvasView::update_label_rect() { scene_obj->set_config(scene_obj->config()); }

void CanvasView::_on_sheet_changed(double content_width, double content_height)
{
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    emit rulersChanged(content_width, content_height);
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
    emit zoomTextChanged(QString::number(static_cast<int>(std::trunc(_scale_factor * 100))) + QLatin1Char('%'));
    _emit_view_state();
    viewport()->update();
    event->accept();
}

void CanvasView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // Where the scene lands in the viewport may change with its size.
    _emit_view_state();
}

void CanvasView::set_center_snap_indicator(bool visible, std::optional<double> center_x)
{
    scene_obj->set_center_snap_indicator(visible, center_x);
}

void CanvasView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawForeground(painter, rect);
    if (scene_obj->is_output())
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
    if (scene_obj->center_snap_visible() && scene_obj->center_snap_x()) {
        const double x = *scene_obj->center_snap_x();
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
    const double margin = std::max(0.0, config().seam_margin_mm);
    if (!(margin > 0))
        return;
    const QRectF front = label_item()->rect();
    if (front.width() <= 0 || front.height() <= 0)
        return;
    painter->save();
    painter->setFont(font());
    for (QGraphicsRectItem *face : visible_faces()) {
        const QRectF r = face->rect();
        const double depth = std::min(margin * MM_TO_PX, std::max(1.0, r.height()));
        const bool is_front = face == label_item();
        const QRectF band =
            is_front ? QRectF(r.left(), r.top(), r.width(), depth) : QRectF(r.left(), r.bottom() - depth, r.width(), depth);
        const double edge = is_front ? r.top() + depth : r.bottom() - depth;
        painter->fillRect(band, QColor(180, 180, 180, 35));
        painter->setPen(cosmetic_dash(QColor(130, 130, 130, 210), 1));
        painter->drawLine(QPointF(r.left(), edge), QPointF(r.right(), edge));
        painter->setPen(QColor(155, 155, 155, 190));
        painter->drawText(band, Qt::AlignCenter, QStringLiteral("Margem de Costura"));
    }
    painter->restore();
}
