// Managed blocks and content nudging in a real main window: the insertion
// numbers of the content blocks (what counts, what keeps its number, what is
// renumbered), that nothing ever moves them by itself, and the 0.25 mm nudge
// of the whole content from the alignment toolbar with its undo steps, its
// suppressed centre snap and its change notice.
#include "support/probe_item.h"
#include "support/window_fixture.h"

#include "base/units.h"
#include "editor/canvas_view.h"
#include "editor/label_scene.h"
#include "editor/text_item.h"
#include "shell/main_window.h"

#include <QAction>
#include <QGraphicsRectItem>
#include <QSignalSpy>
#include <QToolBar>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Stands in for a care-symbol group: the window knows the group only by its type id.
class GroupProbe : public ProbeItem {
public:
    GroupProbe() : ProbeItem(QRectF(0, 0, 30, 12), 0) {}
    int type() const override { return design_item_types::LaundrySymbols; }
};

TextItem *add_text(MainWindow &window, const QString &role, int sequence = 0, const QPointF &pos = QPointF(20, 20))
{
    auto item = std::make_unique<TextItem>(QStringLiteral("texto"));
    Record values = Record::object();
    values["custom_role"] = role.toStdString();
    values["custom_sequence"] = sequence;
    item->set_properties(values);
    item->setPos(pos);
    return static_cast<TextItem *>(window.canvas->scene_obj->add_design_item(std::move(item)));
}

BaseDesignItem *add_group(MainWindow &window, const QString &role, int sequence)
{
    auto group = std::make_unique<GroupProbe>();
    group->custom_role = role;
    group->custom_sequence = sequence;
    group->setPos(40, 30);
    return window.canvas->scene_obj->add_design_item(std::move(group));
}

QAction *toolbar_action(MainWindow &window, const QString &text)
{
    for (QToolBar *toolbar : window.findChildren<QToolBar *>())
        for (QAction *action : toolbar->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

} // namespace

class TestManagedBlocks : public QObject, public WindowFixture {
    Q_OBJECT
private slots:
    void initTestCase() { prepare_test_case(); }
    void init()
    {
        QVERIFY(set_up());
        open_window();
    }
    void cleanup() { tear_down(); }

    void what_counts_for_the_numbering_data();
    void what_counts_for_the_numbering();
    void first_blocks_and_preserved_update();
    void clicked_block_gets_the_next_number();
    void delete_then_insert_reuses_the_number();
    void duplicate_shares_the_number();
    void relayout_moves_nothing();
    void nudges_move_every_item_data();
    void nudges_move_every_item();
    void four_right_nudges_are_one_millimetre_and_four_undo_steps();
    void nudge_never_snaps_to_the_centre_line_data();
    void nudge_never_snaps_to_the_centre_line();
    void nudge_keeps_the_suppression_flag_it_found();
    void nudge_without_items_changes_nothing();
    void reopened_project_keeps_block_positions();
    void arrange_content_is_one_step_and_leaves_free_items();
};

void TestManagedBlocks::what_counts_for_the_numbering_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("managed");
    QTest::newRow("empty label") << QString() << QString() << 0 << 1 << false;
    for (const char *role : {"product_origin", "manufacturer_cnpj", "composition", "special_message", "grade"})
        QTest::addRow("text %s", role) << QStringLiteral("text") << QString::fromLatin1(role) << 4 << 5 << true;
    QTest::newRow("free text does not count") << QStringLiteral("text") << QString() << 9 << 1 << false;
    QTest::newRow("other role does not count") << QStringLiteral("text") << QStringLiteral("care_symbols") << 9 << 1 << false;
    QTest::newRow("group with its role") << QStringLiteral("group") << QStringLiteral("care_symbols") << 3 << 4 << true;
    QTest::newRow("group without a role") << QStringLiteral("group") << QString() << 6 << 7 << true;
    QTest::newRow("group with another role") << QStringLiteral("group") << QStringLiteral("grade") << 2 << 3 << true;
    QTest::newRow("unnumbered block") << QStringLiteral("text") << QStringLiteral("grade") << 0 << 1 << true;
    // A stored number at the largest integer is shared, never wrapped round to a negative one.
    QTest::newRow("group at the largest integer") << QStringLiteral("group") << QStringLiteral("care_symbols")
                                                  << std::numeric_limits<int>::max() << std::numeric_limits<int>::max() << true;
    QTest::newRow("text one below it") << QStringLiteral("text") << QStringLiteral("composition")
                                       << std::numeric_limits<int>::max() - 1 << std::numeric_limits<int>::max() << true;
}

void TestManagedBlocks::what_counts_for_the_numbering()
{
    QFETCH(QString, kind);
    QFETCH(QString, role);
    QFETCH(int, sequence);
    QFETCH(int, next);
    QFETCH(bool, managed);
    if (kind == QLatin1String("text"))
        add_text(*window, role, sequence);
    else if (kind == QLatin1String("group"))
        add_group(*window, role, sequence);
    QCOMPARE(window->_next_managed_sequence(), next);
    QCOMPARE(window->_managed_stack_items().size(), managed ? 1 : 0);
}

void TestManagedBlocks::first_blocks_and_preserved_update()
{
    TextItem *origin = add_text(*window, QStringLiteral("product_origin"));
    window->_assign_managed_sequence(origin);
    QCOMPARE(origin->custom_sequence, 1);
    TextItem *cnpj = add_text(*window, QStringLiteral("manufacturer_cnpj"));
    window->_assign_managed_sequence(cnpj);
    QCOMPARE(cnpj->custom_sequence, 2);

    // An update keeps a number it has; without preserve the block is renumbered.
    window->_assign_managed_sequence(origin, true);
    QCOMPARE(origin->custom_sequence, 1);
    window->_assign_managed_sequence(origin);
    QCOMPARE(origin->custom_sequence, 3);

    window->_assign_managed_sequence(nullptr);
    window->_assign_managed_sequence(nullptr, true);
    QCOMPARE(window->_next_managed_sequence(), 4);
}

void TestManagedBlocks::clicked_block_gets_the_next_number()
{
    TextItem *origin = add_text(*window, QStringLiteral("product_origin"), 1, QPointF(30, 30));
    add_text(*window, QStringLiteral("composition"), 2, QPointF(30, 120));
    QWidget *viewport = window->canvas->viewport();
    const QPoint at = window->canvas->mapFromScene(origin->sceneBoundingRect().center());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(origin->custom_sequence, 0);
    window->_assign_managed_sequence(origin, true);
    QCOMPARE(origin->custom_sequence, 3);
}

void TestManagedBlocks::delete_then_insert_reuses_the_number()
{
    add_text(*window, QStringLiteral("product_origin"), 1);
    TextItem *last = add_text(*window, QStringLiteral("grade"), 2);
    window->canvas->scene_obj->remove_design_items({last});
    TextItem *inserted = add_text(*window, QStringLiteral("special_message"));
    window->_assign_managed_sequence(inserted);
    QCOMPARE(inserted->custom_sequence, 2);
}

void TestManagedBlocks::duplicate_shares_the_number()
{
    TextItem *origin = add_text(*window, QStringLiteral("product_origin"), 1);
    window->canvas->clear_tool_and_select(origin);
    window->canvas->duplicate_selection();
    const QList<BaseDesignItem *> blocks = window->_managed_stack_items();
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks.at(0)->custom_sequence, 1);
    QCOMPARE(blocks.at(1)->custom_sequence, 1);
    TextItem *next = add_text(*window, QStringLiteral("composition"));
    window->_assign_managed_sequence(next);
    QCOMPARE(next->custom_sequence, 2);
}

void TestManagedBlocks::relayout_moves_nothing()
{
    TextItem *origin = add_text(*window, QStringLiteral("product_origin"), 1, QPointF(3, 150));
    TextItem *free_text = add_text(*window, QString(), 0, QPointF(200, 7));
    window->relayout_managed_blocks();
    QCOMPARE(origin->pos(), QPointF(3, 150));
    QCOMPARE(free_text->pos(), QPointF(200, 7));

    // Undo runs the relayout hook through the canvas's signal: blocks come back where they were.
    window->canvas->push_undo_state();
    origin->setPos(80, 80);
    QSignalSpy relayouts(window->canvas, &CanvasView::managedLayoutRequested);
    window->canvas->undo();
    QVERIFY(!relayouts.isEmpty());
    const QList<BaseDesignItem *> blocks = window->_managed_stack_items();
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks.first()->pos(), QPointF(3, 150));
}

void TestManagedBlocks::nudges_move_every_item_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QPointF>("step");
    const double step = 0.25 * MM_TO_PX;
    QTest::newRow("right") << QStringLiteral("Deslocar para direita") << QPointF(step, 0);
    QTest::newRow("left") << QStringLiteral("Deslocar para esquerda") << QPointF(-step, 0);
    QTest::newRow("up") << QStringLiteral("Subir") << QPointF(0, -step);
    QTest::newRow("down") << QStringLiteral("Descer") << QPointF(0, step);
}

void TestManagedBlocks::nudges_move_every_item()
{
    QFETCH(QString, action);
    QFETCH(QPointF, step);
    TextItem *selected = add_text(*window, QStringLiteral("product_origin"), 1, QPointF(10, 12));
    TextItem *free_text = add_text(*window, QString(), 0, QPointF(150, 90));
    BaseDesignItem *group = add_group(*window, QStringLiteral("care_symbols"), 2);
    const QPointF group_start = group->pos();
    selected->setSelected(true);

    QAction *nudge = toolbar_action(*window, action);
    QVERIFY(nudge);
    QCOMPARE(nudge->toolTip(), action);
    nudge->trigger();
    QCOMPARE(selected->pos(), QPointF(10, 12) + step);
    QCOMPARE(free_text->pos(), QPointF(150, 90) + step);
    QCOMPARE(group->pos(), group_start + step);
    QVERIFY(selected->isSelected());
    QVERIFY(!free_text->isSelected());
    QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
    QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
}

void TestManagedBlocks::four_right_nudges_are_one_millimetre_and_four_undo_steps()
{
    TextItem *origin = add_text(*window, QStringLiteral("product_origin"), 1, QPointF(10, 20));
    TextItem *free_text = add_text(*window, QString(), 0, QPointF(100, 60));
    const int undo_before = window->canvas->editor()->undo_stack()->index();
    for (int i = 0; i < 4; ++i)
        window->_move_all_content_by_mm(0.25, 0);
    QCOMPARE(window->canvas->editor()->undo_stack()->index(), undo_before + 4);
    // Positions are not rounded: four steps of 0.945 units.
    QVERIFY(qFuzzyCompare(origin->x(), 10 + 4 * 0.945));
    QVERIFY(qFuzzyCompare(free_text->x(), 100 + 1.0 * MM_TO_PX));
    QCOMPARE(origin->y(), 20.0);

    for (int i = 3; i >= 0; --i) {
        window->canvas->undo();
        const QList<BaseDesignItem *> blocks = window->_managed_stack_items();
        QCOMPARE(blocks.size(), 1);
        QVERIFY(qFuzzyCompare(blocks.first()->x(), 10 + i * 0.945));
    }
    QCOMPARE(window->canvas->editor()->undo_stack()->index(), undo_before);
}

// "Organizar conteúdo" from the toolbar: the managed blocks one below the
// other in their number's order, a free text where it was, one undo step
// that puts every block back.
void TestManagedBlocks::arrange_content_is_one_step_and_leaves_free_items()
{
    TextItem *second = add_text(*window, QStringLiteral("product_origin"), 2, QPointF(10, 20));
    TextItem *first = add_text(*window, QStringLiteral("manufacturer_cnpj"), 1, QPointF(12, 22));
    TextItem *free_text = add_text(*window, QString(), 0, QPointF(15, 25));
    const QPointF second_was = second->pos();
    const QPointF first_was = first->pos();
    const int undo_before = window->canvas->editor()->undo_stack()->index();
    QAction *arrange = toolbar_action(*window, QStringLiteral("Organizar conteúdo"));
    QVERIFY(arrange);
    arrange->trigger();
    QCOMPARE(window->canvas->editor()->undo_stack()->index(), undo_before + 1);
    const QRectF first_box = first->mapRectToScene(first->content_rect());
    const QRectF second_box = second->mapRectToScene(second->content_rect());
    QVERIFY(first_box.bottom() < second_box.top());
    const double centre = window->canvas->scene_obj->label_item()->rect().center().x();
    QVERIFY(qAbs(first_box.center().x() - centre) < 1e-6);
    QVERIFY(qAbs(second_box.center().x() - centre) < 1e-6);
    QCOMPARE(free_text->pos(), QPointF(15, 25));

    // Undo may rebuild the items it puts back: they are found again by role.
    window->canvas->undo();
    QMap<QString, QPointF> restored;
    for (BaseDesignItem *block : window->_managed_stack_items())
        restored.insert(block->custom_role, block->pos());
    QCOMPARE(restored.value(QStringLiteral("manufacturer_cnpj")), first_was);
    QCOMPARE(restored.value(QStringLiteral("product_origin")), second_was);
}

void TestManagedBlocks::nudge_never_snaps_to_the_centre_line_data()
{
    QTest::addColumn<double>("offset");
    // Distance of the item's centre from the centre line before a right nudge.
    QTest::newRow("ends exactly on the line") << -0.945;
    QTest::newRow("ends within the snap distance") << -2.0;
    QTest::newRow("starts on the line") << 0.0;
}

void TestManagedBlocks::nudge_never_snaps_to_the_centre_line()
{
    QFETCH(double, offset);
    const double center = window->canvas->label_item()->rect().center().x();
    auto probe = std::make_unique<ProbeItem>(QRectF(0, 0, 20, 10), 0);
    ProbeItem *item = probe.get();
    window->canvas->scene_obj->_suppress_center_snap = true;
    item->setPos(center - 10 + offset, 40);
    window->canvas->scene_obj->add_design_item(std::move(probe));
    window->canvas->scene_obj->_suppress_center_snap = false;
    // The indicator as a drag left it: shown.
    window->canvas->set_center_snap_indicator(true, center);

    window->_move_all_content_by_mm(0.25, 0);
    QVERIFY(std::abs(item->x() + 10 - (center + offset + 0.945)) < 1e-9);
    QVERIFY(!window->canvas->scene_obj->center_snap_visible());
    QVERIFY(!item->_snap_center_active);
    QVERIFY(!window->canvas->scene_obj->_suppress_center_snap);
}

void TestManagedBlocks::nudge_keeps_the_suppression_flag_it_found()
{
    add_text(*window, QString());
    window->canvas->scene_obj->_suppress_center_snap = true;
    window->_move_all_content_by_mm(0, 0.25);
    QVERIFY(window->canvas->scene_obj->_suppress_center_snap);
}

void TestManagedBlocks::nudge_without_items_changes_nothing()
{
    const int undo_before = window->canvas->editor()->undo_stack()->index();
    const QString title = window->windowTitle();
    QSignalSpy changes(window->canvas, &CanvasView::documentChanged);
    for (const QString &text : {QStringLiteral("Deslocar para direita"), QStringLiteral("Deslocar para esquerda"),
                                QStringLiteral("Subir"), QStringLiteral("Descer")})
        toolbar_action(*window, text)->trigger();
    QCOMPARE(window->canvas->editor()->undo_stack()->index(), undo_before);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(window->windowTitle(), title);
    QVERIFY(!window->windowTitle().endsWith(QStringLiteral(" *")));
}

void TestManagedBlocks::reopened_project_keeps_block_positions()
{
    TextItem *origin = add_text(*window, QStringLiteral("product_origin"), 1, QPointF(4.5, 170.25));
    add_text(*window, QStringLiteral("grade"), 2, QPointF(260, 3));
    window->_move_all_content_by_mm(0.25, 0.25);
    const QPointF origin_at = origin->pos();
    const QString file = path(QStringLiteral("blocos.nvx"));
    window->project()->set_current_path(file);
    QVERIFY(window->save_project());
    QVERIFY(window->open_project_path(file));

    QMap<QString, QPointF> positions;
    QMap<QString, int> numbers;
    for (BaseDesignItem *block : window->_managed_stack_items()) {
        positions.insert(block->custom_role, block->pos());
        numbers.insert(block->custom_role, block->custom_sequence);
    }
    QCOMPARE(positions.value(QStringLiteral("product_origin")), origin_at);
    QCOMPARE(positions.value(QStringLiteral("grade")), QPointF(260 + 0.945, 3 + 0.945));
    QCOMPARE(numbers.value(QStringLiteral("product_origin")), 1);
    QCOMPARE(numbers.value(QStringLiteral("grade")), 2);
}

QTEST_MAIN(TestManagedBlocks)
#include "test_managed_blocks.moc"
