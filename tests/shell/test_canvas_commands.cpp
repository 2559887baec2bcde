// The canvas's editing commands on a real scene: undo, clipboard, duplicate,
// delete with its question, the text tool, Shift-click, centring,
// distribution, and the round trip of the scene through a Document.
#include "support/modal_driver.h"
#include "support/probe_item.h"

#include "dialogs/text_properties_dialog.h"
#include "editor/canvas_view.h"
#include "editor/label_scene.h"
#include "editor/text_item.h"
#include "model/document.h"
#include "model/project_io.h"
#include "model/record_values.h"
#include "shell/property_editor.h"

#include <QClipboard>
#include <QGraphicsRectItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Stands in for the main window: counts the change notifications.
class HostWindow : public QWidget {
public:
    int marks = 0;
};

QStringList texts_of(const QList<BaseDesignItem *> &items)
{
    QStringList texts;
    for (BaseDesignItem *item : items)
        if (auto *text = qgraphicsitem_cast<TextItem *>(item))
            texts << text->text;
    return texts;
}

QList<QPointF> positions_of(const QList<BaseDesignItem *> &items)
{
    QList<QPointF> positions;
    for (BaseDesignItem *item : items)
        positions << item->pos();
    std::sort(positions.begin(), positions.end(),
              [](const QPointF &a, const QPointF &b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    return positions;
}

} // namespace

class TestCanvasCommands : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HostWindow> host;
    CanvasView *canvas = nullptr;

    TextItem *add_text(const QString &text, const QPointF &pos)
    {
        auto *item = new TextItem(text);
        canvas->scene_obj->addItem(item);
        item->setPos(pos);
        return item;
    }

    // A probe whose scene bounding rectangle is exactly `scene_rect`.
    ProbeItem *add_box(const QRectF &scene_rect)
    {
        auto *probe = new ProbeItem(QRectF(QPointF(0, 0), scene_rect.size()), 0);
        canvas->scene_obj->addItem(probe);
        probe->setPos(scene_rect.topLeft());
        return probe;
    }

    QPoint viewport_point(const QPointF &scene_point) const { return canvas->mapFromScene(scene_point); }

private slots:
    void init()
    {
        host = std::make_unique<HostWindow>();
        auto *layout = new QVBoxLayout(host.get());
        canvas = new CanvasView;
        new PropertyEditor(canvas);
        layout->addWidget(canvas);
        QObject::connect(canvas, &CanvasView::documentChanged, host.get(), [this] { ++host->marks; });
        host->resize(1100, 800);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QGuiApplication::clipboard()->clear();
    }

    void cleanup()
    {
        // A failed test may leave a dialog driver armed; let it run out first.
        if (QTest::currentTestFailed())
            QTest::qWait(5200);
        host.reset();
        canvas = nullptr;
    }

    void undo_with_an_empty_stack_does_nothing()
    {
        add_text(QStringLiteral("fica"), QPointF(20, 30));
        const Document before = canvas->to_document();
        QSignalSpy view_state(canvas, &CanvasView::viewStateChanged);
        QSignalSpy changed(canvas, &CanvasView::selectionChangedDetailed);

        canvas->undo();

        QCOMPARE(canvas->to_document(), before);
        QCOMPARE(view_state.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(host->marks, 0);
    }

    void only_the_last_fifty_changes_undo()
    {
        for (int change = 1; change <= 51; ++change) {
            canvas->push_undo_state();
            canvas->scene_obj->set_seam_margin_mm(change);
        }
        QCOMPARE(canvas->editor()->undo_stack()->index(), 50);

        for (int step = 0; step < 50; ++step)
            canvas->undo();
        QCOMPARE(canvas->config().seam_margin_mm, 1.0);
        QVERIFY(!canvas->editor()->undo_stack()->canUndo());
        QCOMPARE(host->marks, 50);

        canvas->undo();
        QCOMPARE(canvas->config().seam_margin_mm, 1.0);
    }

    // Redo brings back, step by step, what undo replaced.
    void redo_restores_what_undo_replaced()
    {
        canvas->add_centered_text_item(QStringLiteral("A"));
        canvas->add_centered_text_item(QStringLiteral("B"));
        const Document two = canvas->to_document();
        canvas->redo(); // nothing undone yet
        QCOMPARE(canvas->to_document(), two);

        canvas->undo();
        canvas->undo();
        QVERIFY(canvas->design_items().isEmpty());
        const int marks = host->marks;
        canvas->redo();
        QCOMPARE(texts_of(canvas->design_items()), QStringList{"A"});
        canvas->redo();
        QCOMPARE(canvas->to_document(), two);
        QCOMPARE(host->marks, marks + 2);
        canvas->redo(); // nothing left to redo
        QCOMPARE(canvas->to_document(), two);

        // And undo goes back over the redone steps.
        canvas->undo();
        QCOMPARE(texts_of(canvas->design_items()), QStringList{"A"});
    }

    // What could be redone is dropped by any change made after the undo; a
    // click that changes nothing keeps it.
    void a_new_change_clears_redo_data()
    {
        QTest::addColumn<QString>("after_undo");
        QTest::addColumn<bool>("redone");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("a click without a move") << "click" << true;
        QTest::newRow("selection only") << "select" << true;
        QTest::newRow("a new text") << "text" << false;
        QTest::newRow("a move") << "move" << false;
        QTest::newRow("the seam margin") << "seam" << false;
    }

    void a_new_change_clears_redo()
    {
        QFETCH(QString, after_undo);
        QFETCH(bool, redone);
        TextItem *kept = canvas->add_centered_text_item(QStringLiteral("fica"));
        canvas->add_centered_text_item(QStringLiteral("desfeito"));
        canvas->undo();
        kept = qgraphicsitem_cast<TextItem *>(canvas->design_items().first());

        if (after_undo == QLatin1String("click")) {
            QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, viewport_point(kept->sceneBoundingRect().center()));
        } else if (after_undo == QLatin1String("select")) {
            kept->setSelected(true);
        } else if (after_undo == QLatin1String("text")) {
            canvas->add_centered_text_item(QStringLiteral("novo"));
        } else if (after_undo == QLatin1String("move")) {
            canvas->push_undo_state();
            kept->moveBy(20, 0);
        } else if (after_undo == QLatin1String("seam")) {
            canvas->push_undo_state();
            canvas->scene_obj->set_seam_margin_mm(3);
        }
        const Document before_redo = canvas->to_document();
        canvas->redo();
        QCOMPARE(texts_of(canvas->design_items()).contains(QStringLiteral("desfeito")), redone);
        if (!redone) {
            QCOMPARE(canvas->to_document(), before_redo);
            QVERIFY(!canvas->editor()->undo_stack()->canRedo());
        }
    }

    void only_the_last_fifty_changes_redo()
    {
        for (int change = 1; change <= 51; ++change) {
            canvas->push_undo_state();
            canvas->scene_obj->set_seam_margin_mm(change);
        }
        for (int step = 0; step < 51; ++step)
            canvas->undo();
        QCOMPARE(canvas->config().seam_margin_mm, 1.0);
        QCOMPARE((canvas->editor()->undo_stack()->count() - canvas->editor()->undo_stack()->index()), 50);
        for (int step = 0; step < 51; ++step)
            canvas->redo();
        QCOMPARE(canvas->config().seam_margin_mm, 51.0);
        QCOMPARE(canvas->editor()->undo_stack()->index(), 50);
    }

    // Undo and redo select the items that come back, so that copy and
    // duplicate right afterwards act on them.
    void undo_and_redo_keep_the_selection_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("selected_after_undo");
        QTest::addColumn<QStringList>("selected_after_redo");
        QTest::newRow("moved") << "move" << QStringList{"B"} << QStringList{"B"};
        QTest::newRow("deleted") << "delete" << QStringList{"B"} << QStringList();
        QTest::newRow("duplicated") << "duplicate" << QStringList{"B"} << QStringList{"B"};
        QTest::newRow("new properties") << "properties" << QStringList{"B"} << QStringList{"B"};
    }

    void undo_and_redo_keep_the_selection()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, selected_after_undo);
        QFETCH(QStringList, selected_after_redo);
        add_text(QStringLiteral("A"), QPointF(20, 20));
        TextItem *b = add_text(QStringLiteral("B"), QPointF(120, 20));
        add_text(QStringLiteral("C"), QPointF(220, 20));
        b->setSelected(true);

        if (change == QLatin1String("move")) {
            canvas->push_undo_state();
            b->moveBy(0, 40);
        } else if (change == QLatin1String("delete")) {
            when_modal_appears([](QWidget *modal) { click_button(modal, QStringLiteral("Sim")); });
            canvas->delete_selection_confirmed();
        } else if (change == QLatin1String("duplicate")) {
            canvas->duplicate_selection();
        } else if (change == QLatin1String("properties")) {
            canvas->push_undo_state();
            b->set_properties(Record{{"bold", true}});
        }

        canvas->undo();
        QCOMPARE(texts_of(canvas->selected_design_items()), selected_after_undo);
        canvas->copy_selection();
        QCOMPARE(QGuiApplication::clipboard()->text().contains(QStringLiteral("\"text\": \"B\"")),
                 !selected_after_undo.isEmpty());

        canvas->redo();
        QStringList selected = texts_of(canvas->selected_design_items());
        selected.removeDuplicates();
        QCOMPARE(selected, selected_after_redo);
    }

    void redo_keys_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Ctrl+Y") << QKeySequence(QStringLiteral("Ctrl+Y"));
        QTest::newRow("Ctrl+Shift+Z") << QKeySequence(QStringLiteral("Ctrl+Shift+Z"));
    }

    void redo_keys()
    {
        QFETCH(QKeySequence, keys);
        canvas->add_centered_text_item(QStringLiteral("A"));
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(canvas->design_items().isEmpty());
        QTest::keySequence(canvas, keys);
        QCOMPARE(texts_of(canvas->design_items()), QStringList{"A"});
    }

    // Steps that change nothing are not kept: repeated snapshots of the same
    // design, and a click on an item that does not move it.
    void a_step_that_changes_nothing_is_not_kept()
    {
        TextItem *item = add_text(QStringLiteral("clique"), QPointF(40, 50));
        canvas->push_undo_state();
        canvas->push_undo_state();
        canvas->notify_document_changed();
        QVERIFY(!canvas->editor()->undo_stack()->canUndo());

        const QPoint at = viewport_point(item->sceneBoundingRect().center());
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(item->isSelected());
        QVERIFY(!canvas->editor()->undo_stack()->canUndo());

        canvas->push_undo_state();
        item->moveBy(30, 0);
        canvas->notify_document_changed();
        QCOMPARE(canvas->editor()->undo_stack()->index(), 1);
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, viewport_point(item->sceneBoundingRect().center()));
        QCOMPARE(canvas->editor()->undo_stack()->index(), 1);
        canvas->undo();
        QCOMPARE(canvas->design_items().first()->pos(), QPointF(40, 50));
        QVERIFY(!canvas->editor()->undo_stack()->canUndo());
    }

    void paste_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<QPointF>>("positions");
        using P = QList<QPointF>;
        QTest::newRow("not JSON") << "abc" << false << QStringList() << P();
        QTest::newRow("an object, not a list") << R"({"type": "text"})" << false << QStringList() << P();
        // Nothing added: no undo step, though the selection is replaced.
        QTest::newRow("empty list") << "[]" << false << QStringList() << P();
        QTest::newRow("no x and y") << R"([{"type": "text", "text": "A"}])" << true << QStringList{"A"} << P{{15, 15}};
        QTest::newRow("x and y as numbers and text")
            << R"([{"type": "text", "text": "A", "x": 10, "y": "20.5"}])" << true << QStringList{"A"} << P{{25, 35.5}};
        QTest::newRow("elements that are no objects and kinds that are unknown")
            << R"([1, "x", {"type": "mystery"}, {"text": "no type"}, {"type": "text", "text": "B", "x": 5, "y": 5}])" << true
            << QStringList{"B"} << P{{20, 20}};
        QTest::newRow("a record that cannot be built ends the paste")
            << R"([{"type": "text", "text": "A"}, {"type": "text", "font_size": "big"}, {"type": "text", "text": "C"}])" << true
            << QStringList{"A"} << P{{15, 15}};
        QTest::newRow("a position that is no number ends the paste")
            << R"([{"type": "text", "text": "A"}, {"type": "text", "x": "left"}, {"type": "text", "text": "C"}])" << true
            << QStringList{"A"} << P{{15, 15}};
    }

    void paste()
    {
        QFETCH(QString, clipboard);
        QFETCH(bool, snapshot);
        QFETCH(QStringList, texts);
        QFETCH(QList<QPointF>, positions);
        TextItem *existing = add_text(QStringLiteral("antes"), QPointF(150, 100));
        existing->setSelected(true);
        QGuiApplication::clipboard()->setText(clipboard);

        canvas->paste_selection();

        QCOMPARE(canvas->editor()->undo_stack()->index(), snapshot ? 1 : 0);
        if (snapshot)
            QCOMPARE(int(canvas->editor()->undo_restores()->items.size()), 1);
        QList<BaseDesignItem *> selected = canvas->selected_design_items();
        selected.removeAll(existing);
        QCOMPARE(texts_of(selected), texts);
        QCOMPARE(positions_of(selected), positions);
        QCOMPARE(canvas->design_items().size(), 1 + texts.size());
        // Anything that parsed as a list replaces the selection, and the window hears of it.
        const bool parsed_as_list = clipboard.startsWith(QLatin1Char('['));
        QCOMPARE(existing->isSelected(), !parsed_as_list);
        QCOMPARE(host->marks, parsed_as_list ? 1 : 0);
    }

    // A design opens again only with at most 10,000 items: pasting and
    // duplicating fill the room that is left and say what they left out.
    void paste_and_duplicate_stop_at_the_item_limit()
    {
        Document document;
        for (int i = 0; i < record_values::MAX_DESIGN_ITEMS - 1; ++i)
            document.items.push_back(Record{{"type", "frame"}, {"x", 10.0}, {"y", 10.0}, {"w", 40.0}, {"h", 30.0}});
        canvas->load_document(document);
        QGuiApplication::clipboard()->setText(
            QStringLiteral("[{\"type\": \"frame\", \"x\": 5, \"y\": 5}, {\"type\": \"frame\", \"x\": 50, \"y\": 5}]"));
        const auto expect_warning = [](QStringList *texts) {
            when_modal_appears([texts](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                texts->append(box ? box->windowTitle() + QLatin1Char('|') + box->text() : QStringLiteral("outra janela"));
                modal->close();
            });
        };

        QStringList warnings;
        expect_warning(&warnings);
        canvas->paste_selection();
        QCOMPARE(int(canvas->design_items().size()), record_values::MAX_DESIGN_ITEMS);
        QCOMPARE(canvas->selected_design_items().size(), 1);
        QCOMPARE(warnings, QStringList{QStringLiteral("Limite de itens|A etiqueta chegou ao máximo de 10.000 itens; "
                                                      "os itens que faltavam não foram colados.")});
        QCOMPARE(canvas->editor()->undo_stack()->index(), 1);
        QVERIFY(ProjectIO::parse(ProjectIO::file_text(canvas->to_document())).items.size()
                == std::size_t(record_values::MAX_DESIGN_ITEMS));

        // Full: nothing is added and nothing is left to undo.
        warnings.clear();
        expect_warning(&warnings);
        canvas->duplicate_selection();
        QCOMPARE(int(canvas->design_items().size()), record_values::MAX_DESIGN_ITEMS);
        QCOMPARE(warnings, QStringList{QStringLiteral("Limite de itens|A etiqueta chegou ao máximo de 10.000 itens; "
                                                      "os itens que faltavam não foram duplicados.")});
        QCOMPARE(canvas->editor()->undo_stack()->index(), 1);
    }

    void pasting_twice_puts_the_copies_on_top_of_each_other()
    {
        add_text(QStringLiteral("Ação"), QPointF(10, 20))->setSelected(true);
        canvas->copy_selection();
        canvas->paste_selection();
        canvas->paste_selection();
        QCOMPARE(positions_of(canvas->design_items()), (QList<QPointF>{{10, 20}, {25, 35}, {25, 35}}));
    }

    void copy_writes_one_line_of_json()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        canvas->copy_selection();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));

        add_text(QStringLiteral("Ação\nlinha 2"), QPointF(10, 20))->setSelected(true);
        canvas->copy_selection();

        const QString text = QGuiApplication::clipboard()->text();
        QVERIFY2(!text.contains(QLatin1Char('\n')), qPrintable(text));
        QVERIFY2(text.startsWith(QStringLiteral(R"([{"type": "text", "x": 10.0, "y": 20.0, "text": "Ação\nlinha 2", )")),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("}]")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(R"(, "custom_role": "", "custom_sequence": 0}])")), qPrintable(text));
        const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8());
        QCOMPARE(parsed.array().size(), 1);
        QCOMPARE(parsed.array().first().toObject().value(QStringLiteral("text")).toString(), QStringLiteral("Ação\nlinha 2"));
    }

    void duplicate_selects_exactly_the_copies()
    {
        TextItem *a = add_text(QStringLiteral("A"), QPointF(10, 20));
        TextItem *b = add_text(QStringLiteral("B"), QPointF(100, 50));
        add_text(QStringLiteral("C"), QPointF(200, 150));
        a->setSelected(true);
        b->setSelected(true);
        QGuiApplication::clipboard()->setText(QStringLiteral("intocado"));

        canvas->duplicate_selection();

        const QList<BaseDesignItem *> selected = canvas->selected_design_items();
        QCOMPARE(selected.size(), 2);
        QVERIFY(!selected.contains(a) && !selected.contains(b));
        QStringList texts = texts_of(selected);
        texts.sort();
        QCOMPARE(texts, (QStringList{"A", "B"}));
        QCOMPARE(positions_of(selected), (QList<QPointF>{{25, 35}, {115, 65}}));
        QCOMPARE(canvas->design_items().size(), 5);
        QCOMPARE(a->pos(), QPointF(10, 20));
        QCOMPARE(canvas->editor()->undo_stack()->index(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("intocado"));
        QCOMPARE(host->marks, 1);
    }

    void distribute_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<QList<double>>("leads");
        QTest::addColumn<QList<double>>("extents");
        QTest::addColumn<QList<double>>("expected");
        using L = QList<double>;
        QTest::newRow("three across") << true << L{0, 50, 90} << L{10, 20, 10} << L{0, 40, 90};
        QTest::newRow("three across, selected out of order") << true << L{90, 0, 50} << L{10, 10, 20} << L{90, 0, 40};
        QTest::newRow("wider together than the span") << true << L{0, 5, 60} << L{40, 40, 40} << L{0, 30, 60};
        QTest::newRow("middle one ends near the label centre") << true << L{100, 150, 250} << L{20, 30, 20} << L{100, 170, 250};
        QTest::newRow("three down") << false << L{0, 50, 90} << L{10, 20, 10} << L{0, 40, 90};
        QTest::newRow("two items: nothing") << true << L{0, 70} << L{10, 10} << L{0, 70};
    }

    void distribute()
    {
        QFETCH(bool, horizontal);
        QFETCH(QList<double>, leads);
        QFETCH(QList<double>, extents);
        QFETCH(QList<double>, expected);
        QList<ProbeItem *> boxes;
        for (int i = 0; i < leads.size(); ++i) {
            const QRectF r = horizontal ? QRectF(leads[i], 10, extents[i], 10) : QRectF(10, leads[i], 10, extents[i]);
            boxes << add_box(r);
            boxes.last()->setSelected(true);
        }

        horizontal ? canvas->distribute_h() : canvas->distribute_v();

        for (int i = 0; i < boxes.size(); ++i) {
            const QRectF r = boxes[i]->sceneBoundingRect();
            QCOMPARE(horizontal ? r.left() : r.top(), expected[i]);
            QCOMPARE(horizontal ? r.top() : r.left(), 10.0);
        }
        QCOMPARE(canvas->editor()->undo_stack()->index(), leads.size() >= 3 ? 1 : 0);
        QCOMPARE(host->marks, leads.size() >= 3 ? 1 : 0);
    }

    // Boxes are given as scene rectangles; "target" is the face centre the
    // union of the boxes must end on.
    void align_center_h_data()
    {
        QTest::addColumn<bool>("duplex");
        QTest::addColumn<QList<QRectF>>("boxes");
        QTest::addColumn<QString>("target");
        using R = QList<QRectF>;
        QTest::newRow("one item") << false << R{{10, 10, 40, 20}} << "front";
        QTest::newRow("a group keeps its layout") << false << R{{0, 0, 20, 10}, {100, 50, 40, 20}} << "front";
        QTest::newRow("a group whose member ends near the centre") << false << R{{0, 0, 100, 10}, {44, 30, 20, 10}} << "front";
        QTest::newRow("duplex, item near the front face") << true << R{{300, 10, 40, 20}} << "front";
        QTest::newRow("duplex, item near the back face") << true << R{{480, 10, 40, 20}} << "back";
        QTest::newRow("duplex, group over the back face") << true << R{{450, 0, 20, 10}, {700, 20, 40, 20}} << "back";
    }

    void align_center_h()
    {
        QFETCH(bool, duplex);
        QFETCH(QList<QRectF>, boxes);
        QFETCH(QString, target);
        LabelConfig config;
        config.duplex_mode = duplex;
        canvas->set_config(config);
        QList<ProbeItem *> items;
        QRectF bounds;
        for (const QRectF &r : boxes) {
            items << add_box(r);
            items.last()->setSelected(true);
            bounds = bounds.isNull() ? r : bounds.united(r);
        }
        const QGraphicsRectItem *face = target == QLatin1String("back") ? canvas->back_label_item() : canvas->label_item();
        const double shift = face->rect().center().x() - bounds.center().x();

        canvas->align_center_h();

        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(items[i]->sceneBoundingRect(), boxes[i].translated(shift, 0));
        QCOMPARE(canvas->editor()->undo_stack()->index(), 1);
    }

    void align_center_h_tie_goes_to_the_front_face()
    {
        LabelConfig config;
        config.duplex_mode = true;
        canvas->set_config(config);
        const double front = canvas->label_item()->rect().center().x();
        const double back = canvas->back_label_item()->rect().center().x();
        // A centre exactly as far from both faces, as the distances are computed.
        double tie = (front + back) / 2;
        for (int step = 0; step < 64 && std::abs(back - tie) != std::abs(front - tie); ++step)
            tie = std::nextafter(tie, std::abs(back - tie) > std::abs(front - tie) ? back : front);
        QVERIFY2(std::abs(back - tie) == std::abs(front - tie), "no centre found at an exact tie");
        ProbeItem *box = add_box(QRectF(tie - 5, 10, 10, 10));
        QCOMPARE(box->sceneBoundingRect().center().x(), tie);
        box->setSelected(true);

        canvas->align_center_h();

        QCOMPARE(box->sceneBoundingRect().center().x(), front);
    }

    void align_center_v_and_nothing_selected()
    {
        canvas->align_center_h();
        canvas->align_center_v();
        QVERIFY(!canvas->editor()->undo_stack()->canUndo());

        ProbeItem *a = add_box(QRectF(10, 10, 40, 20));
        ProbeItem *b = add_box(QRectF(60, 50, 40, 30));
        a->setSelected(true);
        b->setSelected(true);
        canvas->align_center_v();
        const double shift = canvas->label_item()->rect().center().y() - 45.0;
        QCOMPARE(a->sceneBoundingRect(), QRectF(10, 10 + shift, 40, 20));
        QCOMPARE(b->sceneBoundingRect(), QRectF(60, 50 + shift, 40, 30));
    }

    void delete_asks_first_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Sim") << "Sim" << true;
        QTest::newRow("Não") << "Não" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("Enter") << "enter" << false;
        QTest::newRow("window closed") << "close" << false;
    }

    void delete_asks_first()
    {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        TextItem *doomed = add_text(QStringLiteral("apagar"), QPointF(20, 20));
        add_text(QStringLiteral("fica"), QPointF(200, 100));
        doomed->setSelected(true);
        int layouts = 0;
        QObject::connect(canvas, &CanvasView::managedLayoutRequested, canvas, [&layouts] { ++layouts; });
        const Document before = canvas->to_document();
        QString title, text, default_button, yes_style, no_style;
        when_modal_appears([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box) {
                modal->close();
                return;
            }
            title = box->windowTitle();
            text = box->text();
            default_button = box->defaultButton() ? box->defaultButton()->text() : QString();
            yes_style =
                find_button(box, QStringLiteral("Sim")) ? find_button(box, QStringLiteral("Sim"))->styleSheet() : QString();
            no_style =
                find_button(box, QStringLiteral("Não")) ? find_button(box, QStringLiteral("Não"))->styleSheet() : QString();
            if (answer == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (answer == QLatin1String("enter"))
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            else if (answer == QLatin1String("close"))
                box->close();
            else
                click_button(box, answer);
        });

        canvas->delete_selection_confirmed();

        QCOMPARE(title, QStringLiteral("Apagar"));
        QCOMPARE(text, QStringLiteral("Deseja mesmo apagar o(s) objeto(s)?"));
        QCOMPARE(default_button, QStringLiteral("Não"));
        QVERIFY(yes_style.contains(QStringLiteral("#198754")));
        QVERIFY(no_style.contains(QStringLiteral("#ff7a00")));
        QCOMPARE(texts_of(canvas->design_items()), (deleted ? QStringList{"fica"} : QStringList{"fica", "apagar"}));
        QCOMPARE(canvas->editor()->undo_stack()->index(), deleted ? 1 : 0);
        if (deleted)
            QCOMPARE(*canvas->editor()->undo_restores(), before);
        QCOMPARE(host->marks, deleted ? 1 : 0);
        QCOMPARE(layouts, deleted ? 1 : 0);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("items");
        QTest::newRow("Ctrl+D duplicates") << int(Qt::Key_D) << int(Qt::ControlModifier) << 2;
        QTest::newRow("Ctrl+Shift+D duplicates") << int(Qt::Key_D) << int(Qt::ControlModifier | Qt::ShiftModifier) << 2;
        QTest::newRow("D alone does nothing") << int(Qt::Key_D) << int(Qt::NoModifier) << 1;
        QTest::newRow("Ctrl+Z undoes") << int(Qt::Key_Z) << int(Qt::ControlModifier) << 0;
        QTest::newRow("Ctrl+V pastes") << int(Qt::Key_V) << int(Qt::ControlModifier) << 2;
        QTest::newRow("Delete deletes") << int(Qt::Key_Delete) << int(Qt::NoModifier) << 0;
        QTest::newRow("Shift+Delete deletes") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << 0;
    }

    // One selected text, put on the clipboard, over one snapshot of the empty design.
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, items);
        canvas->push_undo_state();
        add_text(QStringLiteral("tecla"), QPointF(30, 40))->setSelected(true);
        QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("[{")));
        if (key == Qt::Key_Delete)
            when_modal_appears([](QWidget *modal) { click_button(modal, QStringLiteral("Sim")); });

        QTest::keyClick(canvas, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(canvas->design_items().size(), items);
    }

    void delete_with_nothing_selected_asks_nothing()
    {
        add_text(QStringLiteral("fica"), QPointF(20, 20));
        bool asked = false;
        when_modal_appears(
            [&asked](QWidget *modal) {
                asked = true;
                modal->close();
            },
            200);
        canvas->delete_selection_confirmed();
        QTest::qWait(250);
        QVERIFY(!asked);
        QCOMPARE(canvas->design_items().size(), 1);
    }

    void text_tool_places_one_item_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("snapshots");
        QTest::newRow("dialog cancelled") << QString() << "Novo texto" << 1;
        QTest::newRow("dialog accepted") << "Olá"
                                         << "Olá" << 2;
    }

    void text_tool_places_one_item()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, snapshots);
        canvas->current_tool = Tool::Text;
        const QPoint at = viewport_point(QPointF(50, 40));
        QString dialog_class, shown_text;
        int designs_while_open = -1;
        when_modal_appears([&](QWidget *modal) {
            dialog_class = QString::fromLatin1(modal->metaObject()->className());
            designs_while_open = canvas->design_items().size();
            auto *dialog = qobject_cast<TextPropertiesDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            shown_text = dialog->text_edit->toPlainText();
            if (typed.isEmpty()) {
                click_button(dialog, QStringLiteral("Cancelar"));
            } else {
                dialog->text_edit->setPlainText(typed);
                click_button(dialog, QStringLiteral("OK"));
            }
        });

        QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, at);

        QCOMPARE(dialog_class, QStringLiteral("TextPropertiesDialog"));
        QCOMPARE(designs_while_open, 1);
        QCOMPARE(shown_text, QStringLiteral("Novo texto"));
        const QList<BaseDesignItem *> items = canvas->design_items();
        QCOMPARE(items.size(), 1);
        QCOMPARE(texts_of(items), QStringList{text});
        QCOMPARE(items.first()->pos(), canvas->mapToScene(at));
        QVERIFY(items.first()->isSelected());
        QCOMPARE(canvas->current_tool, Tool::Select);
        QCOMPARE(canvas->editor()->undo_stack()->index(), snapshots);
        QVERIFY(canvas->editor()->design_before(0)->items.empty());
    }

    void shift_click_adds_to_the_selection()
    {
        TextItem *a = add_text(QStringLiteral("A"), QPointF(20, 20));
        TextItem *b = add_text(QStringLiteral("B"), QPointF(120, 90));
        a->setSelected(true);
        const QPoint at = viewport_point(b->sceneBoundingRect().center());

        QTest::mousePress(canvas->viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
        QTest::mouseMove(canvas->viewport(), at + QPoint(30, 10));
        QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, Qt::ShiftModifier, at + QPoint(30, 10));

        QVERIFY(a->isSelected());
        QVERIFY(b->isSelected());
        QCOMPARE(b->pos(), QPointF(120, 90));
        QCOMPARE(a->pos(), QPointF(20, 20));

        // A second Shift-click never deselects.
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
        QVERIFY(b->isSelected());
    }

    void centred_text_block()
    {
        LabelConfig config;
        config.duplex_mode = true;
        canvas->set_config(config);
        add_text(QStringLiteral("antes"), QPointF(20, 20))->setSelected(true);
        canvas->current_tool = Tool::Text;

        TextItem *item = canvas->add_centered_text_item(QStringLiteral("100% algodão"), 5, true, QStringLiteral("composition"),
                                                        QStringLiteral("Liberation Serif"), 0.9);

        QCOMPARE(item->text, QStringLiteral("100% ALGODÃO"));
        QCOMPARE(item->font_size, 8);
        QVERIFY(item->bold);
        QCOMPARE(item->font_family, QStringLiteral("Liberation Serif"));
        QCOMPARE(item->line_spacing, 0.9);
        QCOMPARE(item->custom_role, QStringLiteral("composition"));
        // Centred on the front face on both axes, even in duplex mode.
        QCOMPARE(item->sceneBoundingRect().center(), canvas->label_item()->rect().center());
        QCOMPARE(canvas->selected_design_items(), QList<BaseDesignItem *>{item});
        QCOMPARE(canvas->current_tool, Tool::Select);
        QCOMPARE(canvas->editor()->undo_stack()->index(), 1);
        QCOMPARE(int(canvas->editor()->undo_restores()->items.size()), 1);
        QCOMPARE(host->marks, 1);

        TextItem *plain = canvas->add_centered_text_item(QStringLiteral("livre"));
        QCOMPARE(plain->font_family, TextItem().font_family);
        QCOMPARE(plain->font_size, 12);
        QVERIFY(!plain->bold);
        QCOMPARE(plain->line_spacing, 0.8);
        QCOMPARE(plain->custom_role, QString());
        QCOMPARE(host->marks, 2);
    }

    // The text route of the property dialog: the upper-case roles offer no size
    // below 8 and keep their role; the others go down to 1.
    void text_properties_route_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QString>("stored");
        QTest::newRow("composition") << "composition" << 8 << "NOVA  LINHA";
        QTest::newRow("special_message") << "special_message" << 8 << "NOVA  LINHA";
        QTest::newRow("grade") << "grade" << 1 << "nova  linha";
        QTest::newRow("free text") << "" << 1 << "nova  linha";
    }

    void text_properties_route()
    {
        QFETCH(QString, role);
        QFETCH(int, minimum);
        QFETCH(QString, stored);
        TextItem *item = canvas->add_centered_text_item(QStringLiteral("antes"), 12, false, role);
        item->set_custom_sequence(2);
        const Record before = item->to_dict();
        const int snapshots = canvas->editor()->undo_stack()->index();
        const int marks = host->marks;

        int shown_minimum = -1;
        when_modal_appears([&](QWidget *modal) {
            auto *dialog = qobject_cast<TextPropertiesDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            shown_minimum = dialog->size_spin->minimum();
            dialog->text_edit->setPlainText(QStringLiteral("nova  linha"));
            click_button(dialog, QStringLiteral("Cancelar"));
        });
        canvas->open_properties_for_item(item);
        QCOMPARE(shown_minimum, minimum);
        QCOMPARE(item->to_dict(), before);
        QCOMPARE(canvas->editor()->undo_stack()->index(), snapshots);

        when_modal_appears([&](QWidget *modal) {
            auto *dialog = qobject_cast<TextPropertiesDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            dialog->text_edit->setPlainText(QStringLiteral("nova  linha"));
            dialog->size_spin->stepBy(-1000);
            click_button(dialog, QStringLiteral("OK"));
        });
        canvas->open_properties_for_item(item);

        QCOMPARE(item->text, stored);
        QCOMPARE(item->font_size, minimum);
        QCOMPARE(item->custom_role, role);
        QCOMPARE(item->custom_sequence, 2);
        QCOMPARE(canvas->editor()->undo_stack()->index(), snapshots + 1);
        QVERIFY(record_values::equal_ignoring_key_order(canvas->editor()->undo_restores()->items.front(), before));
        // Each dialog ends with a change notification, so that the window's mark
        // follows at once (the mark compares designs: a cancelled dialog leaves it).
        QCOMPARE(host->marks, marks + 2);
    }

    void stacking_survives_a_document_round_trip()
    {
        add_text(QStringLiteral("embaixo"), QPointF(30, 30));
        add_text(QStringLiteral("em cima"), QPointF(32, 31));
        QCOMPARE(texts_of(canvas->design_items()), (QStringList{"em cima", "embaixo"}));
        const Document document = canvas->to_document();
        QCOMPARE(QString::fromStdString(document.items.front()["text"].get<std::string>()), QStringLiteral("em cima"));

        canvas->load_document(document);
        QCOMPARE(texts_of(canvas->design_items()), (QStringList{"em cima", "embaixo"}));
        QCOMPARE(canvas->to_document(), document);

        canvas->push_undo_state();
        add_text(QStringLiteral("novo"), QPointF(200, 50));
        canvas->undo();
        QCOMPARE(texts_of(canvas->design_items()), (QStringList{"em cima", "embaixo"}));
        QCOMPARE(canvas->to_document(), document);
    }
};

QTEST_MAIN(TestCanvasCommands)
#include "test_canvas_commands.moc"
