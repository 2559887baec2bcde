// Behaviour every design item shares: centre snapping and its indicator, the
// corner handles and their grab zones, the mouse protocol, and the lookups
// that are skipped when an item has no canvas.
#include "support/probe_item.h"

#include "editor/canvas_view.h"
#include "editor/item_kinds.h"
#include "editor/label_scene.h"
#include "model/document.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

// A probe whose content centre lies 10 units right of its origin.
const QRectF PROBE_RECT(0, 0, 20, 10);

} // namespace

class TestBaseItem : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CanvasView> canvas;

    ProbeItem *add_probe(const QRectF &rect, const QPointF &pos)
    {
        auto *probe = new ProbeItem(rect);
        canvas->scene_obj->addItem(probe);
        probe->setPos(pos);
        return probe;
    }

    QPoint viewport_point(const QPointF &scene_point) const { return canvas->mapFromScene(scene_point); }

    double front_center() const { return canvas->label_item()->rect().center().x(); }
    double back_center() const { return canvas->back_label_item()->rect().center().x(); }

private slots:
    void init()
    {
        canvas = std::make_unique<CanvasView>();
        canvas->resize(1000, 700);
        canvas->show();
        QVERIFY(QTest::qWaitForWindowExposed(canvas.get()));
    }

    void cleanup() { canvas.reset(); }

    void snaps_within_four_units_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("snaps");
        QTest::newRow("right, 4.0") << 4.0 << true;
        QTest::newRow("left, 4.0") << -4.0 << true;
        QTest::newRow("right, 4.01") << 4.01 << false;
        QTest::newRow("left, 4.01") << -4.01 << false;
        QTest::newRow("on the centre") << 0.0 << true;
        QTest::newRow("far away") << 60.0 << false;
    }

    void snaps_within_four_units()
    {
        QFETCH(double, offset);
        QFETCH(bool, snaps);
        const double center = front_center();
        QCOMPARE(center, 189.0);
        auto *probe = add_probe(PROBE_RECT, QPointF(0, 0));
        const double proposed_x = center + offset - PROBE_RECT.center().x();

        probe->setPos(proposed_x, 37.25);

        QCOMPARE(probe->pos().y(), 37.25);
        QCOMPARE(probe->pos().x(), snaps ? center - PROBE_RECT.center().x() : proposed_x);
        QCOMPARE(probe->_snap_center_active, snaps);
        QCOMPARE(canvas->scene_obj->center_snap_visible(), snaps);
        if (snaps)
            QCOMPARE(canvas->scene_obj->center_snap_x().value_or(-1), center);
    }

    // The face is chosen from where the item is before the move; the probe
    // first goes (without snapping) 30 units beside the face it should meet.
    void snaps_to_the_nearer_face_data()
    {
        QTest::addColumn<bool>("duplex");
        QTest::addColumn<bool>("back_visible");
        QTest::addColumn<bool>("near_back");
        QTest::addColumn<QString>("expected");
        QTest::newRow("duplex, near the back face") << true << true << true << "back";
        QTest::newRow("duplex, near the front face") << true << true << false << "front";
        QTest::newRow("duplex, back face hidden, near it") << true << false << true << "none";
        QTest::newRow("duplex, back face hidden, near the front") << true << false << false << "front";
        QTest::newRow("single face, where a back face would be") << false << false << true << "none";
    }

    void snaps_to_the_nearer_face()
    {
        QFETCH(bool, duplex);
        QFETCH(bool, back_visible);
        QFETCH(bool, near_back);
        QFETCH(QString, expected);
        LabelConfig config;
        config.duplex_mode = duplex;
        canvas->set_config(config);
        // Where the back face lies in duplex mode, whatever the mode now.
        const double back = 2 * 100 * 3.78 + 12 * 3.78 - 189.0;
        if (duplex) {
            QCOMPARE(back_center(), back);
            canvas->back_label_item()->setVisible(back_visible);
        }
        const double target = near_back ? back : front_center();
        const double cx = PROBE_RECT.center().x();
        auto *probe = add_probe(PROBE_RECT, QPointF(target + 30 - cx, 12));
        QCOMPARE(probe->_snap_center_active, false);

        probe->setPos(target + 2 - cx, 12);

        QCOMPARE(probe->pos().y(), 12.0);
        if (expected == QLatin1String("none")) {
            QCOMPARE(probe->pos().x(), target + 2 - cx);
            QCOMPARE(canvas->scene_obj->center_snap_visible(), false);
        } else {
            const double face = expected == QLatin1String("back") ? back_center() : front_center();
            QCOMPARE(probe->pos().x(), face - cx);
            QCOMPARE(canvas->scene_obj->center_snap_visible(), true);
            QCOMPARE(canvas->scene_obj->center_snap_x().value_or(-1), face);
        }
    }

    void handle_at_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<QString>("handle");
        // A 6 x 6 item: each zone reaches 7 units outwards but only a third of
        // the item (2 units) inwards, so the middle third moves the item.
        const QSizeF tiny(6, 6);
        QTest::newRow("tiny, middle") << tiny << QPointF(3, 3) << "";
        QTest::newRow("tiny, middle of the top edge") << tiny << QPointF(3, 0) << "";
        QTest::newRow("tiny, inner edge of tl") << tiny << QPointF(2, 2) << "tl";
        QTest::newRow("tiny, just inside the middle") << tiny << QPointF(2.01, 2) << "";
        QTest::newRow("tiny, outer corner of tl") << tiny << QPointF(-7, -7) << "tl";
        QTest::newRow("tiny, tr") << tiny << QPointF(4, 1) << "tr";
        QTest::newRow("tiny, bl") << tiny << QPointF(1, 5) << "bl";
        QTest::newRow("tiny, br") << tiny << QPointF(4, 4) << "br";
        QTest::newRow("tiny, outer corner of br") << tiny << QPointF(13, 13) << "br";
        QTest::newRow("tiny, beyond every zone") << tiny << QPointF(13.5, 2) << "";
        // 20 units wide: the zones reach 6.67 units in along the width, 7 along the height.
        const QSizeF frame(20, 60);
        QTest::newRow("20 wide, 6.67 in from tl") << frame << QPointF(6.66, 1) << "tl";
        QTest::newRow("20 wide, 7 in from tl") << frame << QPointF(7, 1) << "";
        QTest::newRow("20 wide, 7 down from tl") << frame << QPointF(1, 7) << "tl";
        const QSizeF wide(100, 50);
        QTest::newRow("outer corner of tl") << wide << QPointF(-7, -7) << "tl";
        QTest::newRow("inner corner of tl") << wide << QPointF(7, 7) << "tl";
        QTest::newRow("just right of tl") << wide << QPointF(7.01, 0) << "";
        QTest::newRow("just above tl") << wide << QPointF(0, -7.01) << "";
        QTest::newRow("outer corner of tr") << wide << QPointF(107, -7) << "tr";
        QTest::newRow("inner corner of bl") << wide << QPointF(7, 43) << "bl";
        QTest::newRow("inner corner of br") << wide << QPointF(93, 43) << "br";
        QTest::newRow("outer corner of br") << wide << QPointF(107, 57) << "br";
        QTest::newRow("just left of br") << wide << QPointF(92.99, 50) << "";
        QTest::newRow("middle") << wide << QPointF(50, 25) << "";
    }

    void handle_at()
    {
        QFETCH(QSizeF, size);
        QFETCH(QPointF, pos);
        QFETCH(QString, handle);
        ProbeItem probe(QRectF(QPointF(0, 0), size));
        const std::optional<Handle> found = probe.handle_at(pos);
        QCOMPARE(found ? handle_name(*found) : QString(), handle);
    }

    // Real presses on the viewport of an unselected probe at (100, 80), 60 x 40.
    void press_near_a_corner_resizes_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QPointF>("drag_by");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("br, 4 units inside") << QPointF(56, 36) << QPointF(20, 10) << QPointF(100, 80) << QSizeF(76, 46);
        QTest::newRow("tl, re-anchored") << QPointF(4, 4) << QPointF(-10, -10) << QPointF(94, 74) << QSizeF(66, 46);
        QTest::newRow("tr, re-anchored") << QPointF(57, 5) << QPointF(10, 5) << QPointF(100, 90) << QSizeF(67, 30);
        QTest::newRow("away from the corners: a move") << QPointF(30, 20) << QPointF(15, 5) << QPointF(115, 85) << QSizeF(60, 40);
    }

    void press_near_a_corner_resizes()
    {
        QFETCH(QPointF, press);
        QFETCH(QPointF, drag_by);
        QFETCH(QPointF, pos);
        QFETCH(QSizeF, size);
        auto *probe = add_probe(QRectF(0, 0, 60, 40), QPointF(100, 80));
        QVERIFY(!probe->isSelected());
        const QPointF start = probe->mapToScene(press);
        // The probe's rule puts the dragged corner under the pointer.
        QWidget *viewport = canvas->viewport();

        QTest::mousePress(viewport, Qt::LeftButton, {}, viewport_point(start));
        QTest::mouseMove(viewport, viewport_point(start + drag_by));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewport_point(start + drag_by));

        QCOMPARE(probe->pos(), pos);
        QCOMPARE(probe->rect.topLeft(), QPointF(0, 0));
        QCOMPARE(probe->rect.size(), size);
        QVERIFY(!probe->_resize_handle);
        const Record record = probe->to_dict();
        QCOMPARE(record["x"].get<double>(), pos.x());
        QCOMPARE(record["y"].get<double>(), pos.y());
    }

    // A press on an item too small for its grab zones to leave a middle: a text
    // (which has no resize rule) moves from anywhere; a 20-unit frame moves from
    // the middle third of its edges and resizes from its corners.
    void small_items_move_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QPointF>("press"); // as a share of the content rectangle
        QTest::addColumn<bool>("moves");
        const QString letter = R"({"type": "text", "text": "P", "font_size": 8})";
        const QString frame = R"({"type": "frame", "w": 20, "h": 20})";
        QTest::newRow("one letter, middle") << letter << QPointF(0.5, 0.5) << true;
        QTest::newRow("one letter, corner") << letter << QPointF(1, 1) << true;
        QTest::newRow("empty text, middle") << QString(R"({"type": "text", "text": ""})") << QPointF(0.5, 0.5) << true;
        QTest::newRow("20-unit frame, middle of the top edge") << frame << QPointF(0.5, 0) << true;
        QTest::newRow("20-unit frame, 7 units along the left edge") << frame << QPointF(0, 0.35) << true;
        QTest::newRow("20-unit frame, near the top-left corner") << frame << QPointF(0.1, 0.05) << false;
    }

    void small_items_move()
    {
        QFETCH(QString, record);
        QFETCH(QPointF, press);
        QFETCH(bool, moves);
        std::unique_ptr<BaseDesignItem> created = item_kinds::create_from_record(Record::parse(record.toStdString()));
        QVERIFY(created);
        created->setPos(100, 80);
        BaseDesignItem *item = canvas->scene_obj->add_design_item(std::move(created));
        const QRectF box = item->content_rect();
        const QRectF before = item->sceneBoundingRect();
        const QPointF start =
            item->mapToScene(QPointF(box.left() + box.width() * press.x(), box.top() + box.height() * press.y()));
        // Up and to the left: the top-left corner of a frame drawn that way grows it.
        const QPointF drag_by(-15, -10);
        QWidget *viewport = canvas->viewport();

        QTest::mousePress(viewport, Qt::LeftButton, {}, viewport_point(start));
        QCOMPARE(bool(item->_resize_handle), !moves);
        QTest::mouseMove(viewport, viewport_point(start + drag_by / 2));
        QTest::mouseMove(viewport, viewport_point(start + drag_by));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewport_point(start + drag_by));

        if (moves) {
            QCOMPARE(item->sceneBoundingRect(), before.translated(drag_by));
            QCOMPARE(item->content_rect().size(), box.size());
        } else {
            // The dragged corner follows the pointer.
            QCOMPARE(item->content_rect().size(),
                     box.size() + QSizeF(15 - press.x() * box.width(), 10 - press.y() * box.height()));
        }
    }

    void release_clears_custom_sequence_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("snapshots");
        // A left press asks the scene for an undo snapshot; a click that
        // changes no record then leaves no step behind.
        QTest::newRow("left click") << int(Qt::LeftButton) << 1;
        QTest::newRow("right click") << int(Qt::RightButton) << 0;
    }

    void release_clears_custom_sequence()
    {
        QFETCH(int, button);
        QFETCH(int, snapshots);
        auto *probe = add_probe(QRectF(0, 0, 60, 40), QPointF(40, 60));
        probe->set_custom_sequence(3);
        const QPoint at = viewport_point(probe->mapToScene(QPointF(30, 20)));
        QSignalSpy asked(canvas->scene_obj, &LabelScene::editStarting);

        QTest::mousePress(canvas->viewport(), Qt::MouseButton(button), {}, at);
        QCOMPARE(probe->custom_sequence, 3);
        QTest::mouseRelease(canvas->viewport(), Qt::MouseButton(button), {}, at);

        QCOMPARE(probe->custom_sequence, 0);
        QCOMPARE(probe->pos(), QPointF(40, 60));
        QCOMPARE(int(asked.count()), snapshots);
    }

    void a_drag_snaps_and_release_clears_the_outline()
    {
        auto *probe = add_probe(QRectF(0, 0, 60, 40), QPointF(40, 60));
        const QPointF grip = probe->mapToScene(QPointF(30, 20));
        // Brings the content centre (x 70 now) to 3 units right of the label centre.
        const QPointF drop = grip + QPointF(front_center() + 3 - 70, 15);
        QWidget *viewport = canvas->viewport();

        QTest::mousePress(viewport, Qt::LeftButton, {}, viewport_point(grip));
        QTest::mouseMove(viewport, viewport_point(drop));
        QCOMPARE(probe->pos(), QPointF(front_center() - 30, 75));
        QVERIFY(probe->_snap_center_active);
        QVERIFY(canvas->scene_obj->center_snap_visible());

        QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewport_point(drop));
        QVERIFY(!probe->_snap_center_active);
        QCOMPARE(probe->pos(), QPointF(front_center() - 30, 75));
    }

    void deselecting_hides_the_snap_indicator()
    {
        auto *probe = add_probe(PROBE_RECT, QPointF(0, 0));
        probe->setSelected(true);
        probe->setPos(front_center() - 8, 20);
        QVERIFY(probe->_snap_center_active);
        QVERIFY(canvas->scene_obj->center_snap_visible());

        probe->setSelected(false);

        QVERIFY(!probe->_snap_center_active);
        QVERIFY(!canvas->scene_obj->center_snap_visible());
    }

    // A new, opened or undone design removes a snapped item while it is still
    // selected; its indicator must not stay behind on the new sheet.
    void replacing_the_design_hides_the_snap_indicator()
    {
        auto *probe = add_probe(PROBE_RECT, QPointF(0, 0));
        probe->setSelected(true);
        probe->setPos(front_center() - 8, 20);
        QVERIFY(canvas->scene_obj->center_snap_visible());

        canvas->load_document(Document());

        QVERIFY(canvas->design_items().isEmpty());
        QVERIFY(!canvas->scene_obj->center_snap_visible());
        QVERIFY(!canvas->scene_obj->center_snap_x());
    }

    void without_a_canvas_nothing_is_looked_up_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("outside any scene") << "none";
        QTest::newRow("scene without views") << "scene";
        QTest::newRow("scene shown in a plain view") << "plain view";
    }

    void without_a_canvas_nothing_is_looked_up()
    {
        QFETCH(QString, where);
        QGraphicsScene scene(0, 0, 400, 300);
        QGraphicsView plain;
        auto probe = std::make_unique<ProbeItem>(PROBE_RECT);
        if (where != QLatin1String("none"))
            scene.addItem(probe.get());
        if (where == QLatin1String("plain view")) {
            plain.setScene(&scene);
            plain.resize(500, 400);
            plain.show();
            QVERIFY(QTest::qWaitForWindowExposed(&plain));
        }

        // Within the snap distance of where a 100 mm label's centre would be.
        probe->setPos(181, 9);
        QCOMPARE(probe->pos(), QPointF(181, 9));
        QVERIFY(!probe->_label_center_x());
        probe->setSelected(true);
        probe->setSelected(false);
        probe->set_custom_sequence(2);

        if (where == QLatin1String("scene")) {
            const QPointF at = probe->mapToScene(QPointF(10, 5));
            for (QEvent::Type type : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseRelease}) {
                QGraphicsSceneMouseEvent event(type);
                event.setScenePos(at);
                event.setButton(Qt::LeftButton);
                event.setButtons(type == QEvent::GraphicsSceneMousePress ? Qt::LeftButton : Qt::NoButton);
                event.setButtonDownScenePos(Qt::LeftButton, at);
                QCoreApplication::sendEvent(&scene, &event);
            }
            QCOMPARE(probe->custom_sequence, 0);
        } else if (where == QLatin1String("plain view")) {
            QTest::mouseClick(plain.viewport(), Qt::LeftButton, {}, plain.mapFromScene(probe->mapToScene(QPointF(10, 5))));
            QCOMPARE(probe->custom_sequence, 0);
        }
        if (where != QLatin1String("none"))
            scene.removeItem(probe.get());
    }
};

QTEST_MAIN(TestBaseItem)
#include "test_base_item.moc"
