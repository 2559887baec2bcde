#include "base/nvx_error.h"
#include "editor/canvas_view.h"
#include "editor/frame_item.h"
#include "editor/image_item.h"
#include "editor/label_scene.h"
#include "render/picture_files.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

QStringList keys_of(const Record &record)
{
    QStringList keys;
    for (auto it = record.begin(); it != record.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

QRectF scene_rect_of(const QPointF &pos, const QRectF &rect) { return QRectF(pos + rect.topLeft(), rect.size()); }

// The item painted alone on a transparent image, its origin at `offset`.
QImage paint_item(QGraphicsItem *item, const QSize &size, const QPointF &offset)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(offset);
    QStyleOptionGraphicsItem option;
    item->paint(&painter, &option, nullptr);
    painter.end();
    return image;
}

// Records every press that reaches it, whatever the button.
class PressProbe : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    QList<Qt::MouseButton> presses;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        presses << event->button();
        event->accept();
    }
};

void send_mouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A left-button drag from one scene point to another through the view's viewport.
void drag(CanvasView &view, const QPointF &from, const QPointF &to)
{
    QWidget *viewport = view.viewport();
    const QPoint start = view.mapFromScene(from);
    const QPoint end = view.mapFromScene(to);
    send_mouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send_mouse(viewport, QEvent::MouseMove, (start + end) / 2, Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    send_mouse(viewport, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    send_mouse(viewport, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
}

void click(CanvasView &view, const QPointF &scene_point, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint at = view.mapFromScene(scene_point);
    send_mouse(view.viewport(), QEvent::MouseButtonPress, at, button, button);
    send_mouse(view.viewport(), QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

} // namespace

class TestFrameImageItems : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _dir;
    QString _wide_path; // 400 x 100, left half red, right half blue

private slots:
    void initTestCase();

    void frame_resize_data();
    void frame_resize();
    void image_resize_data();
    void image_resize();

    void frame_hit_band_is_the_border_only();
    void frame_other_buttons_reach_what_lies_beneath();
    void frame_selected_by_clicking_its_border();

    void record_key_order();
    void frame_reading_data();
    void frame_reading();
    void reading_fails_on_bad_values_data();
    void reading_fails_on_bad_values();
    void image_reading_defaults();
    void image_with_missing_file_keeps_size_and_path();
    void image_unreadable_choice_keeps_the_picture();
    void image_file_decoded_once_while_unchanged();
    void image_path_that_is_no_regular_file_data();
    void image_path_that_is_no_regular_file();

    void frame_paints_each_edge_with_its_width();
    void image_placeholder_is_light_grey();
    void image_picture_is_stretched_over_the_rect();
    void chosen_picture_gives_the_box_its_proportions_data();
    void chosen_picture_gives_the_box_its_proportions();

    void resized_frame_comes_back_where_it_was_shown_data();
    void resized_frame_comes_back_where_it_was_shown();
    void documents_carry_frames_and_images();
};

void TestFrameImageItems::initTestCase()
{
    QVERIFY(_dir.isValid());
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    QPainter painter(&wide);
    painter.fillRect(0, 0, 200, 100, Qt::red);
    painter.end();
    _wide_path = _dir.filePath(QStringLiteral("wide.png"));
    QVERIFY(wide.save(_wide_path));
}

// Frame at (100, 50), 180 x 80: its bottom-right corner in the scene is (280, 130).
void TestFrameImageItems::frame_resize_data()
{
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<QRectF>("expected"); // scene rectangle afterwards

    QTest::newRow("br follows") << "br" << QPointF(200, 100) << QRectF(100, 50, 200, 100);
    QTest::newRow("br minimum") << "br" << QPointF(-50, 5) << QRectF(100, 50, 20, 20);
    QTest::newRow("bl follows") << "bl" << QPointF(-30, 100) << QRectF(70, 50, 210, 100);
    QTest::newRow("bl minimum") << "bl" << QPointF(175, 5) << QRectF(260, 50, 20, 20);
    QTest::newRow("tr follows") << "tr" << QPointF(200, -20) << QRectF(100, 30, 200, 100);
    QTest::newRow("tr minimum") << "tr" << QPointF(0, 79) << QRectF(100, 110, 20, 20);
    QTest::newRow("tl follows") << "tl" << QPointF(-20, -10) << QRectF(80, 40, 200, 90);
    QTest::newRow("tl minimum") << "tl" << QPointF(500, 500) << QRectF(260, 110, 20, 20);
    QTest::newRow("tl one axis clamped") << "tl" << QPointF(-40, 75) << QRectF(60, 110, 220, 20);
}

void TestFrameImageItems::frame_resize()
{
    QFETCH(QString, handle);
    QFETCH(QPointF, pointer);
    QFETCH(QRectF, expected);

    FrameItem frame;
    frame.setPos(100, 50);
    frame.resize_with_handle(*handle_from_name(handle), pointer);
    QCOMPARE(frame.rect.topLeft(), QPointF(0, 0));
    QCOMPARE(scene_rect_of(frame.pos(), frame.rect), expected);
}

// Image at (100, 50) with a 120 x 80 rectangle.
void TestFrameImageItems::image_resize_data()
{
    QTest::addColumn<QString>("picture"); // placeholder, wide (400 x 100) or missing
    QTest::addColumn<bool>("keep_ratio");
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<QRectF>("expected");

    // Ratio 0.25: the height follows from the width, the pointer's y is ignored.
    QTest::newRow("wide br 200") << "wide" << true << "br" << QPointF(200, 999) << QRectF(100, 50, 200, 50);
    QTest::newRow("wide br 60") << "wide" << true << "br" << QPointF(60, -999) << QRectF(100, 50, 60, 20);
    QTest::newRow("wide br minimum") << "wide" << true << "br" << QPointF(5, 5) << QRectF(100, 50, 20, 20);
    QTest::newRow("wide bl") << "wide" << true << "bl" << QPointF(-80, 0) << QRectF(20, 50, 200, 50);
    QTest::newRow("wide tr keeps bottom") << "wide" << true << "tr" << QPointF(200, 0) << QRectF(100, 80, 200, 50);
    QTest::newRow("wide tl keeps bottom-right") << "wide" << true << "tl" << QPointF(-80, 500) << QRectF(20, 80, 200, 50);
    QTest::newRow("wide tl minimum") << "wide" << true << "tl" << QPointF(300, 300) << QRectF(200, 110, 20, 20);
    // The placeholder has its own ratio of 80 / 120.
    QTest::newRow("placeholder br") << "placeholder" << true << "br" << QPointF(60, 0) << QRectF(100, 50, 60, 40);
    // Without the ratio each axis follows the pointer.
    QTest::newRow("free br") << "wide" << false << "br" << QPointF(200, 150) << QRectF(100, 50, 200, 150);
    QTest::newRow("free bl") << "wide" << false << "bl" << QPointF(-20, 10) << QRectF(80, 50, 140, 20);
    QTest::newRow("free tr") << "wide" << false << "tr" << QPointF(50, -30) << QRectF(100, 20, 50, 110);
    QTest::newRow("free tl") << "wide" << false << "tl" << QPointF(110, 70) << QRectF(200, 110, 20, 20);
    QTest::newRow("free tl follows") << "wide" << false << "tl" << QPointF(-10, -20) << QRectF(90, 30, 130, 100);
    // A picture that could not be loaded shows the placeholder, which keeps the
    // proportions of its box; without the ratio each axis follows the pointer.
    QTest::newRow("missing br") << "missing" << true << "br" << QPointF(200, 150) << QRectF(100, 50, 200, 200 * 80 / 120.0);
    QTest::newRow("missing free br") << "missing" << false << "br" << QPointF(200, 150) << QRectF(100, 50, 200, 150);
}

void TestFrameImageItems::image_resize()
{
    QFETCH(QString, picture);
    QFETCH(bool, keep_ratio);
    QFETCH(QString, handle);
    QFETCH(QPointF, pointer);
    QFETCH(QRectF, expected);

    Record record{{"type", "image"}, {"x", 100}, {"y", 50}, {"w", 120}, {"h", 80}, {"keep_ratio", keep_ratio}};
    if (picture == QLatin1String("wide"))
        record["path"] = _wide_path.toStdString();
    else if (picture == QLatin1String("missing"))
        record["path"] = _dir.filePath(QStringLiteral("gone.png")).toStdString();
    std::unique_ptr<ImageItem> image(ImageItem::from_dict(record));
    image->resize_with_handle(*handle_from_name(handle), pointer);
    QCOMPARE(image->rect.topLeft(), QPointF(0, 0));
    QCOMPARE(scene_rect_of(image->pos(), image->rect), expected);
}

void TestFrameImageItems::frame_hit_band_is_the_border_only()
{
    QGraphicsScene scene;
    auto *frame = new FrameItem(QRectF(0, 0, 300, 200));
    scene.addItem(frame);

    QCOMPARE(scene.itemAt(QPointF(5, 100), QTransform()), frame);
    QCOMPARE(scene.itemAt(QPointF(150, 195), QTransform()), frame);
    QCOMPARE(scene.itemAt(QPointF(150, -8), QTransform()), frame);
    QCOMPARE(scene.itemAt(QPointF(150, 100), QTransform()), nullptr);
    QCOMPARE(scene.itemAt(QPointF(20, 100), QTransform()), nullptr);

    // A rubber band in the middle does not catch the frame.
    QPainterPath middle;
    middle.addRect(100, 60, 100, 80);
    scene.setSelectionArea(middle, Qt::ReplaceSelection, Qt::IntersectsItemShape);
    QVERIFY(!frame->isSelected());

    // A smaller frame inside, added below the big one at the same stacking
    // value, is still reached through the big frame's inside.
    auto *inner = FrameItem::from_dict(Record{{"type", "frame"}, {"x", 100}, {"y", 60}, {"w", 100}, {"h", 80}}).release();
    scene.addItem(inner);
    inner->stackBefore(frame);
    QCOMPARE(scene.itemAt(QPointF(100, 100), QTransform()), inner);
    QCOMPARE(scene.itemAt(QPointF(150, 100), QTransform()), nullptr);

    // The band grows with a thick line: max(10, 20) + 8 = 28 wide.
    frame->set_properties(Record{{"line_width_h", 20}});
    QCOMPARE(scene.itemAt(QPointF(13, 100), QTransform()), frame);
    QCOMPARE(scene.itemAt(QPointF(16, 100), QTransform()), nullptr);
    QVERIFY(frame->boundingRect().contains(frame->shape().boundingRect()));
}

void TestFrameImageItems::frame_other_buttons_reach_what_lies_beneath()
{
    CanvasView view;
    view.resize(700, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    auto *probe = new PressProbe(QRectF(0, 0, 300, 200));
    probe->setZValue(-50);
    view.scene_obj->addItem(probe);
    auto *frame = new FrameItem(QRectF(0, 0, 180, 80));
    frame->setPos(40, 40);
    view.scene_obj->addItem(frame);

    click(view, QPointF(45, 80), Qt::RightButton);
    QCOMPARE(probe->presses, QList<Qt::MouseButton>{Qt::RightButton});
    QVERIFY(!frame->isSelected());

    click(view, QPointF(45, 80), Qt::LeftButton);
    QCOMPARE(probe->presses.size(), 1);
    QVERIFY(frame->isSelected());
}

void TestFrameImageItems::frame_selected_by_clicking_its_border()
{
    CanvasView view;
    view.resize(700, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *frame = new FrameItem(QRectF(0, 0, 300, 200));
    frame->setPos(30, 20);
    view.scene_obj->addItem(frame);

    click(view, QPointF(30 + 5, 20 + 100));
    QVERIFY(frame->isSelected());
    QCOMPARE(frame->pos(), QPointF(30, 20));

    click(view, QPointF(30 + 150, 20 + 100));
    QVERIFY(!frame->isSelected());
}

void TestFrameImageItems::record_key_order()
{
    FrameItem frame;
    const Record frame_record = frame.to_dict();
    QCOMPARE(keys_of(frame_record), QStringList({"type", "x", "y", "w", "h", "line_width_h", "line_width_v", "rotation",
                                                 "line_spacing", "custom_role"}));
    QCOMPARE(frame_record["type"].get<std::string>(), std::string("frame"));
    QCOMPARE(frame_record["line_spacing"].get<double>(), 0.8);

    ImageItem image;
    const Record image_record = image.to_dict();
    QCOMPARE(keys_of(image_record),
             QStringList({"type", "x", "y", "w", "h", "path", "keep_ratio", "rotation", "line_spacing", "custom_role"}));
    QCOMPARE(image_record["type"].get<std::string>(), std::string("image"));
    QCOMPARE(image_record["line_spacing"].get<double>(), 0.8);

    // A full record reads back to the same record, and line_spacing is never read.
    const Record full{
        {"type", "frame"},     {"x", 12.5},           {"y", 7.0},       {"w", 200.0},          {"h", 90.0},
        {"line_width_h", 2.5}, {"line_width_v", 0.4}, {"rotation", 90}, {"line_spacing", 3.0}, {"custom_role", "borda"}};
    std::unique_ptr<FrameItem> read(FrameItem::from_dict(full));
    Record expected = full;
    expected["line_spacing"] = 0.8;
    QCOMPARE(read->to_dict().dump(), expected.dump());
}

void TestFrameImageItems::frame_reading_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QRectF>("scene_rect");
    QTest::addColumn<double>("width_h");
    QTest::addColumn<double>("width_v");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QString>("role");

    QTest::newRow("defaults") << R"({"type": "frame"})" << QRectF(0, 0, 180, 80) << 1.0 << 1.0 << 0 << "";
    QTest::newRow("zero width raised") << R"({"type": "frame", "line_width_h": 0, "line_width_v": -3})" << QRectF(0, 0, 180, 80)
                                       << 0.1 << 0.1 << 0 << "";
    QTest::newRow("texts that spell numbers")
        << R"({"type": "frame", "x": "10", "y": 4, "w": "50.5", "h": 30, "line_width_v": " 2.5 ", "rotation": "180"})"
        << QRectF(10, 4, 50.5, 30) << 1.0 << 2.5 << 180 << "";
    QTest::newRow("real rotation truncates")
        << R"({"type": "frame", "rotation": 270.9, "custom_role": "x"})" << QRectF(0, 0, 180, 80) << 1.0 << 1.0 << 270 << "x";
}

void TestFrameImageItems::frame_reading()
{
    QFETCH(QString, json);
    QFETCH(QRectF, scene_rect);
    QFETCH(double, width_h);
    QFETCH(double, width_v);
    QFETCH(int, rotation);
    QFETCH(QString, role);

    std::unique_ptr<FrameItem> frame(FrameItem::from_dict(Record::parse(json.toStdString())));
    QCOMPARE(scene_rect_of(frame->pos(), frame->rect), scene_rect);
    QCOMPARE(frame->line_width_h, width_h);
    QCOMPARE(frame->line_width_v, width_v);
    QCOMPARE(frame->rotation_value, rotation);
    QCOMPARE(frame->rotation(), double(rotation));
    QCOMPARE(frame->custom_role, role);
    QCOMPARE(frame->zValue(), -10.0);
}

void TestFrameImageItems::reading_fails_on_bad_values_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("frame width text") << R"({"type": "frame", "w": "largo"})";
    QTest::newRow("frame line list") << R"({"type": "frame", "line_width_h": [1]})";
    QTest::newRow("frame rotation real text") << R"({"type": "frame", "rotation": "1.5"})";
    QTest::newRow("image height text") << R"({"type": "image", "h": "alto"})";
    QTest::newRow("image path object") << R"({"type": "image", "path": {"a": 1}})";
}

void TestFrameImageItems::reading_fails_on_bad_values()
{
    QFETCH(QString, json);
    const Record record = Record::parse(json.toStdString());
    if (record["type"] == "frame")
        QVERIFY_THROWS_EXCEPTION(NvxError, FrameItem::from_dict(record));
    else
        QVERIFY_THROWS_EXCEPTION(NvxError, ImageItem::from_dict(record));
}

void TestFrameImageItems::image_reading_defaults()
{
    std::unique_ptr<ImageItem> image(ImageItem::from_dict(Record{{"type", "image"}}));
    QCOMPARE(image->pos(), QPointF(0, 0));
    QCOMPARE(image->rect, QRectF(0, 0, 120, 80));
    QCOMPARE(image->path, QString());
    QVERIFY(image->keep_ratio);
    QCOMPARE(image->rotation_value, 0);
    QCOMPARE(image->custom_role, QString());

    // Truth values follow the shared rule: the text "false" is true, 0 is false.
    std::unique_ptr<ImageItem> text_false(ImageItem::from_dict(Record{{"type", "image"}, {"keep_ratio", "false"}}));
    QVERIFY(text_false->keep_ratio);
    std::unique_ptr<ImageItem> zero(ImageItem::from_dict(Record{{"type", "image"}, {"keep_ratio", 0}}));
    QVERIFY(!zero->keep_ratio);

    // A record with a readable file but without a size takes the picture's size.
    std::unique_ptr<ImageItem> sized(ImageItem::from_dict(Record{{"type", "image"}, {"path", _wide_path.toStdString()}}));
    QCOMPARE(sized->rect, QRectF(0, 0, 400, 100));
}

void TestFrameImageItems::image_with_missing_file_keeps_size_and_path()
{
    const QString gone = _dir.filePath(QStringLiteral("no_longer_here.png"));
    const Record record{{"type", "image"},   {"x", 30.0}, {"y", 40.0}, {"w", 33.0}, {"h", 44.0}, {"path", gone.toStdString()},
                        {"keep_ratio", true}};
    std::unique_ptr<ImageItem> image(ImageItem::from_dict(record));
    QCOMPARE(image->rect, QRectF(0, 0, 33, 44));
    QCOMPARE(image->path, gone);
    const Record written = image->to_dict();
    QCOMPARE(written["path"].get<std::string>(), gone.toStdString());
    QCOMPARE(written["w"].get<double>(), 33.0);
    QCOMPARE(written["h"].get<double>(), 44.0);

    // The grey placeholder of a new item, over the stored size: the item stays
    // visible and can be found, moved and given another file.
    const QImage painted = paint_item(image.get(), QSize(60, 70), QPointF(10, 10));
    const QColor grey(211, 211, 211);
    QCOMPARE(QColor(painted.pixel(10, 10)), grey);
    QCOMPARE(QColor(painted.pixel(10 + 16, 10 + 22)), grey);
    QCOMPARE(QColor(painted.pixel(10 + 32, 10 + 43)), grey);
    QCOMPARE(qAlpha(painted.pixel(10 + 34, 10 + 22)), 0);
    QCOMPARE(qAlpha(painted.pixel(10 + 16, 10 + 45)), 0);
    // Rebuilt from its own record (undo, paste, duplicate, reopening): the same.
    std::unique_ptr<ImageItem> rebuilt(ImageItem::from_dict(image->to_dict()));
    QCOMPARE(rebuilt->rect, QRectF(0, 0, 33, 44));
    QCOMPARE(rebuilt->path, gone);
    QVERIFY(paint_item(rebuilt.get(), QSize(60, 70), QPointF(10, 10)) == painted);

    // A new item given a missing file starts at 80 x 60.
    ImageItem fresh(gone);
    QCOMPARE(fresh.rect, QRectF(0, 0, 80, 60));
}

void TestFrameImageItems::image_unreadable_choice_keeps_the_picture()
{
    ImageItem image;
    const QString broken = _dir.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    image.set_properties(Record{{"path", broken.toStdString()}, {"rotation", 90}});
    QCOMPARE(image.path, broken);
    QCOMPARE(image.rotation(), 90.0);
    QCOMPARE(image._pixmap.size(), QSize(120, 80));
    QCOMPARE(QColor(image._pixmap.pixel(60, 40)), QColor(211, 211, 211));
    QCOMPARE(image.rect, QRectF(0, 0, 120, 80));

    // A readable file replaces the placeholder, and the box takes its proportions.
    image.set_properties(Record{{"path", _wide_path.toStdString()}});
    QCOMPARE(image._pixmap.size(), QSize(400, 100));
    QCOMPARE(image.rect, QRectF(0, 0, 120, 30));
}

// Undo, paste and opening build new items from the same path: they share one
// decoded picture until the file changes.
void TestFrameImageItems::image_file_decoded_once_while_unchanged()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("foto.png"));
    const auto write_picture = [&path](QColor colour, int width) {
        QImage picture(width, 30, QImage::Format_RGB32);
        picture.fill(colour);
        return picture.save(path);
    };
    const auto item_for = [&path] {
        return std::unique_ptr<ImageItem>(ImageItem::from_dict(Record{{"type", "image"}, {"path", path.toStdString()}}));
    };
    QVERIFY(write_picture(Qt::red, 50));
    const auto first = item_for();
    const auto second = item_for();
    QCOMPARE(QColor(first->_pixmap.pixel(0, 0)), QColor(Qt::red));
    QCOMPARE(second->_pixmap.cacheKey(), first->_pixmap.cacheKey());

    // Touched without a change of size: decoded again.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    const auto touched = item_for();
    QVERIFY(touched->_pixmap.cacheKey() != first->_pixmap.cacheKey());

    // Replaced by another picture: the new one shows.
    QVERIFY(write_picture(Qt::green, 70));
    const auto replaced = item_for();
    QCOMPARE(replaced->_pixmap.size(), QSize(70, 30));
    QCOMPARE(QColor(replaced->_pixmap.pixel(0, 0)), QColor(Qt::green));

    // A file that could not be decoded loads once it has been mended.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a picture");
    file.close();
    QVERIFY(item_for()->_placeholder);
    QVERIFY(write_picture(Qt::blue, 40));
    QCOMPARE(QColor(item_for()->_pixmap.pixel(0, 0)), QColor(Qt::blue));
}

void TestFrameImageItems::image_path_that_is_no_regular_file_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("endless device") << "device";
    QTest::newRow("socket") << "socket";
    QTest::newRow("picture padded past the size cap") << "oversized";
    QTest::newRow("link to a FIFO") << "fifo_link";
}

// Such a path opens like a missing file: the record's size, no picture, and
// never a wait for a FIFO's writer or an endless read.
void TestFrameImageItems::image_path_that_is_no_regular_file()
{
#ifndef Q_OS_UNIX
    QSKIP("special files are a Unix test");
#else
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("picture.png"));
    int socket_fd = -1;
    const auto close_socket = qScopeGuard([&socket_fd] {
        if (socket_fd >= 0)
            ::close(socket_fd);
    });
    if (kind == QLatin1String("fifo") || kind == QLatin1String("fifo_link")) {
        const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (kind == QLatin1String("fifo_link"))
            QVERIFY(QFile::link(fifo, path));
        else
            path = fifo;
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("socket")) {
        socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socket_fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
        std::copy(name.cbegin(), name.cend(), address.sun_path);
        QCOMPARE(::bind(socket_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
        QCOMPARE(::listen(socket_fd, 1), 0);
    } else {
        // A readable picture, made larger than the cap by trailing bytes that
        // decoders ignore: without the cap it would load.
        QVERIFY(QFile::copy(_wide_path, path));
        QVERIFY(!picture_files::load_picture(path).isNull());
        QFile padded(path);
        QVERIFY(padded.resize(picture_files::MAX_FILE_BYTES + 1));
    }

    // Should opening block on a FIFO, this thread opens its other end so that
    // the test ends and fails instead of hanging.
    std::atomic<bool> done{false};
    std::atomic<bool> had_to_release{false};
    std::thread watchdog([&] {
        for (int waited = 0; !done; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (waited < 3000 || !kind.startsWith(QLatin1String("fifo")))
                continue;
            // Succeeds only while a reader has the FIFO open.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                had_to_release = true;
                ::close(writer);
            }
        }
    });
    const Record record{{"type", "image"}, {"w", 33.0}, {"h", 44.0}, {"path", path.toStdString()}};
    std::unique_ptr<ImageItem> image(ImageItem::from_dict(record));
    ImageItem fresh(path);
    ImageItem chosen;
    chosen.set_properties(Record{{"path", path.toStdString()}});
    done = true;
    watchdog.join();
    QVERIFY2(!had_to_release, "reading the path waited for a writer");

    // Shown as the placeholder at its stored size, like any file that cannot be read.
    QVERIFY(image->_placeholder);
    QCOMPARE(image->rect, QRectF(0, 0, 33, 44));
    QCOMPARE(QString::fromStdString(image->to_dict()["path"].get<std::string>()), path);
    QCOMPARE(fresh.rect, QRectF(0, 0, 80, 60));
    // A path that cannot be loaded keeps the placeholder chosen before.
    QCOMPARE(chosen._pixmap.size(), QSize(120, 80));
#endif
}

void TestFrameImageItems::frame_paints_each_edge_with_its_width()
{
    FrameItem frame(QRectF(0, 0, 100, 60));
    frame.set_properties(Record{{"line_width_h", 4}, {"line_width_v", 1}});
    const QImage image = paint_item(&frame, QSize(140, 100), QPointF(20, 20));
    const auto black = [&image](int x, int y) { return image.pixel(x, y) == qRgba(0, 0, 0, 255); };

    // Top and bottom edges: 4 units centred on y = 20 and y = 80.
    for (int y = 18; y < 22; ++y) {
        QVERIFY2(black(70, y), qPrintable(QString::number(y)));
        QVERIFY(black(70, y + 60));
    }
    QVERIFY(!black(70, 17));
    QVERIFY(!black(70, 22));
    QVERIFY(!black(70, 83));
    // Left and right edges: 1 unit, on the pixel column at either side of the edge.
    QVERIFY(black(19, 50) != black(20, 50));
    QVERIFY(black(119, 50) != black(120, 50));
    QVERIFY(!black(22, 50));
    QVERIFY(!black(118, 50));
    QVERIFY(!black(70, 50));
}

void TestFrameImageItems::image_placeholder_is_light_grey()
{
    ImageItem image;
    QCOMPARE(image.rect, QRectF(0, 0, 120, 80));
    const QImage painted = paint_item(&image, QSize(140, 100), QPointF(10, 10));
    const QColor grey(211, 211, 211);
    QCOMPARE(QColor(painted.pixel(10, 10)), grey);
    QCOMPARE(QColor(painted.pixel(70, 50)), grey);
    QCOMPARE(QColor(painted.pixel(129, 89)), grey);
    QCOMPARE(qAlpha(painted.pixel(131, 50)), 0);
    QCOMPARE(qAlpha(painted.pixel(70, 91)), 0);
}

void TestFrameImageItems::image_picture_is_stretched_over_the_rect()
{
    // A 400 x 100 picture chosen for the 120 x 80 placeholder without keeping
    // its proportions fills all of the box, its own proportions given up.
    ImageItem image;
    image.set_properties(Record{{"path", _wide_path.toStdString()}, {"keep_ratio", false}});
    QCOMPARE(image.rect, QRectF(0, 0, 120, 80));
    const QImage painted = paint_item(&image, QSize(140, 100), QPointF(10, 10));
    QCOMPARE(QColor(painted.pixel(11, 11)), QColor(Qt::red));
    QCOMPARE(QColor(painted.pixel(60, 88)), QColor(Qt::red));
    QCOMPARE(QColor(painted.pixel(80, 11)), QColor(Qt::blue));
    QCOMPARE(QColor(painted.pixel(128, 88)), QColor(Qt::blue));
    QCOMPARE(qAlpha(painted.pixel(131, 50)), 0);
    QCOMPARE(qAlpha(painted.pixel(70, 91)), 0);
}

// The first picture chosen for a placeholder, with its proportions kept: the
// box keeps its width and takes the picture's proportions (20 units at least).
// Once a box shows a picture, choosing another leaves the box as it is.
void TestFrameImageItems::chosen_picture_gives_the_box_its_proportions_data()
{
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QSizeF>("box");
    QTest::newRow("wide") << QSizeF(400, 100) << QSizeF(120, 30);
    QTest::newRow("tall") << QSizeF(50, 200) << QSizeF(120, 480);
    QTest::newRow("square") << QSizeF(64, 64) << QSizeF(120, 120);
    QTest::newRow("very wide: 20 high at least") << QSizeF(1000, 10) << QSizeF(120, 20);
}

void TestFrameImageItems::chosen_picture_gives_the_box_its_proportions()
{
    QFETCH(QSizeF, picture);
    QFETCH(QSizeF, box);
    const QString path = _dir.filePath(QStringLiteral("chosen.png"));
    QImage file(picture.toSize(), QImage::Format_RGB32);
    file.fill(Qt::darkGreen);
    QVERIFY(file.save(path));

    ImageItem image;
    image.setPos(40, 30);
    image.set_properties(Record{{"path", path.toStdString()}, {"keep_ratio", true}});
    QCOMPARE(image.rect, QRectF(QPointF(0, 0), box));
    QCOMPARE(image.pos(), QPointF(40, 30));
    const QImage painted = paint_item(&image, (box + QSizeF(20, 20)).toSize(), QPointF(10, 10));
    QCOMPARE(QColor(painted.pixel(10 + int(box.width()) - 2, 10 + int(box.height()) - 2)), QColor(Qt::darkGreen));

    // A second choice keeps the box.
    image.set_properties(Record{{"path", _wide_path.toStdString()}});
    QCOMPARE(image.rect, QRectF(QPointF(0, 0), box));
}

void TestFrameImageItems::resized_frame_comes_back_where_it_was_shown_data()
{
    QTest::addColumn<int>("rotation");
    QTest::newRow("upright") << 0;
    QTest::newRow("turned 90") << 90;
}

void TestFrameImageItems::resized_frame_comes_back_where_it_was_shown()
{
    QFETCH(int, rotation);
    CanvasView view;
    view.resize(900, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    std::unique_ptr<FrameItem> built(
        FrameItem::from_dict(Record{{"type", "frame"}, {"x", 200}, {"y", 60}, {"w", 100}, {"h", 60}, {"rotation", rotation}}));
    FrameItem *frame = built.release();
    view.scene_obj->addItem(frame);
    const QPolygonF before = frame->mapToScene(frame->rect);

    // Drag the top-left handle 30 units left and 20 up in the frame's own axes.
    drag(view, frame->mapToScene(frame->rect.topLeft()), frame->mapToScene(QPointF(-30, -20)));
    QVERIFY(!frame->_resize_handle);
    const QPolygonF shown = frame->mapToScene(frame->rect);
    QCOMPARE(frame->rect.topLeft(), QPointF(0, 0));
    QVERIFY2(qAbs(frame->rect.width() - 130) <= 1.5, qPrintable(QString::number(frame->rect.width())));
    QVERIFY2(qAbs(frame->rect.height() - 80) <= 1.5, qPrintable(QString::number(frame->rect.height())));
    // The bottom-right corner did not move.
    QCOMPARE(shown[2], before[2]);

    std::unique_ptr<FrameItem> reopened(FrameItem::from_dict(Record::parse(frame->to_dict().dump())));
    const QPolygonF back = reopened->mapToScene(reopened->rect);
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(qAbs(back[i].x() - shown[i].x()) < 1e-9 && qAbs(back[i].y() - shown[i].y()) < 1e-9,
                 qPrintable(QStringLiteral("corner %1").arg(i)));
    }
}

void TestFrameImageItems::documents_carry_frames_and_images()
{
    CanvasView view;
    Document document;
    document.items.push_back(Record{{"type", "frame"},
                                    {"x", 10.0},
                                    {"y", 20.0},
                                    {"w", 50.0},
                                    {"h", 40.0},
                                    {"line_width_h", 2.0},
                                    {"line_width_v", 3.0},
                                    {"rotation", 0},
                                    {"line_spacing", 0.8},
                                    {"custom_role", ""}});
    document.items.push_back(Record{{"type", "circle"}, {"x", 1.0}});
    document.items.push_back(Record{{"type", "image"},
                                    {"x", 30.0},
                                    {"y", 5.0},
                                    {"w", 64.0},
                                    {"h", 32.0},
                                    {"path", _wide_path.toStdString()},
                                    {"keep_ratio", false},
                                    {"rotation", 180},
                                    {"line_spacing", 0.8},
                                    {"custom_role", "logo"}});
    view.load_document(document);

    const QList<BaseDesignItem *> items = view.design_items();
    QCOMPARE(items.size(), 2);
    const Document back = view.to_document();
    QCOMPARE(back.items.size(), std::size_t(2));
    for (const Record &record : back.items) {
        const bool same = record_values::equal_ignoring_key_order(record, document.items[0])
                          || record_values::equal_ignoring_key_order(record, document.items[2]);
        QVERIFY2(same, record.dump().c_str());
    }
}

QTEST_MAIN(TestFrameImageItems)
#include "test_frame_image_items.moc"
