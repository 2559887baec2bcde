// The records design items keep between changes: whatever route changes an
// item, the design read afterwards is the one its items write afresh; undo
// and redo, which keep the items that did not change, give what loading the
// step's design gives; and the unsaved-changes comparison of kept records
// agrees with comparing canonical texts.
#include "support/probe_item.h"

#include "base/nvx_error.h"
#include "editor/barcode_item.h"
#include "editor/design_records.h"
#include "editor/document_editor.h"
#include "editor/frame_item.h"
#include "editor/image_item.h"
#include "editor/item_kinds.h"
#include "editor/label_scene.h"
#include "editor/laundry_symbols_group_item.h"
#include "editor/qr_code_item.h"
#include "editor/text_item.h"
#include "model/json_text.h"

#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

const QStringList KINDS{"text", "frame", "image", "barcode", "qrcode", "laundry_symbols"};

// The exact text of a design: key order and number spelling included.
QByteArray text_of(const Document &document) { return json_text::indented(document.to_dict()); }

// The design as its items write it now, bypassing any kept record.
Document fresh_document(const LabelScene &scene)
{
    Document document;
    document.config = scene.config();
    for (const BaseDesignItem *item : scene.design_items())
        document.items.push_back(item->to_dict());
    return document;
}

// The design a load of `document` gives.
QByteArray loaded_text(const Document &document)
{
    LabelScene scene;
    scene.load_document(document);
    return text_of(scene.to_document());
}

Record record_of(std::initializer_list<std::pair<const char *, Record>> members)
{
    Record record = Record::object();
    for (const auto &[key, value] : members)
        record[key] = value;
    return record;
}

// Whether records of `kind` hold a custom_sequence.
bool has_sequence(const QString &kind) { return kind == "text" || kind == "laundry_symbols"; }

// One record of `kind` near `x`, `y`; the image and the symbols point at `picture`.
Record kind_record(const QString &kind, double x, double y, const QString &picture)
{
    Record record = record_of({{"type", kind.toStdString()}, {"x", x}, {"y", y}});
    if (has_sequence(kind))
        record["custom_sequence"] = 5;
    if (kind == "text")
        record["text"] = "LOTE 7";
    else if (kind == "frame")
        record.update(record_of({{"w", 80.0}, {"h", 50.0}}));
    else if (kind == "image")
        record.update(record_of({{"w", 60.0}, {"h", 40.0}, {"path", picture.toStdString()}}));
    else if (kind == "barcode")
        record.update(record_of({{"w", 220.0}, {"h", 90.0}, {"barcode_kind", "EAN13"}, {"value", "789123456789"}}));
    else if (kind == "qrcode")
        record.update(record_of({{"w", 60.0}, {"h", 60.0}, {"value", "https://example.com"}}));
    else
        record["symbol_paths"] = Record::array({picture.toStdString(), picture.toStdString()});
    return record;
}

// A scene press and release at `scene_pos`, without moving.
void click_scene(LabelScene &scene, const QPointF &scene_pos)
{
    for (QEvent::Type type : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseRelease}) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scene_pos);
        event.setButton(Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMousePress ? Qt::LeftButton : Qt::NoButton);
        event.setButtonDownScenePos(Qt::LeftButton, scene_pos);
        QCoreApplication::sendEvent(&scene, &event);
    }
}

using Change = std::function<void(LabelScene &, BaseDesignItem *)>;

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Record)

class TestKeptRecords : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString picture;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        picture = dir.filePath(QStringLiteral("quadrado.png"));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        QVERIFY(image.save(picture));
    }

    // Every kind, changed by every route that reaches it, with its record
    // kept beforehand: the design read afterwards is what the items write.
    void changed_item_never_reads_back_its_old_record_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Change>("change");
        const Record properties = record_of({{"text", "OUTRO"},
                                             {"line_width_h", 3.0},
                                             {"keep_ratio", false},
                                             {"value", "987654321098"},
                                             {"show_text", false},
                                             {"row_alignment", "left"},
                                             {"custom_role", "grade"},
                                             {"custom_sequence", 4}});
        for (const QString &kind : KINDS) {
            const auto row = [&](const char *route, const Change &change) {
                QTest::addRow("%s, %s", qPrintable(kind), route) << kind << change;
            };
            row("set_properties", [properties](LabelScene &, BaseDesignItem *item) { item->set_properties(properties); });
            row("rotation", [](LabelScene &, BaseDesignItem *item) { item->set_properties(record_of({{"rotation", 270}})); });
            row("move", [](LabelScene &, BaseDesignItem *item) { item->moveBy(7, 3); });
            row("setPos", [](LabelScene &, BaseDesignItem *item) { item->setPos(item->pos() + QPointF(0, 11)); });
            if (kind != "text") {
                // The top-left handle moves the origin and resizes.
                row("resize by handle", [](LabelScene &, BaseDesignItem *item) {
                    item->resize_with_handle(Handle::TopLeft, item->content_rect().topLeft() - QPointF(25, 15));
                });
            }
            row("custom_role assigned", [](LabelScene &, BaseDesignItem *item) {
                item->custom_role = QStringLiteral("manufacturer_cnpj");
                item->invalidate_record();
            });
            if (has_sequence(kind)) {
                row("custom_sequence setter", [](LabelScene &, BaseDesignItem *item) { item->set_custom_sequence(9); });
                // The release of a click clears the sequence.
                row("click", [](LabelScene &scene, BaseDesignItem *item) {
                    QCOMPARE(item->custom_sequence, 5);
                    click_scene(scene, item->mapToScene(QPointF(2, item->content_rect().height() / 2)));
                    QCOMPARE(item->custom_sequence, 0);
                });
            }
            if (kind == "text") {
                row("fields and _apply_font", [](LabelScene &, BaseDesignItem *item) {
                    auto *text = static_cast<TextItem *>(item);
                    text->text = QStringLiteral("DIRETO");
                    text->font_size = 20;
                    text->_apply_font();
                });
            }
            if (kind == "barcode") {
                row("kind assigned", [](LabelScene &, BaseDesignItem *item) {
                    auto *barcode = static_cast<BarcodeItem *>(item);
                    barcode->barcode_kind = QStringLiteral("Code128Auto");
                    barcode->title = barcode->barcode_kind;
                    barcode->invalidate_record();
                });
            }
        }
    }

    void changed_item_never_reads_back_its_old_record()
    {
        QFETCH(QString, kind);
        QFETCH(Change, change);
        LabelScene scene;
        Document design;
        design.items = {kind_record("text", 300, 200, picture), kind_record(kind, 40, 30, picture)};
        scene.load_document(design);
        BaseDesignItem *item = nullptr;
        for (BaseDesignItem *candidate : scene.design_items())
            if (candidate->item_type() == kind && candidate->pos() == QPointF(40, 30))
                item = candidate;
        QVERIFY(item);
        const QByteArray before = text_of(scene.to_document());
        QCOMPARE(before, text_of(fresh_document(scene)));

        change(scene, item);
        if (QTest::currentTestFailed())
            return;

        const QByteArray after = text_of(fresh_document(scene));
        QVERIFY2(after != before, "the route changed nothing");
        QCOMPARE(text_of(scene.to_document()), after);
        QCOMPARE(text_of(scene.records().to_document()), after);
        QCOMPARE(json_text::indented(*item->record()), json_text::indented(item->to_dict()));
    }

    // A step undone and redone gives the design a load of the step's design
    // gives, item for item and in the same stacking order; the items whose
    // record did not change stay the same items.
    void undo_and_redo_give_what_a_load_gives_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("items_stay");
        QTest::addColumn<bool>("with_probe");
        const auto at = [](LabelScene &scene, int index) { return scene.design_items().at(index); };
        QTest::newRow("one moved") << Change([](LabelScene &, BaseDesignItem *item) { item->moveBy(10, 0); }) << true << false;
        QTest::newRow("new properties") << Change([](LabelScene &, BaseDesignItem *item) {
            item->set_properties(record_of({{"rotation", 90}, {"custom_role", "grade"}}));
        }) << true << false;
        QTest::newRow("one removed") << Change([](LabelScene &scene, BaseDesignItem *item) { scene.remove_design_items({item}); })
                                     << true << false;
        QTest::newRow("top and bottom removed") << Change([at](LabelScene &scene, BaseDesignItem *) {
            scene.remove_design_items({at(scene, 0), at(scene, scene.design_items().size() - 1)});
        }) << true << false;
        QTest::newRow("text added") << Change([](LabelScene &scene, BaseDesignItem *) {
            scene.add_design_item(std::make_unique<TextItem>(QStringLiteral("NOVO")))->setPos(5, 5);
        }) << true << false;
        QTest::newRow("frame added") << Change([](LabelScene &scene, BaseDesignItem *) {
            scene.add_design_item(std::make_unique<FrameItem>(QRectF(0, 0, 30, 30)))->setPos(9, 9);
        }) << true << false;
        QTest::newRow("several kinds changed") << Change([at](LabelScene &scene, BaseDesignItem *item) {
            item->moveBy(0, 4);
            at(scene, 0)->set_properties(record_of({{"custom_sequence", 3}}));
            scene.remove_design_items({at(scene, 5)});
        }) << true << false;
        QTest::newRow("new configuration") << Change([](LabelScene &scene, BaseDesignItem *) {
            LabelConfig config = scene.config();
            config.width_mm = 80;
            config.duplex_mode = true;
            scene.set_config(config);
        }) << true << false;
        // A z value is no part of a record: the load gives every item its
        // kind's own again, and with it the order of the step.
        QTest::newRow("restacked") << Change([at](LabelScene &scene, BaseDesignItem *) { at(scene, 3)->setZValue(5); }) << false
                                   << false;
        // A load leaves out an item of no known kind, one that was there and one that came.
        QTest::newRow("item no load builds, kept")
            << Change([](LabelScene &, BaseDesignItem *item) { item->moveBy(10, 0); }) << true << true;
        QTest::newRow("item no load builds, added")
            << Change([](LabelScene &scene, BaseDesignItem *) { scene.addItem(new ProbeItem(QRectF(0, 0, 10, 10))); }) << true
            << false;
    }

    void undo_and_redo_give_what_a_load_gives()
    {
        QFETCH(Change, change);
        QFETCH(bool, items_stay);
        QFETCH(bool, with_probe);
        LabelScene scene;
        DocumentEditor editor(&scene);
        Document design;
        double x = 10;
        for (const QString &kind : KINDS) {
            design.items.push_back(kind_record(kind, x, 20, picture));
            x += 25;
        }
        design.items.push_back(kind_record("frame", 70, 70, picture));
        design.items.push_back(kind_record("text", 90, 110, picture));
        scene.load_document(design);
        BaseDesignItem *target = scene.design_items().at(2);
        if (with_probe)
            scene.addItem(new ProbeItem(QRectF(0, 0, 10, 10)));

        const Document before = scene.to_document();
        QHash<BaseDesignItem *, std::shared_ptr<const Record>> kept;
        for (BaseDesignItem *item : scene.design_items())
            kept.insert(item, item->record());
        editor.edit(QStringLiteral("alterar"), [&] { change(scene, target); });
        const Document after = scene.to_document();
        QVERIFY(after != before);
        QCOMPARE(editor.undo_stack()->count(), 1);
        // The items whose record the change left alone (and that a load builds).
        QSet<BaseDesignItem *> unchanged;
        for (BaseDesignItem *item : scene.design_items())
            if (kept.contains(item) && kept.value(item) == item->record() && item->item_type() != "probe")
                unchanged.insert(item);

        QSignalSpy restored(&editor, &DocumentEditor::restored);
        QSignalSpy changed(&editor, &DocumentEditor::changed);
        editor.undo();
        QCOMPARE(restored.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(text_of(scene.to_document()), loaded_text(before));
        QCOMPARE(text_of(scene.to_document()), text_of(fresh_document(scene)));
        const QList<BaseDesignItem *> now = scene.design_items();
        if (items_stay)
            for (BaseDesignItem *item : unchanged)
                QVERIFY(now.contains(item));

        editor.redo();
        QCOMPARE(restored.count(), 2);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(text_of(scene.to_document()), loaded_text(after));
        QCOMPARE(text_of(scene.to_document()), text_of(fresh_document(scene)));

        // Undone again from what redo put back.
        editor.undo();
        QCOMPARE(text_of(scene.to_document()), loaded_text(before));
    }

    // Between the start of a step (a press) and its end (the release) the
    // design may change without any item forgetting its record; every such
    // change still makes a step, and a press that changes nothing none.
    void every_change_between_press_and_release_is_seen_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("step");
        QTest::newRow("nothing") << Change([](LabelScene &, BaseDesignItem *) {}) << false;
        QTest::newRow("selection only") << Change([](LabelScene &, BaseDesignItem *item) { item->setSelected(true); }) << false;
        QTest::newRow("moved") << Change([](LabelScene &, BaseDesignItem *item) { item->moveBy(1, 0); }) << true;
        QTest::newRow("added") << Change([](LabelScene &scene, BaseDesignItem *) { scene.addItem(new TextItem); }) << true;
        QTest::newRow("deleted") << Change([](LabelScene &, BaseDesignItem *item) { delete item; }) << true;
        QTest::newRow("removed, kept alive") << Change([](LabelScene &scene, BaseDesignItem *item) {
            scene.removeItem(item);
            scene.addItem(new FrameItem);
            delete item;
        }) << true;
        QTest::newRow("new configuration") << Change([](LabelScene &scene, BaseDesignItem *) {
            LabelConfig config = scene.config();
            config.columns = 3;
            scene.set_config(config);
        }) << true;
        QTest::newRow("seam margin") << Change([](LabelScene &scene, BaseDesignItem *) { scene.set_seam_margin_mm(2); }) << true;
        QTest::newRow("restacked") << Change([](LabelScene &scene, BaseDesignItem *) {
            scene.design_items().last()->setZValue(3);
        }) << true;
    }

    void every_change_between_press_and_release_is_seen()
    {
        QFETCH(Change, change);
        QFETCH(bool, step);
        LabelScene scene;
        DocumentEditor editor(&scene);
        Document design;
        design.items = {kind_record("text", 10, 10, picture), kind_record("qrcode", 60, 20, picture),
                        kind_record("barcode", 90, 40, picture)};
        scene.load_document(design);
        const Document before = scene.to_document();

        editor.push_snapshot(QStringLiteral("mover"));
        change(scene, scene.design_items().at(1));
        editor.notify_changed();

        QCOMPARE(editor.undo_stack()->count(), step ? 1 : 0);
        if (!step)
            return;
        QVERIFY(*editor.undo_restores() == before);
        const Document after = fresh_document(scene);
        editor.undo();
        QCOMPARE(text_of(scene.to_document()), loaded_text(before));
        editor.redo();
        QCOMPARE(text_of(scene.to_document()), loaded_text(after));
    }

    // The same items in the same order keep the selection they have when
    // undone; when items came or went, the step's own selection comes back.
    // Items that stay lose a selection they should not have.
    void undo_restores_the_selection_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("moved: the selection now") << false << QList<int>{2};
        QTest::newRow("removed: the step's selection") << true << QList<int>{0, 1};
    }

    void undo_restores_the_selection()
    {
        QFETCH(bool, remove);
        QFETCH(QList<int>, expected);
        LabelScene scene;
        DocumentEditor editor(&scene);
        Document design;
        for (int i = 0; i < 4; ++i)
            design.items.push_back(kind_record("text", 10 + 30 * i, 20, picture));
        scene.load_document(design);
        QList<BaseDesignItem *> items = scene.design_items();
        items[0]->setSelected(true);
        items[1]->setSelected(true);

        editor.edit(QStringLiteral("alterar"), [&] {
            scene.clear_selection_of_items();
            items[2]->setSelected(true);
            if (remove)
                scene.remove_design_items({items[3]});
            else
                items[3]->moveBy(5, 5);
        });
        QSignalSpy selection(&scene, &QGraphicsScene::selectionChanged);
        editor.undo();

        QCOMPARE(editor.selected_indices(), expected);
        QList<int> selected;
        items = scene.design_items();
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->isSelected())
                selected << i;
        QCOMPARE(selected, expected);
        QCOMPARE(selection.count(), remove ? 1 : 0);
    }

    // A record that cannot be built again leaves the design as it is.
    void undo_of_a_record_that_cannot_be_built_changes_nothing()
    {
        LabelScene scene;
        DocumentEditor editor(&scene);
        Document design;
        design.items = {kind_record("text", 10, 10, picture), kind_record("frame", 40, 40, picture)};
        scene.load_document(design);
        DesignRecords broken = scene.records();
        Record bad = *broken.items[0];
        bad["font_size"] = "grande";
        broken.items[0] = std::make_shared<const Record>(bad);
        scene.design_items().at(1)->moveBy(3, 3);
        const QByteArray now = text_of(scene.to_document());
        const QList<BaseDesignItem *> items = scene.design_items();

        QVERIFY_THROWS_EXCEPTION(NvxError, scene.restore_design(broken));
        QCOMPARE(text_of(scene.to_document()), now);
        QCOMPARE(scene.design_items(), items);
    }

    // The unsaved-changes comparison says what comparing the canonical texts
    // of both designs says; the undo comparison what Document::operator== says.
    void comparisons_agree_with_texts_and_documents_data()
    {
        QTest::addColumn<Record>("a");
        QTest::addColumn<Record>("b");
        QTest::addColumn<bool>("same_text");
        QTest::addColumn<bool>("same_design");
        const Record base = record_of({{"type", "text"}, {"x", 1.5}, {"y", 0.0}, {"font_size", 8}});
        const auto with = [&](const char *key, const Record &value) {
            Record changed = base;
            changed[key] = value;
            return changed;
        };
        QTest::newRow("same values") << base << Record(base) << true << true;
        QTest::newRow("keys in another order")
            << base << record_of({{"font_size", 8}, {"y", 0.0}, {"x", 1.5}, {"type", "text"}}) << true << true;
        QTest::newRow("whole real against integer") << base << with("font_size", 8.0) << false << true;
        QTest::newRow("-0.0 against 0.0") << base << with("y", -0.0) << false << true;
        QTest::newRow("unsigned against signed") << base << with("font_size", 8u) << true << true;
        QTest::newRow("another real") << base << with("x", 1.5000000000000002) << false << false;
        QTest::newRow("another text") << with("type", "frame") << base << false << false;
        QTest::newRow("one key more") << base << with("bold", true) << false << false;
        QTest::newRow("true against 1") << with("bold", true) << with("bold", 1) << false << false;
        QTest::newRow("same lists") << with("symbol_paths", Record::array({"a", "b"}))
                                    << with("symbol_paths", Record::array({"a", "b"})) << true << true;
        QTest::newRow("lists in another order") << with("symbol_paths", Record::array({"a", "b"}))
                                                << with("symbol_paths", Record::array({"b", "a"})) << false << false;
        QTest::newRow("nested objects in another order")
            << with("extra", record_of({{"p", 1}, {"q", 2}})) << with("extra", record_of({{"q", 2}, {"p", 1}})) << true << true;
        QTest::newRow("null against a real that is not finite")
            << with("x", nullptr) << with("x", std::numeric_limits<double>::infinity()) << true << false;
    }

    void comparisons_agree_with_texts_and_documents()
    {
        QFETCH(Record, a);
        QFETCH(Record, b);
        QFETCH(bool, same_text);
        QFETCH(bool, same_design);
        DesignRecords first;
        DesignRecords second;
        first.items = {std::make_shared<const Record>(a), std::make_shared<const Record>(a)};
        second.items = {first.items[0], std::make_shared<const Record>(b)};
        const Document one = first.to_document();
        const Document other = second.to_document();
        QCOMPARE(json_text::canonical(one.to_dict()) == json_text::canonical(other.to_dict()), same_text);
        QCOMPARE(first.same_text(second), same_text);
        QCOMPARE(second.same_text(first), same_text);
        QCOMPARE(one == other, same_design);
        QCOMPARE(first == second, same_design);
    }

    // The configuration takes part in both comparisons.
    void configuration_is_compared()
    {
        DesignRecords first;
        DesignRecords second;
        second.config.seam_margin_mm = -0.0;
        QVERIFY(!first.same_text(second));
        QVERIFY(first == second);
        second.config.seam_margin_mm = 0.0;
        QVERIFY(first.same_text(second));
        second.config.columns = 2;
        QVERIFY(!first.same_text(second));
        QVERIFY(first != second);
        first.items.push_back(std::make_shared<const Record>(Record::object()));
        second.config = first.config;
        QVERIFY(!first.same_text(second));
        QVERIFY(first != second);
    }
};

QTEST_MAIN(TestKeptRecords)
#include "test_kept_records.moc"
