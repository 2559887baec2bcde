#include "editor/label_scene.h"

#include "base/units.h"
#include "editor/base_design_item.h"
#include "editor/design_item_types.h"
#include "editor/item_kinds.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int BSP_TREE_DEPTH = 8;

constexpr double FACE_GAP = 12 * MM_TO_PX;

// Whether load_document builds an item from `record` (it leaves out records of no known kind).
bool builds_an_item(const Record &record)
{
    if (!record.is_object())
        return false;
    const auto type = record.find("type");
    return type != record.end() && type->is_string() && item_kinds::by_record_name(type->get<std::string>());
}

bool in_output(const QGraphicsItem *item)
{
    const auto *scene = static_cast<const LabelScene *>(item->scene());
    return scene && scene->is_output();
}

// A face of the label sheet: white, with a grey outline while editing.
class SheetFace : public QGraphicsRectItem {
public:
    SheetFace()
    {
        QPen pen(QColor(180, 180, 180));
        pen.setWidth(1);
        setPen(pen);
        setBrush(Qt::white);
        setZValue(-100);
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        if (!in_output(this)) {
            QGraphicsRectItem::paint(painter, option, widget);
            return;
        }
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush());
        painter->drawRect(rect());
    }
};

// "Frente" or "Verso" above its face in duplex mode; never printed.
class SheetCaption : public QGraphicsSimpleTextItem {
public:
    explicit SheetCaption(const QString &text) : QGraphicsSimpleTextItem(text)
    {
        setBrush(Qt::white);
        setZValue(-90);
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        if (!in_output(this))
            QGraphicsSimpleTextItem::paint(painter, option, widget);
    }
};

} // namespace

LabelScene::OutputRender::OutputRender(LabelScene *scene) : _scene(scene), _previous(scene->render_mode())
{
    scene->set_render_mode(RenderMode::Output);
}

LabelScene::OutputRender::~OutputRender() { _scene->set_render_mode(_previous); }

LabelScene::LabelScene(QObject *parent) : QGraphicsScene(parent)
{
    // Qt deepens its item index with the number of items, and a label's items
    // all overlap on a few square centimetres: with thousands of them every
    // item lands in hundreds of the index's cells, and building the index
    // takes a tenth of a second. A fixed depth of 256 cells keeps it at a
    // few milliseconds; the cells stay smaller than most items.
    setBspTreeDepth(BSP_TREE_DEPTH);
    _label_item = new SheetFace;
    _back_label_item = new SheetFace;
    _front_caption_item = new SheetCaption(QStringLiteral("Frente"));
    _back_caption_item = new SheetCaption(QStringLiteral("Verso"));
    addItem(_label_item);
    addItem(_back_label_item);
    addItem(_front_caption_item);
    addItem(_back_caption_item);
    _rebuild_sheet();
}

LabelScene::~LabelScene()
{
    // Design items are destroyed with the scene; nobody listens to what they
    // report on the way out.
    blockSignals(true);
}

void LabelScene::set_config(const LabelConfig &config)
{
    note_design_change();
    _config = config;
    _rebuild_sheet();
}

void LabelScene::set_seam_margin_mm(double margin_mm)
{
    note_design_change();
    _config.seam_margin_mm = margin_mm;
    update();
}

void LabelScene::_rebuild_sheet()
{
    const double w = _config.width_mm * MM_TO_PX;
    const double h = _config.height_mm * MM_TO_PX;
    double content_w = w;
    double content_h = h;
    if (_config.duplex_mode) {
        const double face_h = std::max(1.0, h / 2);
        _label_item->setRect(0, 0, w, face_h);
        _back_label_item->setRect(w + FACE_GAP, 0, w, face_h);
        _back_label_item->show();
        _front_caption_item->setPos(0, -24);
        _back_caption_item->setPos(w + FACE_GAP, -24);
        _front_caption_item->show();
        _back_caption_item->show();
        content_w = 2 * w + FACE_GAP;
        content_h = face_h;
    } else {
        _label_item->setRect(0, 0, w, h);
        _back_label_item->hide();
        _front_caption_item->hide();
        _back_caption_item->hide();
    }
    _content_size = QSizeF(content_w, content_h);
    const double top = _config.duplex_mode ? -30 : 0;
    setSceneRect(-10, top, content_w + 70, content_h + 70);
    emit sheetChanged(content_w, content_h);
}

QList<QGraphicsRectItem *> LabelScene::visible_faces() const
{
    QList<QGraphicsRectItem *> faces{_label_item};
    if (_config.duplex_mode && _back_label_item->isVisible())
        faces << _back_label_item;
    return faces;
}

double LabelScene::nearest_face_center_x(double x) const
{
    double best = _label_item->rect().center().x();
    for (QGraphicsRectItem *face : visible_faces()) {
        const double centre = face->rect().center().x();
        if (std::abs(centre - x) < std::abs(best - x))
            best = centre;
    }
    return best;
}

void LabelScene::set_render_mode(RenderMode mode)
{
    if (mode == _render_mode)
        return;
    _render_mode = mode;
    // Views repaint in the new mode; rendering into an image paints at once anyway.
    update();
}

QList<BaseDesignItem *> LabelScene::design_items() const
{
    QList<BaseDesignItem *> items;
    for (QGraphicsItem *item : this->items(Qt::DescendingOrder))
        if (design_item_types::is_design_item(item))
            items << static_cast<BaseDesignItem *>(item);
    return items;
}

QList<BaseDesignItem *> LabelScene::selected_design_items() const
{
    QList<BaseDesignItem *> items;
    for (QGraphicsItem *item : selectedItems())
        if (design_item_types::is_design_item(item))
            items << static_cast<BaseDesignItem *>(item);
    return items;
}

Document LabelScene::to_document() const { return records().to_document(); }

DesignRecords LabelScene::records() const
{
    DesignRecords design;
    design.config = _config;
    const QList<BaseDesignItem *> items = design_items();
    design.items.reserve(std::size_t(items.size()));
    for (BaseDesignItem *item : items)
        design.items.push_back(item->record());
    return design;
}

LabelRenderer LabelScene::renderer() const
{
    std::vector<std::unique_ptr<DesignShape>> shapes;
    const QList<BaseDesignItem *> items = design_items();
    shapes.reserve(std::size_t(items.size()));
    for (BaseDesignItem *item : items)
        shapes.push_back(item->output_shape());
    return LabelRenderer(_config, std::move(shapes));
}

std::vector<std::unique_ptr<BaseDesignItem>> LabelScene::build_items(const Document &document) const
{
    design_shapes::prepare_records(document.items);
    std::vector<std::unique_ptr<BaseDesignItem>> built;
    built.reserve(document.items.size());
    for (const Record &record : document.items)
        if (std::unique_ptr<BaseDesignItem> item = item_kinds::create_from_record(record))
            built.push_back(std::move(item));
    return built;
}

void LabelScene::replace_design(const LabelConfig &config, std::vector<std::unique_ptr<BaseDesignItem>> items)
{
    remove_design_items(design_items());
    set_config(config);
    // Records list the topmost item first; adding them bottom-up restores the stacking.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        addItem(it->release());
}

void LabelScene::load_document(const Document &document) { replace_design(document.config, build_items(document)); }

void LabelScene::restore_design(const DesignRecords &design)
{
    const QList<BaseDesignItem *> present = design_items();
    std::unordered_map<const Record *, BaseDesignItem *> by_record;
    by_record.reserve(std::size_t(present.size()));
    for (BaseDesignItem *item : present)
        by_record.emplace(item->record().get(), item);

    // What stays: the item keeping each record, when a load would build that
    // record again (a record of no known kind is dropped by a load).
    const std::size_t count = design.items.size();
    std::vector<BaseDesignItem *> staying(count, nullptr);
    std::unordered_set<const BaseDesignItem *> stays;
    for (std::size_t i = 0; i < count; ++i) {
        const Record &record = *design.items[i];
        const auto found = by_record.find(&record);
        if (found == by_record.end() || stays.count(found->second) || !builds_an_item(record))
            continue;
        staying[i] = found->second;
        stays.insert(found->second);
    }
    // The items that stay must already lie in the order of `design`.
    auto next_present = present.cbegin();
    for (BaseDesignItem *item : staying) {
        if (!item)
            continue;
        while (next_present != present.cend() && *next_present != item)
            ++next_present;
        if (next_present == present.cend()) {
            load_document(design.to_document());
            return;
        }
        ++next_present;
    }

    // Everything is built before the design is touched.
    std::vector<Record> missing;
    for (std::size_t i = 0; i < count; ++i)
        if (!staying[i])
            missing.push_back(*design.items[i]);
    design_shapes::prepare_records(missing);
    std::vector<std::unique_ptr<BaseDesignItem>> built(count);
    for (std::size_t i = 0, next = 0; i < count; ++i)
        if (!staying[i])
            built[i] = item_kinds::create_from_record(missing[next++]);

    QList<BaseDesignItem *> leaving;
    for (BaseDesignItem *item : present)
        if (!stays.count(item))
            leaving << item;
    remove_design_items(leaving);
    // As after a load, whatever showed the centre-snap indicator no longer does.
    set_center_snap_indicator(false, std::nullopt);
    set_config(design.config);

    // A load stacks the records bottom-up, each above the ones below it, and
    // the stacking order of items goes by z value first. Each new item goes
    // just beneath the nearest item above it in `design` that stays and has
    // its z value, or on top when there is none.
    std::vector<BaseDesignItem *> beneath(count, nullptr);
    std::map<double, BaseDesignItem *> nearest_above;
    for (std::size_t i = 0; i < count; ++i) {
        if (staying[i])
            nearest_above[staying[i]->zValue()] = staying[i];
        else if (built[i]) {
            const auto above = nearest_above.find(built[i]->zValue());
            beneath[i] = above == nearest_above.end() ? nullptr : above->second;
        }
    }
    for (std::size_t i = count; i-- > 0;) {
        if (!built[i])
            continue;
        BaseDesignItem *item = built[i].release();
        addItem(item);
        if (beneath[i])
            item->stackBefore(beneath[i]);
    }
    note_design_change();
}

BaseDesignItem *LabelScene::add_design_item(std::unique_ptr<BaseDesignItem> item)
{
    BaseDesignItem *added = item.release();
    addItem(added);
    return added;
}

void LabelScene::clear_selection_of_items()
{
    for (QGraphicsItem *selected : selectedItems())
        selected->setSelected(false);
}

void LabelScene::remove_design_items(const QList<BaseDesignItem *> &items)
{
    if (items.isEmpty())
        return;
    bool removed_selected = false;
    {
        // One selection notice for the whole removal instead of one per item.
        const QSignalBlocker blocker(this);
        for (BaseDesignItem *item : items) {
            removed_selected = removed_selected || item->isSelected();
            removeItem(item);
            delete item;
        }
    }
    if (removed_selected)
        emit selectionChanged();
    // Items leave the scene without being deselected, so a removed item that
    // showed the centre-snap indicator cannot hide it itself.
    set_center_snap_indicator(false, std::nullopt);
}

void LabelScene::set_center_snap_indicator(bool visible, std::optional<double> center_x)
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
        emit centerSnapChanged();
}

void LabelScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    const QList<QGraphicsView *> all_views = views();
    const QTransform transform = all_views.isEmpty() ? QTransform() : all_views.first()->transform();
    QGraphicsItem *item = itemAt(event->scenePos(), transform);
    if (!item) {
        QGraphicsScene::mouseDoubleClickEvent(event);
        return;
    }
    while (item->parentItem())
        item = item->parentItem();
    emit editRequested(item);
    event->accept();
}
