// The care-symbol group: rows, base size, layout, resizing, its record, the
// symbol file lookup and loading, and the canvas's commands for groups.
#include "base/app_paths.h"
#include "base/nvx_error.h"
#include "editor/canvas_view.h"
#include "editor/item_kinds.h"
#include "editor/label_scene.h"
#include "editor/laundry_symbols_group_item.h"
#include "render/laundry_symbol_files.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGraphicsRectItem>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

using Rows = QList<QList<int>>;

QStringList keys_of(const Record &record)
{
    QStringList keys;
    for (auto it = record.begin(); it != record.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

Record json_list(const QList<int> &values)
{
    Record list = Record::array();
    for (int value : values)
        list.push_back(value);
    return list;
}

// A group of `count` symbols whose files do not exist (each shows the placeholder).
std::unique_ptr<LaundrySymbolsGroupItem> group_of(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QStringLiteral("/nowhere/1 Lavagem/symbol %1.svg").arg(i);
    return std::make_unique<LaundrySymbolsGroupItem>(paths);
}

void write_file(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray svg_of_size(int width, int height)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">"
                          "<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" fill=\"#000\"/></svg>")
        .arg(width)
        .arg(height)
        .toUtf8();
}

} // namespace

class TestLaundryGroup : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<CanvasView> canvas;

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        app_paths::set_application_dir_override(dir->filePath(QStringLiteral("app")));
    }
    void cleanup()
    {
        canvas.reset();
        app_paths::set_application_dir_override(QString());
        dir.reset();
    }

    void rows_data();
    void rows();
    void base_size_data();
    void base_size();
    void rows_beyond_the_second_stay_inside();
    void alignment_data();
    void alignment();
    void stored_width_data();
    void stored_width();
    void no_handle_makes_it_smaller_than_its_base_data();
    void no_handle_makes_it_smaller_than_its_base();
    void handles_enlarge_it();
    void record_keys_and_round_trip();
    void largest_group_reads_back_what_it_writes_data();
    void largest_group_reads_back_what_it_writes();
    void set_properties_normalises();
    void bad_records_fail_and_change_nothing_data();
    void bad_records_fail_and_change_nothing();
    void pictures_load_at_their_hint_data();
    void pictures_load_at_their_hint();
    void unreadable_symbols_show_the_crossed_box_data();
    void unreadable_symbols_show_the_crossed_box();
    void pictures_of_one_file_are_shared();
    void resolve_paths_data();
    void resolve_paths();
    void foreign_paths_are_saved_back_as_local();
    void painting_fills_white_and_draws_each_box();

    void canvas_adds_a_group();
    void canvas_adds_nothing_for_no_paths();
    void canvas_duplicates_pastes_and_undoes_groups();
    void double_click_requests_the_editor();

private:
    void open_canvas();
};

void TestLaundryGroup::open_canvas()
{
    canvas = std::make_unique<CanvasView>();
    canvas->resize(900, 700);
    canvas->show();
    QVERIFY(QTest::qWaitForWindowExposed(canvas.get()));
}

void TestLaundryGroup::rows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<Rows>("expected");
    QTest::newRow("no symbols: one empty row") << 0 << QList<int>{} << Rows{{}};
    QTest::newRow("five in one row") << 5 << QList<int>{} << Rows{{0, 1, 2, 3, 4}};
    QTest::newRow("eight without counts: 5 + 3") << 8 << QList<int>{} << Rows{{0, 1, 2, 3, 4}, {5, 6, 7}};
    QTest::newRow("eight as 4 + 4") << 8 << QList<int>{4, 4} << Rows{{0, 1, 2, 3}, {4, 5, 6, 7}};
    QTest::newRow("eight as [0, 3]: the rest forms a second row") << 8 << QList<int>{0, 3} << Rows{{0, 1, 2}, {3, 4, 5, 6, 7}};
    QTest::newRow("twelve without counts show ten") << 12 << QList<int>{} << Rows{{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}};
    QTest::newRow("counts past the end") << 4 << QList<int>{3, 3, 2} << Rows{{0, 1, 2}, {3}, {}};
    QTest::newRow("one row of seven") << 7 << QList<int>{7} << Rows{{0, 1, 2, 3, 4, 5, 6}};
}

void TestLaundryGroup::rows()
{
    QFETCH(int, count);
    QFETCH(QList<int>, counts);
    QFETCH(Rows, expected);
    auto group = group_of(count);
    Record values = Record::object();
    values["row_layout_counts"] = json_list(counts);
    group->set_properties(values);
    QCOMPARE(group->rows(), expected);
}

void TestLaundryGroup::base_size_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("none") << 0 << QList<int>{} << 100.477125 << 18.583425;
    QTest::newRow("three: the width of five") << 3 << QList<int>{} << 100.477125 << 18.583425;
    QTest::newRow("six in one row") << 6 << QList<int>{6} << 31.9975 * 3.78 << 18.583425;
    QTest::newRow("six in two rows") << 6 << QList<int>{} << 100.477125 << 39.373425;
    QTest::newRow("ten in one row") << 10 << QList<int>{10} << 53.6625 * 3.78 << 18.583425;
}

void TestLaundryGroup::base_size()
{
    QFETCH(int, count);
    QFETCH(QList<int>, counts);
    QFETCH(double, width);
    QFETCH(double, height);
    auto group = group_of(count);
    Record values = Record::object();
    values["row_layout_counts"] = json_list(counts);
    group->set_properties(values);
    QCOMPARE(group->base_width(), width);
    QCOMPARE(group->base_height(), height);
    QCOMPARE(group->rect, QRectF(0, 0, width, height));
}

// Three rows (only possible through row counts in a record): the base grows
// by one row pitch, and every box lies inside the rectangle.
void TestLaundryGroup::rows_beyond_the_second_stay_inside()
{
    auto group = group_of(6);
    Record values = Record::object();
    values["row_layout_counts"] = json_list({2, 2, 2});
    group->set_properties(values);
    QCOMPARE(group->base_height(), (4.91625 + 2 * 5.5) * 3.78);
    const auto boxes = group->_layout_geometry();
    QCOMPARE(boxes.size(), 6);
    for (const auto &box : boxes)
        QVERIFY2(group->rect.contains(box.second), qPrintable(QStringLiteral("box %1").arg(box.first)));
    QCOMPARE(boxes.last().second.top(), 2 * 5.5 * 3.78);
}

void TestLaundryGroup::alignment_data()
{
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<QList<double>>("xs");
    QTest::newRow("center") << "center" << QList<double>{20.473425, 40.94685, 61.420275};
    QTest::newRow("left") << "left" << QList<double>{0.0, 20.473425, 40.94685};
    QTest::newRow("right") << "RIGHT" << QList<double>{40.94685, 61.420275, 81.893700};
    QTest::newRow("anything else is centred") << "middle" << QList<double>{20.473425, 40.94685, 61.420275};
}

void TestLaundryGroup::alignment()
{
    QFETCH(QString, alignment);
    QFETCH(QList<double>, xs);
    auto group = group_of(3);
    Record values = Record::object();
    values["row_alignment"] = alignment.toStdString();
    group->set_properties(values);
    const auto boxes = group->_layout_geometry();
    QCOMPARE(boxes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(boxes[i].first, i);
        QVERIFY2(std::abs(boxes[i].second.x() - xs[i]) < 1e-9,
                 qPrintable(QStringLiteral("%1 at %2").arg(i).arg(boxes[i].second.x(), 0, 'f', 9)));
        QCOMPARE(boxes[i].second.size(), QSizeF(18.583425, 18.583425));
    }
}

void TestLaundryGroup::stored_width_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("expected_w");
    QTest::addColumn<double>("box_width");
    QTest::newRow("smaller than the base opens at the base") << 50.0 << 100.477125 << 18.583425;
    QTest::newRow("larger keeps it and stretches horizontally") << 200.95425 << 200.95425 << 2 * 18.583425;
}

void TestLaundryGroup::stored_width()
{
    QFETCH(double, w);
    QFETCH(double, expected_w);
    QFETCH(double, box_width);
    Record record = group_of(3)->to_dict();
    record["w"] = w;
    const auto group = LaundrySymbolsGroupItem::from_dict(record);
    QCOMPARE(group->rect.width(), expected_w);
    QCOMPARE(group->rect.height(), 18.583425);
    const auto boxes = group->_layout_geometry();
    QCOMPARE(boxes.first().second.width(), box_width);
    QCOMPARE(boxes.first().second.height(), 18.583425);
}

void TestLaundryGroup::no_handle_makes_it_smaller_than_its_base_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPointF>("pointer");
    for (Handle handle : BaseDesignItem::HANDLES) {
        // Pointers deep inside and beyond the opposite corner.
        QTest::newRow(qPrintable(handle_name(handle) + QStringLiteral(" to the middle"))) << int(handle) << QPointF(50, 20);
        QTest::newRow(qPrintable(handle_name(handle) + QStringLiteral(" past the opposite corner")))
            << int(handle)
            << QPointF(handle == Handle::TopLeft || handle == Handle::BottomLeft ? 500 : -500,
                       handle == Handle::TopLeft || handle == Handle::TopRight ? 500 : -500);
    }
}

void TestLaundryGroup::no_handle_makes_it_smaller_than_its_base()
{
    QFETCH(int, handle);
    QFETCH(QPointF, pointer);
    auto group = group_of(8);
    group->setPos(100, 100);
    const QRectF before = group->mapRectToScene(group->rect);
    group->resize_with_handle(Handle(handle), pointer);
    const QRectF after = group->mapRectToScene(group->rect);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after, before);
    QCOMPARE(group->rect.topLeft(), QPointF(0, 0));
}

void TestLaundryGroup::handles_enlarge_it()
{
    auto group = group_of(3);
    group->setPos(100, 100);
    group->resize_with_handle(Handle::TopLeft, QPointF(-20, -10));
    QCOMPARE(group->pos(), QPointF(80, 90));
    QCOMPARE(group->rect, QRectF(0, 0, 100.477125 + 20, 18.583425 + 10));
    group->resize_with_handle(Handle::BottomRight, QPointF(300, 5));
    // The width follows, the height stays at its minimum from the top.
    QCOMPARE(group->rect, QRectF(0, 0, 300, 18.583425));
}

void TestLaundryGroup::record_keys_and_round_trip()
{
    auto group = group_of(7);
    group->setPos(12.5, 30.25);
    Record values = Record::object();
    values["row_layout_counts"] = json_list({4, 3});
    values["row_alignment"] = "left";
    values["custom_role"] = "care_symbols";
    values["custom_sequence"] = 3;
    values["rotation"] = 90;
    group->set_properties(values);
    const Record record = group->to_dict();
    QCOMPARE(keys_of(record), QStringList({"type", "x", "y", "w", "h", "rotation", "line_spacing", "custom_role",
                                           "custom_sequence", "spacing_mm", "symbol_width_mm", "min_group_width_mm", "row_gap_mm",
                                           "row_layout_counts", "row_alignment", "symbol_paths"}));
    QCOMPARE(record.at("type").get<std::string>(), std::string("laundry_symbols"));
    QCOMPARE(record.at("line_spacing").get<double>(), 0.8);
    QCOMPARE(record.at("symbol_paths").size(), size_t(7));
    const std::unique_ptr<BaseDesignItem> read = item_kinds::create_from_record(record);
    QVERIFY(read);
    QCOMPARE(read->type(), int(LaundrySymbolsGroupItem::Type));
    QCOMPARE(QString::fromStdString(read->to_dict().dump()), QString::fromStdString(record.dump()));
    QCOMPARE(read->rotation(), 90.0);

    // A bare record takes every default.
    const auto bare = LaundrySymbolsGroupItem::from_dict(Record::parse(R"({"type": "laundry_symbols"})"));
    QCOMPARE(bare->rect, QRectF(0, 0, 100.477125, 18.583425));
    QCOMPARE(bare->row_alignment, QStringLiteral("center"));
    QCOMPARE(bare->spacing_mm, 0.5);
    QCOMPARE(bare->pos(), QPointF(0, 0));
}

void TestLaundryGroup::largest_group_reads_back_what_it_writes_data()
{
    QTest::addColumn<QList<int>>("counts");
    QTest::newRow("one row") << QList<int>();
    QTest::newRow("one row per symbol") << QList<int>(record_values::MAX_GROUP_SYMBOLS, 1);
}

// With every size and the number of symbols at their limits, the base size
// stays an item size that a record may hold: what is saved opens again.
void TestLaundryGroup::largest_group_reads_back_what_it_writes()
{
    QFETCH(QList<int>, counts);
    Record record = Record::object();
    record["type"] = "laundry_symbols";
    record["symbol_width_mm"] = record_values::MAX_SYMBOL_MM;
    record["spacing_mm"] = record_values::MAX_SYMBOL_MM;
    record["row_gap_mm"] = record_values::MAX_SYMBOL_MM;
    record["min_group_width_mm"] = record_values::MAX_LABEL_MM;
    record["row_layout_counts"] = json_list(counts);
    Record paths = Record::array();
    for (int i = 0; i < record_values::MAX_GROUP_SYMBOLS; ++i)
        paths.push_back("");
    record["symbol_paths"] = paths;
    const auto group = LaundrySymbolsGroupItem::from_dict(record);
    QVERIFY(group->rect.width() <= record_values::MAX_ITEM_SIZE);
    QVERIFY(group->rect.height() <= record_values::MAX_ITEM_SIZE);
    const Record written = group->to_dict();
    const auto read = LaundrySymbolsGroupItem::from_dict(written);
    QCOMPARE(QString::fromStdString(read->to_dict().dump()), QString::fromStdString(written.dump()));
}

// Converted values, kept positive counts, a change without w and h going back
// to the base size, and an empty sequence counting as 0.
void TestLaundryGroup::set_properties_normalises()
{
    auto group = group_of(8);
    Record values = Record::parse(R"({"row_layout_counts": [6, "2", -1, 0.9, 2.7],
                                      "row_alignment": "", "custom_sequence": "",
                                      "spacing_mm": "1.5", "w": 400, "h": 100})");
    group->set_properties(values);
    QCOMPARE(group->row_layout_counts, QList<int>({6, 2, 2}));
    QCOMPARE(group->row_alignment, QStringLiteral("center"));
    QCOMPARE(group->custom_sequence, 0);
    QCOMPARE(group->spacing_mm, 1.5);
    QCOMPARE(group->rect, QRectF(0, 0, 400, 100));
    group->set_properties(Record::parse(R"({"row_layout_counts": []})"));
    QCOMPARE(group->rows(), Rows({{0, 1, 2, 3, 4}, {5, 6, 7}}));
    QCOMPARE(group->rect, QRectF(0, 0, group->base_width(), group->base_height()));
}

void TestLaundryGroup::bad_records_fail_and_change_nothing_data()
{
    QTest::addColumn<QString>("values");
    QTest::newRow("paths not a list") << R"({"symbol_paths": "a.svg"})";
    QTest::newRow("a path that is a list") << R"({"symbol_paths": [["a.svg"]]})";
    QTest::newRow("a size that is no number") << R"({"symbol_width_mm": "wide"})";
    QTest::newRow("w that is no number") << R"({"w": "big"})";
    QTest::newRow("counts not a list") << R"({"row_layout_counts": 5})";
    QTest::newRow("a count that is no whole number") << R"({"row_layout_counts": [4, "four"]})";
}

void TestLaundryGroup::bad_records_fail_and_change_nothing()
{
    QFETCH(QString, values);
    auto group = group_of(3);
    const std::string before = group->to_dict().dump();
    QVERIFY_THROWS_EXCEPTION(NvxError, group->set_properties(Record::parse(values.toStdString())));
    QCOMPARE(QString::fromStdString(group->to_dict().dump()), QString::fromStdString(before));

    Record record = Record::parse(values.toStdString());
    record["type"] = "laundry_symbols";
    QVERIFY_THROWS_EXCEPTION(NvxError, item_kinds::create_from_record(record));
}

void TestLaundryGroup::pictures_load_at_their_hint_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("file_size");
    QTest::addColumn<int>("hint");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("SVG 200 x 100") << "wide.svg" << QSize(200, 100) << 128 << QSize(128, 64);
    QTest::newRow("SVG 100 x 200") << "tall.SVG" << QSize(100, 200) << 92 << QSize(46, 92);
    QTest::newRow("SVG halves round to even (2.5 to 2)") << "half.svg" << QSize(256, 5) << 128 << QSize(128, 2);
    QTest::newRow("SVG halves round to even (1.5 to 2)") << "half3.svg" << QSize(256, 3) << 128 << QSize(128, 2);
    QTest::newRow("SVG square") << "square.svg" << QSize(100, 100) << 128 << QSize(128, 128);
    QTest::newRow("SVG 20000 x 20000 at the hint") << "huge.svg" << QSize(20000, 20000) << 128 << QSize(128, 128);
    QTest::newRow("SVG without a hint keeps its size") << "plain.svg" << QSize(30, 40) << 0 << QSize(30, 40);
    QTest::newRow("SVG 20000 x 10000 without a hint is bounded") << "big.svg" << QSize(20000, 10000) << 0 << QSize(2048, 1024);
    QTest::newRow("PNG 50 x 100 is enlarged") << "tall.png" << QSize(50, 100) << 128 << QSize(64, 128);
    QTest::newRow("PNG 300 x 150") << "wide.png" << QSize(300, 150) << 128 << QSize(128, 64);
    QTest::newRow("PNG without a hint") << "raw.png" << QSize(30, 20) << 0 << QSize(30, 20);
}

void TestLaundryGroup::pictures_load_at_their_hint()
{
    QFETCH(QString, name);
    QFETCH(QSize, file_size);
    QFETCH(int, hint);
    QFETCH(QSize, expected);
    const QString path = dir->filePath(name);
    if (name.endsWith(QStringLiteral(".png"))) {
        QImage image(file_size, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QVERIFY(image.save(path, "PNG"));
    } else {
        write_file(path, svg_of_size(file_size.width(), file_size.height()));
    }
    const QImage picture = load_symbol_pixmap(path, hint > 0 ? std::optional<int>(hint) : std::nullopt);
    QCOMPARE(picture.size(), expected);
    // Drawn, not just sized: the middle is the file's black.
    QCOMPARE(qAlpha(picture.pixel(expected.width() / 2, expected.height() / 2)), 255);
}

void TestLaundryGroup::unreadable_symbols_show_the_crossed_box_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("missing") << "missing.svg" << QByteArray();
    QTest::newRow("empty SVG") << "empty.svg" << QByteArray("");
    QTest::newRow("SVG Qt cannot read") << "broken.svg" << QByteArray("<svg><unclosed");
    QTest::newRow("empty PNG") << "empty.png" << QByteArray("");
    QTest::newRow("text named PNG") << "text.png" << QByteArray("not a picture");
}

void TestLaundryGroup::unreadable_symbols_show_the_crossed_box()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = dir->filePath(QStringLiteral("1 Lavagem/") + name);
    if (name != QStringLiteral("missing.svg"))
        write_file(path, bytes);
    QVERIFY(load_symbol_pixmap(path, 128).isNull());
    LaundrySymbolsGroupItem group({path});
    QCOMPARE(group._pixmaps.size(), 1);
    QCOMPARE(group._pixmaps.first(), laundry_symbol_placeholder());
    // Its path is kept as it was given and written back.
    const Record record = group.to_dict();
    QCOMPARE(QString::fromStdString(record.at("symbol_paths").at(0).get<std::string>()),
             name == QStringLiteral("missing.svg") ? path : QDir::toNativeSeparators(path));

    // The placeholder: a white box, a black frame and both diagonals.
    const QImage box = laundry_symbol_placeholder();
    QCOMPARE(box.size(), QSize(96, 96));
    QCOMPARE(QColor(box.pixel(48, 20)), QColor(Qt::white));
    QVERIFY(qGray(box.pixel(1, 48)) < 100);
    QVERIFY(qGray(box.pixel(48, 48)) < 100);
    QVERIFY(qGray(box.pixel(20, 20)) < 100 && qGray(box.pixel(76, 20)) < 100);
}

// Groups (undo, paste, opening a project) and repeated symbols draw each file
// once per size: the pictures share their pixels until the file changes.
void TestLaundryGroup::pictures_of_one_file_are_shared()
{
    const QString path = dir->filePath(QStringLiteral("1 Lavagem/shared.svg"));
    write_file(path, svg_of_size(100, 100));
    LaundrySymbolsGroupItem first({path, path, path});
    LaundrySymbolsGroupItem second({path});
    QCOMPARE(first._pixmaps.size(), 3);
    QCOMPARE(first._pixmaps.at(1).cacheKey(), first._pixmaps.at(0).cacheKey());
    QCOMPARE(second._pixmaps.at(0).cacheKey(), first._pixmaps.at(0).cacheKey());
    // Another size is another picture.
    QCOMPARE(load_symbol_pixmap(path, 92).size(), QSize(92, 92));

    // Missing files share the one crossed box.
    LaundrySymbolsGroupItem missing({QString(), dir->filePath(QStringLiteral("none.svg"))});
    QCOMPARE(missing._pixmaps.at(0).cacheKey(), laundry_symbol_placeholder().cacheKey());
    QCOMPARE(missing._pixmaps.at(1).cacheKey(), laundry_symbol_placeholder().cacheKey());

    // Rewritten, the file is drawn anew.
    write_file(path, svg_of_size(200, 100));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    LaundrySymbolsGroupItem changed({path});
    QCOMPARE(changed._pixmaps.at(0).size(), QSize(128, 64));
}

void TestLaundryGroup::resolve_paths_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("local");
    QTest::newRow("Windows path of another machine") << R"(C:\Program Files\Norvix\Assets\3 Secagem\Secar.svg)"
                                                     << "app/Assets/3 Secagem/Secar.svg";
    QTest::newRow("POSIX path of another machine") << "/opt/norvix/Assets/3 Secagem/Secar.svg"
                                                   << "app/Assets/3 Secagem/Secar.svg";
    QTest::newRow("mixed separators") << R"(D:/norvix\assets\4 Passadoria/Ferro.png)"
                                      << "app/assets/4 Passadoria/Ferro.png";
    QTest::newRow("unknown file stays as stored") << "/opt/norvix/Assets/3 Secagem/Outro.svg"
                                                  << "/opt/norvix/Assets/3 Secagem/Outro.svg";
    QTest::newRow("no category folder stays as stored") << "Secar.svg"
                                                        << "Secar.svg";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void TestLaundryGroup::resolve_paths()
{
    QFETCH(QString, stored);
    QFETCH(QString, local);
    write_file(dir->filePath(QStringLiteral("app/Assets/3 Secagem/Secar.svg")), svg_of_size(10, 10));
    // Only the lower-case folder holds this one.
    write_file(dir->filePath(QStringLiteral("app/assets/4 Passadoria/Ferro.png")), QByteArray("x"));
    const QString expected = local.startsWith(QStringLiteral("app/")) ? QDir::toNativeSeparators(dir->filePath(local)) : local;
    QCOMPARE(resolve_laundry_symbol_path(stored), expected);
}

void TestLaundryGroup::foreign_paths_are_saved_back_as_local()
{
    const QString local = dir->filePath(QStringLiteral("app/Assets/1 Lavagem/Lavar.svg"));
    write_file(local, svg_of_size(100, 100));
    // An existing path comes back in the system's normal form.
    QCOMPARE(resolve_laundry_symbol_path(dir->filePath(QStringLiteral("app/Assets/./1 Lavagem/Lavar.svg"))),
             QDir::toNativeSeparators(local));

    Record record = Record::parse(R"({"type": "laundry_symbols", "x": 5, "y": 6})");
    record["symbol_paths"] =
        Record::array({R"(C:\Users\ana\Norvix\Assets\1 Lavagem\Lavar.svg)", "/home/ana/norvix/Assets/1 Lavagem/Lavar.svg"});
    const auto group = LaundrySymbolsGroupItem::from_dict(record);
    const Record saved = group->to_dict();
    QCOMPARE(QString::fromStdString(saved.at("symbol_paths").at(0).get<std::string>()), QDir::toNativeSeparators(local));
    QCOMPARE(QString::fromStdString(saved.at("symbol_paths").at(1).get<std::string>()), QDir::toNativeSeparators(local));
    // The local files are drawn, not the placeholder.
    QCOMPARE(group->_pixmaps.first().size(), QSize(128, 128));
}

void TestLaundryGroup::painting_fills_white_and_draws_each_box()
{
    const QString black = dir->filePath(QStringLiteral("black.svg"));
    write_file(black, svg_of_size(100, 100));
    LaundrySymbolsGroupItem group({black, black, black});
    QImage image(QSize(110, 30), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.translate(2, 2);
    // The group forces smooth drawing on, whatever the painter had.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    group.paint(&painter, nullptr, nullptr);
    QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
    painter.end();
    // White where no symbol is, black inside the three boxes (at 20.47, 40.95, 61.42 wide 18.58).
    QCOMPARE(QColor(image.pixel(2 + 5, 2 + 9)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(2 + 95, 2 + 9)), QColor(Qt::white));
    for (int x : {30, 50, 70})
        QCOMPARE(QColor(image.pixel(2 + x, 2 + 9)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::red));
}

void TestLaundryGroup::canvas_adds_a_group()
{
    open_canvas();
    QSignalSpy changed(canvas.get(), &CanvasView::documentChanged);
    const int undo_before = canvas->editor()->undo_stack()->index();
    LaundrySymbolsGroupItem *group = canvas->add_laundry_symbol_group({QStringLiteral("/x/1 Lavagem/a.svg")});
    QVERIFY(group);
    QCOMPARE(canvas->editor()->undo_stack()->index(), undo_before + 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(canvas->selected_design_items(), QList<BaseDesignItem *>{group});
    const QPointF corner = canvas->label_item()->mapRectToScene(canvas->label_item()->rect()).topLeft();
    QCOMPARE(group->pos(), QPointF(std::max(0.0, corner.x() + 10), std::max(0.0, corner.y() + 10)));
    QCOMPARE(group->spacing_mm, 0.5);
    QCOMPARE(group->symbol_width_mm, 4.91625);
    QCOMPARE(group->min_group_width_mm, 26.58125);
    QCOMPARE(group->row_gap_mm, 5.5);
    QCOMPARE(canvas->to_document().items.size(), size_t(1));
}

void TestLaundryGroup::canvas_adds_nothing_for_no_paths()
{
    open_canvas();
    QSignalSpy changed(canvas.get(), &CanvasView::documentChanged);
    QVERIFY(!canvas->add_laundry_symbol_group({}));
    QVERIFY(!canvas->editor()->undo_stack()->canUndo());
    QCOMPARE(changed.count(), 0);
    QVERIFY(canvas->design_items().isEmpty());
}

void TestLaundryGroup::canvas_duplicates_pastes_and_undoes_groups()
{
    open_canvas();
    LaundrySymbolsGroupItem *group =
        canvas->add_laundry_symbol_group({QStringLiteral("/x/1 Lavagem/a.svg"), QStringLiteral("/x/2 Alvejamento/b.svg")});
    Record values = Record::object();
    values["custom_role"] = "care_symbols";
    values["custom_sequence"] = 4;
    group->set_properties(values);
    const Record original = group->to_dict();

    canvas->duplicate_selection();
    QList<BaseDesignItem *> selected = canvas->selected_design_items();
    QCOMPARE(selected.size(), 1);
    auto *copy = qgraphicsitem_cast<LaundrySymbolsGroupItem *>(selected.first());
    QVERIFY(copy && copy != group);
    Record expected = original;
    expected["x"] = original.at("x").get<double>() + 15;
    expected["y"] = original.at("y").get<double>() + 15;
    QCOMPARE(QString::fromStdString(copy->to_dict().dump()), QString::fromStdString(expected.dump()));

    canvas->copy_selection();
    canvas->paste_selection();
    QCOMPARE(canvas->design_items().size(), 3);
    auto *pasted = qgraphicsitem_cast<LaundrySymbolsGroupItem *>(canvas->selected_design_items().first());
    QVERIFY(pasted);
    QCOMPARE(pasted->pos(), copy->pos() + QPointF(15, 15));
    QCOMPARE(pasted->symbol_paths, group->symbol_paths);
    QCOMPARE(pasted->custom_sequence, 4);

    canvas->undo();
    canvas->undo();
    QCOMPARE(canvas->design_items().size(), 1);
    auto *restored = qgraphicsitem_cast<LaundrySymbolsGroupItem *>(canvas->design_items().first());
    QVERIFY(restored);
    QCOMPARE(QString::fromStdString(restored->to_dict().dump()), QString::fromStdString(original.dump()));
}

void TestLaundryGroup::double_click_requests_the_editor()
{
    open_canvas();
    LaundrySymbolsGroupItem *group = canvas->add_laundry_symbol_group({QStringLiteral("/x/1 Lavagem/a.svg")});
    QSignalSpy requested(canvas.get(), &CanvasView::laundryEditorRequested);
    const QPoint at = canvas->mapFromScene(group->mapToScene(group->rect.center()));
    QTest::mouseDClick(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.first().first().value<BaseDesignItem *>(), static_cast<BaseDesignItem *>(group));
    // Nothing else opens: no modal dialog is left behind.
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestLaundryGroup)
#include "test_laundry_group.moc"
