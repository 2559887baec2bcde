// The editing commands of the canvas: tools, keys, undo, clipboard,
// duplication, deletion, property dialogs, centring, distribution, and the
// conversion of the scene to and from a Document.
#include "ui/canvas/canvas_view.h"

#include "core/json_text.h"
#include "core/nvx_error.h"
#include "ui/canvas/canvas_host.h"
#include "ui/dialogs/dialog_style.h"
#include "ui/canvas/item_property_routes.h"
#include "ui/canvas/label_scene.h"
#include "ui/items/base_design_item.h"
#include "ui/items/item_factory.h"
#include "ui/items/text_item.h"

#include <QClipboard>
#include <QGraphicsRectItem>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {


Record shifted_copy(const Record &record, double offset)
{
    Record copy = record;
    copy["x"] = record_values::real_or(record, "x", 0.0) + offset;
    copy["y"] = record_values::real_or(record, "y", 0.0) + offset;
    return copy;
}

// Centring and distribution put items exactly where they computed; centre
// snapping would pull a member that lands near a face centre out of the layout.
class CenterSnapSuppressed {
public:
    explicit CenterSnapSuppressed(CanvasView *view) : _view(view), _was(view->_suppress_center_snap)
    {
        view->_suppress_center_snap = true;
    }
    ~CenterSnapSuppressed() { _view->_suppress_center_snap = _was; }
    CenterSnapSuppressed(const CenterSnapSuppressed &) = delete;
    CenterSnapSuppressed &operator=(const CenterSnapSuppressed &) = delete;

private:
    CanvasView *_view;
    bool _was;
};

} // namespace

// --- Scene and document conversion -------------------------------------------

Record CanvasView::serialize_item(BaseDesignItem *item) const { return item->to_dict(); }

BaseDesignItem *CanvasView::create_item_from_data(const Record &record) const
{
    return item_factory::create_item_from_data(record);
}

Document CanvasView::to_document() const
{
    Document document;
    document.config = config;
    for (BaseDesignItem *item : design_items())
        document.items.push_back(serialize_item(item));
    return document;
}

Document CanvasView::snapshot_document() const
{
    // Records are values: the copy shares nothing with the live items.
    return to_document();
}

std::vector<BaseDesignItem *> CanvasView::build_items(const Document &document) const
{
    std::vector<BaseDesignItem *> built;
    try {
        for (const Record &record : document.items)
            if (BaseDesignItem *item = create_item_from_data(record))
                built.push_back(item);
    } catch (...) {
        for (BaseDesignItem *item : built)
            delete item;
        throw;
    }
    return built;
}

void CanvasView::replace_design(const LabelConfig &new_config, const std::vector<BaseDesignItem *> &items,
                                bool clear_undo)
{
    if (clear_undo && !_loading_state)
        _undo_stack.clear();
    _remove_items(design_items());
    set_config(new_config);
    // Records list the topmost item first; adding them bottom-up restores the stacking.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        scene_obj->addItem(*it);
    viewport()->update();
    if (managed_layout_callback)
        managed_layout_callback();
}

void CanvasView::load_document(const Document &document, bool clear_undo)
{
    // Every item is built before the design is touched: a bad record leaves it as it was.
    replace_design(document.config, build_items(document), clear_undo);
}

void CanvasView::_remove_items(const QList<BaseDesignItem *> &items)
{
    if (items.isEmpty())
        return;
    bool removed_selected = false;
    {
        // One selection notice for the whole removal instead of one per item.
        const QSignalBlocker blocker(scene_obj);
        for (BaseDesignItem *item : items) {
            removed_selected = removed_selected || item->isSelected();
            scene_obj->removeItem(item);
            delete item;
        }
    }
    if (removed_selected)
        emit scene_obj->selectionChanged();
    // Items leave the scene without being deselected, so a removed item that
    // showed the centre-snap indicator cannot hide it itself.
    set_center_snap_indicator(false, std::nullopt);
}

// --- Undo ----------------------------------------------------------------------

void CanvasView::push_undo_state()
{
    if (_loading_state)
        return;
    Document snapshot = snapshot_document();
    if (!_undo_stack.empty() && _undo_stack.back() == snapshot)
        return;
    _undo_stack.push_back(std::move(snapshot));
    while (static_cast<int>(_undo_stack.size()) > _max_undo)
        _undo_stack.erase(_undo_stack.begin());
}

void CanvasView::undo()
{
    if (_undo_stack.empty())
        return;
    const Document snapshot = _undo_stack.back();
    _undo_stack.pop_back();
    _loading_state = true;
    try {
        load_document(snapshot, false);
    } catch (const NvxError &) {
        // Snapshots come from live items and always rebuild; should one not,
        // the design stays as it is.
    }
    _loading_state = false;
    _emit_view_state();
    viewport()->update();
    if (managed_layout_callback)
        managed_layout_callback();
    notify_document_changed();
}

void CanvasView::notify_document_changed()
{
    if (CanvasHost *host = _host())
        host->document_mark_changed();
    emit selectionChangedDetailed(selected_design_items());
}

// --- Placing and selecting -----------------------------------------------------

void CanvasView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const QPointF scene_pos = mapToScene(event->position().toPoint());
    if (current_tool == QStringLiteral("select")) {
        if (event->modifiers() & Qt::ShiftModifier) {
            QGraphicsItem *item = scene_obj->itemAt(scene_pos, transform());
            while (item && !design_item_types::is_design_item(item))
                item = item->parentItem();
            if (item) {
                item->setSelected(true);
                viewport()->update();
                event->accept();
                return;
            }
        }
        QGraphicsView::mousePressEvent(event);
        return;
    }
    bool opens_dialog = false;
    BaseDesignItem *item = item_factory::create_for_tool(current_tool, &opens_dialog);
    if (!item) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    // The new item is not in the scene yet, so the snapshot holds the design before it.
    push_undo_state();
    item->setPos(scene_pos);
    scene_obj->addItem(item);
    clear_tool_and_select(item);
    event->accept();
    if (opens_dialog)
        open_properties_for_item(item);
}

void CanvasView::clear_tool_and_select(QGraphicsItem *item)
{
    current_tool = QStringLiteral("select");
    for (QGraphicsItem *selected : scene_obj->selectedItems())
        selected->setSelected(false);
    if (item)
        item->setSelected(true);
    viewport()->update();
}

void CanvasView::center_item_in_label(QGraphicsItem *item)
{
    if (!item)
        return;
    const QPointF delta = label_item->rect().center() - item->sceneBoundingRect().center();
    item->moveBy(delta.x(), delta.y());
}

TextItem *CanvasView::add_centered_text_item(const QString &text, int font_size, bool bold,
                                             const QString &custom_role, const QString &font_family,
                                             double line_spacing)
{
    push_undo_state();
    auto *item = new TextItem(text);
    Record values = Record::object();
    values["text"] = text.toStdString();
    values["font_family"] = (font_family.isEmpty() ? item->font_family : font_family).toStdString();
    values["font_size"] = font_size;
    values["bold"] = bold;
    values["custom_role"] = custom_role.toStdString();
    values["line_spacing"] = line_spacing;
    item->set_properties(values);
    scene_obj->addItem(item);
    center_item_in_label(item);
    clear_tool_and_select(item);
    notify_document_changed();
    return item;
}

// --- Keys and commands ---------------------------------------------------------

void CanvasView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo))
        undo();
    else if (event->matches(QKeySequence::Copy))
        copy_selection();
    else if (event->matches(QKeySequence::Paste))
        paste_selection();
    else if (event->key() == Qt::Key_D && (event->modifiers() & Qt::ControlModifier))
        duplicate_selection();
    else if (event->key() == Qt::Key_Delete)
        delete_selection_confirmed();
    else {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CanvasView::copy_selection()
{
    const QList<BaseDesignItem *> items = selected_design_items();
    if (items.isEmpty())
        return;
    Record list = Record::array();
    for (BaseDesignItem *item : items)
        list.push_back(serialize_item(item));
    QGuiApplication::clipboard()->setText(QString::fromUtf8(json_text::one_line(list)));
}

void CanvasView::paste_selection()
{
    const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
    Record list;
    try {
        list = Record::parse(text.constBegin(), text.constEnd());
    } catch (const nlohmann::json::exception &) {
        return;
    }
    if (!list.is_array())
        return;
    push_undo_state();
    for (QGraphicsItem *selected : scene_obj->selectedItems())
        selected->setSelected(false);
    for (const Record &element : list) {
        if (!element.is_object())
            continue;
        BaseDesignItem *item = nullptr;
        try {
            item = create_item_from_data(shifted_copy(element, 15));
        } catch (const NvxError &) {
            break;
        }
        if (item) {
            scene_obj->addItem(item);
            item->setSelected(true);
        }
    }
    viewport()->update();
}

void CanvasView::duplicate_selection()
{
    const QList<BaseDesignItem *> items = selected_design_items();
    if (items.isEmpty())
        return;
    push_undo_state();
    for (QGraphicsItem *selected : scene_obj->selectedItems())
        selected->setSelected(false);
    for (BaseDesignItem *original : items) {
        BaseDesignItem *copy = nullptr;
        try {
            copy = create_item_from_data(shifted_copy(serialize_item(original), 15));
        } catch (const NvxError &) {
            continue;
        }
        if (copy) {
            scene_obj->addItem(copy);
            copy->setSelected(true);
        }
    }
    viewport()->update();
}

void CanvasView::delete_selection_confirmed()
{
    if (selected_design_items().isEmpty())
        return;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Apagar"),
                    QStringLiteral("Deseja mesmo apagar o(s) objeto(s)?"), QMessageBox::NoButton, this);
    QPushButton *yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    yes->setStyleSheet(OK_STYLE_PLAIN);
    no->setStyleSheet(CANCEL_STYLE_PLAIN);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    if (box.clickedButton() != yes)
        return;
    push_undo_state();
    _remove_items(selected_design_items());
    viewport()->update();
    if (managed_layout_callback)
        managed_layout_callback();
    notify_document_changed();
}

void CanvasView::open_properties_for_item(QGraphicsItem *item)
{
    if (item && design_item_types::is_design_item(item)) {
        if (!edit_item_properties(this, item) && item->type() == design_item_types::LaundrySymbols
            && laundry_editor_callback)
            laundry_editor_callback(static_cast<BaseDesignItem *>(item));
    }
    viewport()->update();
}

// --- Centring and distribution -------------------------------------------------

QRectF CanvasView::_group_bounds(const QList<BaseDesignItem *> &items) const
{
    QRectF bounds;
    for (BaseDesignItem *item : items)
        bounds = bounds.isNull() ? item->sceneBoundingRect() : bounds.united(item->sceneBoundingRect());
    return bounds;
}

void CanvasView::_move_selection_by(const QList<BaseDesignItem *> &items, double dx, double dy)
{
    const CenterSnapSuppressed exact(this);
    for (BaseDesignItem *item : items)
        item->moveBy(dx, dy);
}

void CanvasView::align_center_h()
{
    const QList<BaseDesignItem *> items = selected_design_items();
    if (items.isEmpty())
        return;
    push_undo_state();
    const double current = _group_bounds(items).center().x();
    // The face whose centre is nearest to the items' centre; the front face wins a tie.
    double target = label_item->rect().center().x();
    for (QGraphicsRectItem *face : visible_faces()) {
        const double centre = face->rect().center().x();
        if (std::abs(centre - current) < std::abs(target - current))
            target = centre;
    }
    _move_selection_by(items, target - current, 0);
    viewport()->update();
}

void CanvasView::align_center_v()
{
    const QList<BaseDesignItem *> items = selected_design_items();
    if (items.isEmpty())
        return;
    push_undo_state();
    _move_selection_by(items, 0, label_item->rect().center().y() - _group_bounds(items).center().y());
    viewport()->update();
}

void CanvasView::_distribute(Qt::Orientation axis)
{
    const bool horizontal = axis == Qt::Horizontal;
    const auto lead = [horizontal](const QRectF &r) { return horizontal ? r.left() : r.top(); };
    const auto trail = [horizontal](const QRectF &r) { return horizontal ? r.right() : r.bottom(); };
    const auto extent = [horizontal](const QRectF &r) { return horizontal ? r.width() : r.height(); };

    QList<BaseDesignItem *> items = selected_design_items();
    std::stable_sort(items.begin(), items.end(), [&](BaseDesignItem *a, BaseDesignItem *b) {
        return lead(a->sceneBoundingRect()) < lead(b->sceneBoundingRect());
    });
    if (items.size() < 3)
        return;
    push_undo_state();
    const double start = lead(items.first()->sceneBoundingRect());
    const double end = trail(items.last()->sceneBoundingRect());
    double total = 0;
    for (BaseDesignItem *item : items)
        total += extent(item->sceneBoundingRect());
    const double gap = (end - start - total) / (items.size() - 1);
    double position = start;
    const CenterSnapSuppressed exact(this);
    for (BaseDesignItem *item : items) {
        const QRectF r = item->sceneBoundingRect();
        const double shift = position - lead(r);
        item->moveBy(horizontal ? shift : 0, horizontal ? 0 : shift);
        position += extent(r) + gap;
    }
    viewport()->update();
}

void CanvasView::distribute_h() { _distribute(Qt::Horizontal); }
void CanvasView::distribute_v() { _distribute(Qt::Vertical); }
