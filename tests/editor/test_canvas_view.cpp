#include "editor/canvas_view.h"
#include "editor/label_scene.h"

#include "support/modal_driver.h"
#include "support/probe_item.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QMainWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUndoStack>
#include <QWheelEvent>
#include <QtTest>

#include <memory>
#include <stdexcept>

Q_DECLARE_METATYPE(LabelConfig)

namespace {

// A window that holds the canvas and records what the canvas asks of it.
// Stands in for the main window: records what the canvas reports.
class RecordingHost : public QMainWindow {
public:
    RecordingHost()
    {
        canvas = new CanvasView;
        setCentralWidget(canvas);
        resize(700, 500);
        connect(canvas, &CanvasView::rulersChanged, this,
                [this](double width, double height) { rulers << QSizeF(width, height); });
        connect(canvas, &CanvasView::zoomTextChanged, this, [this](const QString &text) { zoom_texts << text; });
        connect(canvas, &CanvasView::documentChanged, this, [this] { ++changes; });
    }

    CanvasView *canvas = nullptr;
    QList<QSizeF> rulers;
    QStringList zoom_texts;
    int changes = 0;
};

LabelConfig config_of(double width_mm, double height_mm, bool duplex, double seam_mm = 0.0)
{
    LabelConfig config;
    config.width_mm = width_mm;
    config.height_mm = height_mm;
    config.duplex_mode = duplex;
    config.seam_margin_mm = seam_mm;
    return config;
}

void wheel(CanvasView *view, int delta, const QPoint &at)
{
    QWheelEvent event(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
}

QImage grab_viewport(CanvasView *view) { return view->viewport()->grab().toImage(); }

// Viewport pixel of a scene point.
QPoint at_scene(CanvasView *view, double x, double y) { return view->mapFromScene(QPointF(x, y)); }

int grey(QRgb pixel) { return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3; }
bool near_value(QRgb pixel, int value, int tolerance = 3)
{
    return std::abs(qRed(pixel) - value) <= tolerance && std::abs(qGreen(pixel) - value) <= tolerance
           && std::abs(qBlue(pixel) - value) <= tolerance;
}
bool bluish(QRgb pixel) { return qBlue(pixel) - qRed(pixel) > 40; }

// Pixels of a dashed line along a viewport row, between two scene x positions:
// those clearly darker than the brightest pixel of the row (the gaps between
// dashes). A solid outline or a plain fill gives none.
int dash_pixels(const QImage &image, CanvasView *view, double scene_y, double x0, double x1)
{
    const QPoint a = at_scene(view, x0, scene_y);
    const QPoint b = at_scene(view, x1, scene_y);
    if (a.y() < 0 || a.y() >= image.height())
        return 0;
    int brightest = 0;
    for (int x = a.x(); x <= b.x(); ++x)
        brightest = std::max(brightest, grey(image.pixel(x, a.y())));
    int count = 0;
    for (int x = a.x(); x <= b.x(); ++x)
        if (grey(image.pixel(x, a.y())) < brightest - 15)
            ++count;
    return count;
}

// Whether any pixel near the vertical centre guide of a face is tinted blue.
bool centre_guide_drawn(const QImage &image, CanvasView *view, const QRectF &face)
{
    const double cx = face.center().x();
    // Sample a stretch of the guide between the caption and the face's edges.
    for (double y = face.top() + 4; y < face.top() + 20 && y < face.bottom(); y += 1)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = at_scene(view, cx, y) + QPoint(dx, 0);
            if (bluish(image.pixel(p)))
                return true;
        }
    return false;
}

} // namespace

class TestCanvasView : public QObject {
    Q_OBJECT

private slots:
    void construction();
    void sheet_geometry_data();
    void sheet_geometry();
    void rebuild_resets_scroll_keeps_zoom();
    void zoom_steps_data();
    void zoom_steps();
    void zoom_is_anchored_under_the_mouse();
    void seam_band_data();
    void seam_band();
    void no_seam_band_at_zero_or_below_data();
    void no_seam_band_at_zero_or_below();
    void center_snap_indicator_data();
    void center_snap_indicator();
    void print_render_state_hides_guides_and_band();
    void print_render_state_restores_after_failure();
    void double_click_on_empty_sheet_changes_nothing();
    void double_click_asks_for_outermost_item();
};

void TestCanvasView::construction()
{
    CanvasView view;
    QCOMPARE(view.current_tool, Tool::Select);
    QCOMPARE(view.scale_factor(), 1.0);
    QCOMPARE(view.editor()->undo_stack()->undoLimit(), 50);
    QVERIFY(!view.editor()->undo_stack()->canUndo());
    QVERIFY(!view.scene_obj->is_output());
    QVERIFY(!view.scene_obj->_suppress_center_snap);
    QVERIFY(!view.scene_obj->center_snap_visible());
    QVERIFY(view.config() == LabelConfig());
    QCOMPARE(view.scene(), static_cast<QGraphicsScene *>(view.scene_obj));
    QCOMPARE(view.backgroundBrush().color(), QColor(40, 107, 167));
    QCOMPARE(view.dragMode(), QGraphicsView::RubberBandDrag);
    QCOMPARE(view.rubberBandSelectionMode(), Qt::ContainsItemShape);
    QCOMPARE(view.transformationAnchor(), QGraphicsView::AnchorUnderMouse);
    QCOMPARE(view.viewportUpdateMode(), QGraphicsView::FullViewportUpdate);
    QCOMPARE(view.alignment(), Qt::AlignLeft | Qt::AlignTop);

    for (QGraphicsRectItem *face : {view.label_item(), view.back_label_item()}) {
        QCOMPARE(face->pen().color(), QColor(180, 180, 180));
        QCOMPARE(face->pen().width(), 1);
        QCOMPARE(face->brush().color(), QColor(Qt::white));
        QCOMPARE(face->zValue(), -100.0);
    }
    QCOMPARE(view.front_caption_item()->text(), QStringLiteral("Frente"));
    QCOMPARE(view.back_caption_item()->text(), QStringLiteral("Verso"));
    for (QGraphicsSimpleTextItem *caption : {view.front_caption_item(), view.back_caption_item()}) {
        QCOMPARE(caption->brush().color(), QColor(Qt::white));
        QCOMPARE(caption->zValue(), -90.0);
    }
    // The sheet is not a design item.
    view.label_item()->setFlag(QGraphicsItem::ItemIsSelectable);
    view.label_item()->setSelected(true);
    QVERIFY(view.selected_design_items().isEmpty());
}

void TestCanvasView::sheet_geometry_data()
{
    QTest::addColumn<LabelConfig>("config");
    QTest::addColumn<QRectF>("front");
    QTest::addColumn<QRectF>("back"); // null when the back face is hidden
    QTest::addColumn<QRectF>("scene_rect");
    QTest::addColumn<QSizeF>("rulers");

    QTest::newRow("default") << LabelConfig() << QRectF(0, 0, 378, 226.8) << QRectF() << QRectF(-10, 0, 448, 296.8)
                             << QSizeF(378, 226.8);
    QTest::newRow("duplex default") << config_of(100, 60, true) << QRectF(0, 0, 378, 113.4) << QRectF(423.36, 0, 378, 113.4)
                                    << QRectF(-10, -30, 871.36, 183.4) << QSizeF(801.36, 113.4);
    QTest::newRow("duplex, zero height: faces 1 high")
        << config_of(100, 0, true) << QRectF(0, 0, 378, 1) << QRectF(423.36, 0, 378, 1) << QRectF(-10, -30, 871.36, 71)
        << QSizeF(801.36, 1);
    QTest::newRow("duplex 50 x 30") << config_of(50, 30, true) << QRectF(0, 0, 189, 56.7) << QRectF(234.36, 0, 189, 56.7)
                                    << QRectF(-10, -30, 493.36, 126.7) << QSizeF(423.36, 56.7);
    QTest::newRow("single 102 x 40") << config_of(102, 40, false) << QRectF(0, 0, 385.56, 151.2) << QRectF()
                                     << QRectF(-10, 0, 455.56, 221.2) << QSizeF(385.56, 151.2);
}

void TestCanvasView::sheet_geometry()
{
    QFETCH(LabelConfig, config);
    QFETCH(QRectF, front);
    QFETCH(QRectF, back);
    QFETCH(QRectF, scene_rect);
    QFETCH(QSizeF, rulers);

    RecordingHost host;
    CanvasView *view = host.canvas;
    QSignalSpy view_state(view, &CanvasView::viewStateChanged);
    view->set_config(config);

    QCOMPARE(view->label_item()->rect(), front);
    QCOMPARE(view->label_item()->pos(), QPointF(0, 0));
    const bool duplex = !back.isNull();
    QCOMPARE(view->back_label_item()->isVisible(), duplex);
    QCOMPARE(view->front_caption_item()->isVisible(), duplex);
    QCOMPARE(view->back_caption_item()->isVisible(), duplex);
    if (duplex) {
        QCOMPARE(view->back_label_item()->rect(), back);
        QCOMPARE(view->front_caption_item()->pos(), QPointF(0, -24));
        QCOMPARE(view->back_caption_item()->pos(), QPointF(back.left(), -24));
        QCOMPARE(view->visible_faces().size(), 2);
    } else {
        QCOMPARE(view->visible_faces().size(), 1);
    }
    QCOMPARE(view->scene_obj->sceneRect(), scene_rect);
    QCOMPARE(view->sceneRect(), scene_rect);

    // The host hears the content size, not the scene rectangle's.
    QCOMPARE(host.rulers.size(), 1);
    QCOMPARE(host.rulers.last(), rulers);
    QCOMPARE(view_state.count(), 1);
    QCOMPARE(view_state.last().at(0).toDouble(), 1.0);
    QCOMPARE(view->config().width_mm, config.width_mm);
}

void TestCanvasView::rebuild_resets_scroll_keeps_zoom()
{
    RecordingHost host;
    CanvasView *view = host.canvas;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    view->set_config(config_of(300, 200, false));
    for (int i = 0; i < 3; ++i)
        wheel(view, 120, QPoint(10, 10));
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QVERIFY(view->horizontalScrollBar()->value() > 0);
    QVERIFY(view->verticalScrollBar()->value() > 0);
    const double zoom = view->scale_factor();

    QSignalSpy view_state(view, &CanvasView::viewStateChanged);
    view->set_config(config_of(300, 200, true));
    QCOMPARE(view->horizontalScrollBar()->value(), 0);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    QCOMPARE(view->scale_factor(), zoom);
    QCOMPARE(view->transform().m11(), zoom);
    QVERIFY(!view_state.isEmpty());
    const QList<QVariant> last = view_state.last();
    QCOMPARE(last.at(0).toDouble(), zoom);
    QCOMPARE(last.at(1).toInt(), 0);
    QCOMPARE(last.at(2).toInt(), 0);
}

void TestCanvasView::zoom_steps_data()
{
    QTest::addColumn<QList<int>>("deltas"); // wheel angle deltas, in order
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("zoom");

    const QList<int> twelve_in(12, 120);
    const QList<int> twelve_out(12, -120);
    QTest::newRow("one in") << QList<int>{120} << "114%" << 1.15;
    QTest::newRow("one out") << QList<int>{-120} << "86%" << 1 / 1.15;
    QTest::newRow("delta 0 is a step out") << QList<int>{0} << "86%" << 1 / 1.15;
    QTest::newRow("small positive delta is a step in") << QList<int>{15} << "114%" << 1.15;
    QTest::newRow("in then out") << QList<int>{120, -120} << "100%" << 1.0;
    QTest::newRow("twelve in") << twelve_in << "500%" << 5.0;
    QTest::newRow("thirteen in") << (twelve_in + QList<int>{120}) << "500%" << 5.0;
    QTest::newRow("from 5.0 one out") << (twelve_in + QList<int>{-120}) << "434%" << 5.0 / 1.15;
    QTest::newRow("eleven out") << QList<int>(11, -120) << "21%" << std::pow(1.15, -11);
    QTest::newRow("twelve out") << twelve_out << "20%" << 0.2;
    QTest::newRow("thirteen out") << (twelve_out + QList<int>{-120}) << "20%" << 0.2;
    QTest::newRow("from 0.2 one in") << (twelve_out + QList<int>{120}) << "23%" << 0.2 * 1.15;
}

void TestCanvasView::zoom_steps()
{
    QFETCH(QList<int>, deltas);
    QFETCH(QString, text);
    QFETCH(double, zoom);

    RecordingHost host;
    CanvasView *view = host.canvas;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QSignalSpy view_state(view, &CanvasView::viewStateChanged);
    const int vertical = view->verticalScrollBar()->value();

    QTransform before_last;
    for (int delta : deltas) {
        before_last = view->transform();
        wheel(view, delta, QPoint(5, 5));
    }
    QCOMPARE(host.zoom_texts.size(), deltas.size());
    QCOMPARE(host.zoom_texts.last(), text);
    QVERIFY(qFuzzyCompare(view->scale_factor(), zoom));
    // The view's scale always equals the zoom factor.
    QVERIFY(qFuzzyCompare(view->transform().m11(), zoom));
    QVERIFY(qFuzzyCompare(view->transform().m22(), zoom));
    QCOMPARE(view_state.last().at(0).toDouble(), view->scale_factor());
    // The wheel never scrolls the canvas.
    if (zoom <= 1.0)
        QCOMPARE(view->verticalScrollBar()->value(), vertical);
    // At a limit a further step in the same direction changes nothing.
    if (QTest::currentDataTag() == QLatin1String("thirteen in") || QTest::currentDataTag() == QLatin1String("thirteen out"))
        QCOMPARE(view->transform(), before_last);
}

void TestCanvasView::zoom_is_anchored_under_the_mouse()
{
    RecordingHost host;
    CanvasView *view = host.canvas;
    view->set_config(config_of(200, 150, false));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    for (int i = 0; i < 3; ++i)
        wheel(view, 120, QPoint(5, 5));
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);

    const QPoint pointer(view->viewport()->width() / 2 + 37, view->viewport()->height() / 2 - 21);
    QTest::mouseMove(view->viewport(), pointer);
    // The scroll bars hold whole pixels, so the point may move by a pixel or two.
    for (int delta : {120, 120, -120, -120, -120}) {
        const QPointF under = view->mapToScene(pointer);
        wheel(view, delta, pointer);
        const QPoint now = view->mapFromScene(under);
        QVERIFY2(
            std::abs(now.x() - pointer.x()) <= 2 && std::abs(now.y() - pointer.y()) <= 2,
            qPrintable(QStringLiteral("(%1, %2) moved to (%3, %4)").arg(pointer.x()).arg(pointer.y()).arg(now.x()).arg(now.y())));
    }
}

void TestCanvasView::seam_band_data()
{
    QTest::addColumn<LabelConfig>("config");
    QTest::addColumn<double>("depth"); // expected band depth in scene units

    QTest::newRow("10 mm on the default label") << config_of(100, 60, false, 10) << 37.8;
    QTest::newRow("deeper than the face") << config_of(100, 60, false, 100) << 226.8;
    QTest::newRow("duplex 10 mm") << config_of(100, 60, true, 10) << 37.8;
    QTest::newRow("duplex, deeper than the face") << config_of(100, 60, true, 45) << 113.4;
}

void TestCanvasView::seam_band()
{
    QFETCH(LabelConfig, config);
    QFETCH(double, depth);

    RecordingHost host;
    CanvasView *view = host.canvas;
    host.resize(1000, 500);
    view->set_config(config);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QImage image = grab_viewport(view);
    // A column away from the centre guide and from the band's caption.
    const double sample_dx = 40;
    const QList<QGraphicsRectItem *> faces = view->visible_faces();
    QCOMPARE(faces.size(), config.duplex_mode ? 2 : 1);
    for (QGraphicsRectItem *face : faces) {
        const QRectF r = face->rect();
        const bool front = face == view->label_item();
        const double x = r.left() + sample_dx;
        const double band_top = front ? r.top() : r.bottom() - depth;
        const double band_bottom = front ? r.top() + depth : r.bottom();
        const double edge = front ? band_bottom : band_top;

        // Band: white under the (180, 180, 180, 35) fill, about 245; outside it: white.
        for (double y = r.top() + 2; y < r.bottom() - 2; y += 1) {
            if (std::abs(y - edge) < 3)
                continue;
            const QRgb pixel = image.pixel(at_scene(view, x, y));
            const bool inside = y > band_top && y < band_bottom;
            QVERIFY2(
                near_value(pixel, inside ? 245 : 255, 2),
                qPrintable(QStringLiteral("%1 face, scene y %2: grey %3").arg(front ? "front" : "back").arg(y).arg(grey(pixel))));
        }

        // The dashed line at the inner edge (the opposite edge when the band fills
        // the face): about 150 where a dash is, across the face width.
        const double line_y = std::clamp(edge, r.top() + 0.5, r.bottom() - 0.5);
        int dashes = 0;
        for (double dy : {-1.0, 0.0, 1.0}) {
            const double y = line_y + dy;
            if (y < r.top() - 1 || y > r.bottom() + 1)
                continue;
            dashes = std::max(dashes, dash_pixels(image, view, y, r.left() + 2, r.left() + 120));
        }
        QVERIFY2(dashes > 60, qPrintable(QStringLiteral("line pixels: %1").arg(dashes)));

        // "Margem de Costura" is written in the band's middle.
        const QPointF centre((r.left() + r.right()) / 2 - 40, (band_top + band_bottom) / 2);
        bool caption = false;
        for (double dx = 0; dx < 30 && !caption; dx += 1)
            for (double dy = -4; dy <= 4 && !caption; dy += 1)
                caption = grey(image.pixel(at_scene(view, centre.x() + dx, centre.y() + dy))) < 225;
        QVERIFY(caption);
    }
}

void TestCanvasView::no_seam_band_at_zero_or_below_data()
{
    QTest::addColumn<double>("seam");
    QTest::newRow("0 mm") << 0.0;
    QTest::newRow("negative") << -5.0;
}

void TestCanvasView::no_seam_band_at_zero_or_below()
{
    QFETCH(double, seam);
    RecordingHost host;
    CanvasView *view = host.canvas;
    view->set_config(config_of(100, 60, true, seam));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QImage image = grab_viewport(view);
    for (QGraphicsRectItem *face : view->visible_faces()) {
        const QRectF r = face->rect();
        for (double y = r.top() + 2; y < r.bottom() - 2; y += 1)
            QVERIFY(near_value(image.pixel(at_scene(view, r.left() + 40, y)), 255, 1));
        QVERIFY(centre_guide_drawn(image, view, r));
    }
}

namespace {

// Pixels of the centre-snap line (0, 90, 180) along a scene column of a face:
// darker and bluer than the centre guide (0, 120, 215, 155) and the sheet.
int snap_line_pixels(const QImage &image, CanvasView *view, double x, const QRectF &face)
{
    int count = 0;
    for (double y = face.top() + 1; y < face.bottom() - 1; y += 1) {
        const QPoint p = at_scene(view, x, y);
        bool hit = false;
        for (int dx = -1; dx <= 1 && !hit; ++dx) {
            const QRgb pixel = image.pixel(p + QPoint(dx, 0));
            hit = qRed(pixel) < 70 && qBlue(pixel) > 150;
        }
        count += hit;
    }
    return count;
}

} // namespace

void TestCanvasView::center_snap_indicator_data()
{
    QTest::addColumn<bool>("duplex");
    QTest::addColumn<bool>("on_back"); // the indicator's x lies on the back face

    QTest::newRow("single face") << false << false;
    QTest::newRow("duplex, front face") << true << false;
    QTest::newRow("duplex, back face") << true << true;
}

void TestCanvasView::center_snap_indicator()
{
    QFETCH(bool, duplex);
    QFETCH(bool, on_back);

    RecordingHost host;
    CanvasView *view = host.canvas;
    host.resize(1000, 500);
    view->set_config(config_of(100, 60, duplex));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QRectF face = on_back ? view->back_label_item()->rect() : view->label_item()->rect();
    // Away from the face's own centre guide.
    const double x = face.left() + 60;

    QCOMPARE(snap_line_pixels(grab_viewport(view), view, x, face), 0);
    view->set_center_snap_indicator(true, x);
    QCOMPARE(view->scene_obj->center_snap_x().value_or(-1), x);
    const QImage shown = grab_viewport(view);
    QVERIFY2(snap_line_pixels(shown, view, x, face) > face.height() / 3,
             qPrintable(QString::number(snap_line_pixels(shown, view, x, face))));
    {
        auto state = view->temporary_print_render_state();
        QCOMPARE(snap_line_pixels(grab_viewport(view), view, x, face), 0);
    }

    // Hiding without an x clears the stored x as well.
    view->set_center_snap_indicator(false, std::nullopt);
    QVERIFY(!view->scene_obj->center_snap_visible());
    QVERIFY(!view->scene_obj->center_snap_x());
    QCOMPARE(snap_line_pixels(grab_viewport(view), view, x, face), 0);
}

void TestCanvasView::print_render_state_hides_guides_and_band()
{
    RecordingHost host;
    CanvasView *view = host.canvas;
    view->set_config(config_of(100, 60, true, 10));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    const QImage editing = grab_viewport(view);
    const QRectF front = view->label_item()->rect();
    const QRectF back = view->back_label_item()->rect();
    QVERIFY(centre_guide_drawn(editing, view, front));
    QVERIFY(centre_guide_drawn(editing, view, back));

    QImage printing;
    {
        auto state = view->temporary_print_render_state();
        QVERIFY(view->scene_obj->is_output());
        printing = grab_viewport(view);
    }
    QVERIFY(!view->scene_obj->is_output());
    QVERIFY(!centre_guide_drawn(printing, view, front));
    QVERIFY(!centre_guide_drawn(printing, view, back));
    // Neither the band nor the outlines: the faces are plain white to their edges.
    for (QGraphicsRectItem *face : {view->label_item(), view->back_label_item()}) {
        const QRectF r = face->rect();
        for (double y = r.top() + 1; y < r.bottom() - 1; y += 1)
            QVERIFY(near_value(printing.pixel(at_scene(view, r.left() + 40, y)), 255, 1));
        QVERIFY(near_value(printing.pixel(at_scene(view, r.left() + 40, r.top() + 0.5)), 255, 1));
    }
    // Afterwards the editing picture is back.
    QCOMPARE(grab_viewport(view), editing);
}

void TestCanvasView::print_render_state_restores_after_failure()
{
    RecordingHost host;
    CanvasView *view = host.canvas;
    view->set_config(config_of(100, 60, true));
    auto *first = new ProbeItem(QRectF(0, 0, 40, 20));
    auto *second = new ProbeItem(QRectF(0, 0, 40, 20));
    auto *unselected = new ProbeItem(QRectF(0, 0, 40, 20));
    for (ProbeItem *item : {first, second, unselected})
        view->scene_obj->addItem(item);
    first->setPos(20, 20);
    second->setPos(100, 40);
    unselected->setPos(200, 60);
    first->setSelected(true);
    second->setSelected(true);
    QCOMPARE(view->selected_design_items().size(), 2);
    const QPen front_pen = view->label_item()->pen();
    const QPen back_pen = view->back_label_item()->pen();
    const Document before = view->to_document();

    QSignalSpy selection(view->scene_obj, &QGraphicsScene::selectionChanged);
    bool caught = false;
    try {
        auto state = view->temporary_print_render_state();
        QVERIFY(view->scene_obj->is_output());
        // The output mode is read when painting: the selection, the pens and
        // the captions stay as they are.
        QCOMPARE(view->selected_design_items().size(), 2);
        QCOMPARE(view->label_item()->pen(), front_pen);
        QVERIFY(view->front_caption_item()->isVisible());
        {
            // A nested state leaves the outer one in force.
            auto inner = view->temporary_print_render_state();
        }
        QVERIFY(view->scene_obj->is_output());
        throw std::runtime_error("falha ao renderizar");
    } catch (const std::runtime_error &) {
        caught = true;
    }
    QVERIFY(caught);
    QVERIFY(!view->scene_obj->is_output());
    QCOMPARE(selection.count(), 0);
    QVERIFY(first->isSelected());
    QVERIFY(second->isSelected());
    QVERIFY(!unselected->isSelected());
    QCOMPARE(view->label_item()->pen(), front_pen);
    QCOMPARE(view->back_label_item()->pen(), back_pen);
    QVERIFY(view->front_caption_item()->isVisible());
    QVERIFY(view->back_caption_item()->isVisible());
    QVERIFY(view->to_document() == before);

    // Outside duplex mode the hidden captions stay hidden.
    view->set_config(config_of(100, 60, false));
    {
        auto state = view->temporary_print_render_state();
    }
    QVERIFY(!view->front_caption_item()->isVisible());
    QVERIFY(!view->back_caption_item()->isVisible());
}

void TestCanvasView::double_click_on_empty_sheet_changes_nothing()
{
    RecordingHost host;
    CanvasView *view = host.canvas;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QSignalSpy requests(view->scene_obj, &LabelScene::editRequested);
    const Document before = view->to_document();
    const int changes = host.changes;

    // Any dialog opened by the request would be a fault: close it and note it.
    bool dialog_opened = false;
    when_modal_appears(
        [&dialog_opened](QWidget *modal) {
            dialog_opened = true;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        },
        300);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at_scene(view, 120, 80));
    QTest::qWait(350);

    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().at(0).value<QGraphicsItem *>(), static_cast<QGraphicsItem *>(view->label_item()));
    QVERIFY(!dialog_opened);
    QVERIFY(view->to_document() == before);
    QVERIFY(!view->editor()->undo_stack()->canUndo());
    QCOMPARE(host.changes, changes);
    QVERIFY(view->scene_obj->selectedItems().isEmpty());

    // Below the sheet there is no item: no request.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at_scene(view, 120, 260));
    QCOMPARE(requests.count(), 1);
}

namespace {

class CountingRect : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    int double_clicks = 0;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override
    {
        ++double_clicks;
        QGraphicsRectItem::mouseDoubleClickEvent(event);
    }
};

} // namespace

void TestCanvasView::double_click_asks_for_outermost_item()
{
    LabelScene scene;
    scene.setSceneRect(0, 0, 300, 200);
    auto *outer = new CountingRect(QRectF(0, 0, 200, 150));
    auto *middle = new CountingRect(QRectF(20, 20, 100, 80), outer);
    auto *inner = new CountingRect(QRectF(40, 40, 30, 30), middle);
    scene.addItem(outer);
    QGraphicsView view(&scene);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QSignalSpy requests(&scene, &LabelScene::editRequested);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.mapFromScene(QPointF(55, 55)));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().at(0).value<QGraphicsItem *>(), static_cast<QGraphicsItem *>(outer));
    QCOMPARE(inner->double_clicks, 0);
    QCOMPARE(middle->double_clicks, 0);
    QCOMPARE(outer->double_clicks, 0);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qRegisterMetaType<QGraphicsItem *>();
    TestCanvasView test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_canvas_view.moc"
