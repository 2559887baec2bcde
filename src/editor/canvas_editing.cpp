// The editing commands of the canvas: tools, keys, undo, clipboard,
// duplication, deletion, property dialogs, centring, distribution, and the
// conversion of the scene to and from a Document.
#include "editor/canvas_view.h"

#include "base/nvx_error.h"
#include "editor/base_design_item.h"
#include "editor/button_looks.h"
#include "editor/laundry_symbols_group_item.h"
#include "editor/text_item.h"
#include "model/json_text.h"
#include "model/record_values.h"

#include <QClipboard>
#include <QGraphicsRectItem>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace {

// Ctrl+Y and Ctrl+Shift+Z redo on every platform, whatever its standard keys.
bool is_redo_chord(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    return (event->key() == Qt::Key_Y && modifiers == Qt::ControlModifier)
           || (event->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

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
    explicit CenterSnapSuppressed(LabelScene *scene) : _scene(scene), _was(scene->_suppress_center_snap)
    {
        scene->_suppress_center_snap = true;
    }
    ~CenterSnapSuppressed() { _scene->_suppress_center_snap = _was; }
    CenterSnapSuppressed(const CenterSnapSuppressed &) = delete;
    CenterSnapSuppressed &operator=(const CenterSnapSuppressed &) = delete;

private:
    LabelScene *_scene;
    bool _was;
};

} // namespace

// --- Scene and document conversion -------------------------------------------

Record CanvasView::serialize_item(BaseDesignItem *item) const { return item->to_dict(); }

std::unique_ptr<BaseDesignItem> CanvasView::create_item_from_data(const Record &record) const
{
    return item_kinds::create_from_record(record);
}

Document CanvasView::snapshot_document() const { return _editor->snapshot_document(); }

void CanvasView::replace_design(const LabelConfig &new_config, std::vector<std::unique_ptr<BaseDesignItem>> items,
                                bool clear_undo)
{
    if (clear_undo)
        _editor->clear_history();
    scene_obj->replace_design(new_config, std::move(items));
    viewport()->update();
    emit managedLayoutRequested();
}

void CanvasView::load_document(const Document &document, bool clear_undo)
{
    // Every item is built before the design is touched: a bad record leaves it as it was.
    replace_design(document.config, scene_obj->build_items(document), clear_undo);
}

void CanvasView::_remove_items(const QList<BaseDesignItem *> &items) { scene_obj->remove_design_items(items); }

// --- Undo ----------------------------------------------------------------------

void CanvasView::push_undo_state(const QString &what) { _editor->push_snapshot(what); }
void CanvasView::undo() { _editor->undo(); }
void CanvasView::redo() { _editor->redo(); }
void CanvasView::notify_document_changed() { _editor->notify_changed(); }

void CanvasView::_on_restored()
{
    _emit_view_state();
    viewport()->update();
    emit managedLayoutRequested();
}

// --- Placing and selecting -----------------------------------------------------

void CanvasView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const QPointF scene_pos = mapToScene(event->position().toPoint());
    if (current_tool == Tool::Select) {
        QGraphicsItem *item = scene_obj->itemAt(scene_pos, transform());
        while (item && !design_item_types::is_design_item(item))
            item = item->parentItem();
        _press_on_design_item = item != nullptr;
        if (event->modifiers() & Qt::ShiftModifier) {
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
    const ItemKind *kind = item_kinds::by_tool(current_tool);
    std::unique_ptr<BaseDesignItem> created = kind ? kind->create_new() : nullptr;
    if (!created) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    BaseDesignItem *item = nullptr;
    _editor->edit(QStringLiteral("inserir"), [&] {
        created->setPos(scene_pos);
        item = scene_obj->add_design_item(std::move(created));
        clear_tool_and_select(item);
    });
    event->accept();
    if (kind->opens_dialog_when_placed)
        open_properties_for_item(item);
}

void CanvasView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    // A press on an item may have moved or resized it. The window's unsaved
    // mark compares the whole design, so a click that changed nothing leaves it.
    if (event->button() == Qt::LeftButton && _press_on_design_item) {
        _press_on_design_item = false;
        notify_document_changed();
    }
}

void CanvasView::clear_tool_and_select(QGraphicsItem *item)
{
    current_tool = Tool::Select;
    scene_obj->clear_selection_of_items();
    if (item)
        item->setSelected(true);
    viewport()->update();
}

void CanvasView::center_item_in_label(QGraphicsItem *item)
{
    if (!item)
        return;
    // An exact placement: no snap, and no snap indicator left showing afterwards.
    const CenterSnapSuppressed exact(scene_obj);
    const QPointF delta = label_item()->rect().center() - item->sceneBoundingRect().center();
    item->moveBy(delta.x(), delta.y());
}

TextItem *CanvasView::add_centered_text_item(const QString &text, int font_size, bool bold, const QString &custom_role,
                                             const QString &font_family, double line_spacing)
{
    auto created = std::make_unique<TextItem>(QString());
    TextItem *item = created.get();
    Record values = Record::object();
    values["text"] = text.toStdString();
    values["font_family"] = (font_family.isEmpty() ? item->font_family : font_family).toStdString();
    values["font_size"] = font_size;
    values["bold"] = bold;
    values["custom_role"] = custom_role.toStdString();
    values["line_spacing"] = line_spacing;
    // The values are applied before the edit: a refused text (NvxError)
    // leaves the design and its undo history as they were.
    item->set_properties(values);
    _editor->edit(QStringLiteral("inserir texto"), [&] {
        scene_obj->add_design_item(std::move(created));
        center_item_in_label(item);
        clear_tool_and_select(item);
    });
    return item;
}

LaundrySymbolsGroupItem *CanvasView::add_laundry_symbol_group(const QStringList &symbol_paths)
{
    if (symbol_paths.isEmpty())
        return nullptr;
    LaundrySymbolsGroupItem *item = nullptr;
    _editor->edit(QStringLiteral("inserir símbolos"), [&] {
        auto created = std::make_unique<LaundrySymbolsGroupItem>(
            symbol_paths, LaundrySymbolsGroupItem::DEFAULT_SPACING_MM, LaundrySymbolsGroupItem::DEFAULT_SYMBOL_WIDTH_MM,
            LaundrySymbolsGroupItem::DEFAULT_MIN_GROUP_WIDTH_MM, LaundrySymbolsGroupItem::DEFAULT_ROW_GAP_MM);
        const QPointF corner = label_item()->mapRectToScene(label_item()->rect()).topLeft();
        created->setPos(std::max(0.0, corner.x() + 10), std::max(0.0, corner.y() + 10));
        item = static_cast<LaundrySymbolsGroupItem *>(scene_obj->add_design_item(std::move(created)));
        clear_tool_and_select(item);
    });
    viewport()->update();
    return item;
}

// --- Keys and commands ---------------------------------------------------------

void CanvasView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Redo) || is_redo_chord(event))
        redo();
    else if (event->matches(QKeySequence::Undo))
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

namespace {

// A design opens again only with at most this many items, so pasting and
// duplicating stop there.
int room_for_items(const LabelScene &scene)
{
    return std::max(0, record_values::MAX_DESIGN_ITEMS - int(scene.design_items().size()));
}

} // namespace

void CanvasView::_add_copies_within_limit(const QString &what, std::vector<std::unique_ptr<BaseDesignItem>> copies,
                                          const QString &left_out)
{
    int room = room_for_items(*scene_obj);
    const bool limit_reached = int(copies.size()) > room;
    if (room > 0) {
        _editor->edit(what, [&] {
            scene_obj->clear_selection_of_items();
            for (std::unique_ptr<BaseDesignItem> &copy : copies) {
                if (room-- == 0)
                    break;
                scene_obj->add_design_item(std::move(copy))->setSelected(true);
            }
        });
        viewport()->update();
    }
    if (limit_reached)
        QMessageBox::warning(
            this, QStringLiteral("Limite de itens"),
            QStringLiteral("A etiqueta chegou ao máximo de %1 itens; %2")
                .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(record_values::MAX_DESIGN_ITEMS), left_out));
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
    std::vector<std::unique_ptr<BaseDesignItem>> copies;
    for (const Record &element : list) {
        if (!element.is_object())
            continue;
        try {
            if (std::unique_ptr<BaseDesignItem> item = create_item_from_data(shifted_copy(element, 15)))
                copies.push_back(std::move(item));
        } catch (const NvxError &) {
            break;
        }
    }
    _add_copies_within_limit(QStringLiteral("colar"), std::move(copies),
                             QStringLiteral("os itens que faltavam não foram colados."));
}

void CanvasView::duplicate_selection()
{
    const QList<BaseDesignItem *> items = selected_design_items();
    if (items.isEmpty())
        return;
    std::vector<std::unique_ptr<BaseDesignItem>> copies;
    for (BaseDesignItem *original : items) {
        try {
            if (std::unique_ptr<BaseDesignItem> copy = create_item_from_data(shifted_copy(serialize_item(original), 15)))
                copies.push_back(std::move(copy));
        } catch (const NvxError &) {
            continue;
        }
    }
    _add_copies_within_limit(QStringLiteral("duplicar"), std::move(copies),
                             QStringLiteral("os itens que faltavam não foram duplicados."));
}

void CanvasView::delete_selection_confirmed()
{
    if (selected_design_items().isEmpty())
        return;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Apagar"), QStringLiteral("Deseja mesmo apagar o(s) objeto(s)?"),
                    QMessageBox::NoButton, this);
    QPushButton *yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    yes->setStyleSheet(OK_STYLE_PLAIN);
    no->setStyleSheet(CANCEL_STYLE_PLAIN);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    if (box.clickedButton() != yes)
        return;
    _editor->edit(QStringLiteral("apagar"), [this] {
        _remove_items(selected_design_items());
        viewport()->update();
        emit managedLayoutRequested();
    });
}

void CanvasView::open_properties_for_item(QGraphicsItem *item)
{
    if (!item || !design_item_types::is_design_item(item))
        return;
    if (item->type() == design_item_types::LaundrySymbols) {
        // A care-symbol group is edited in the care-symbol wizard.
        emit laundryEditorRequested(static_cast<BaseDesignItem *>(item));
        notify_document_changed();
        viewport()->update();
    } else {
        emit propertiesRequested(item);
    }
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
    const CenterSnapSuppressed exact(scene_obj);
    for (BaseDesignItem *item : items)
        item->moveBy(dx, dy);
}

void CanvasView::align_center_h()
{
    const QList<BaseDesignItem *> items = selected_design_items();
    if (items.isEmpty())
        return;
    _editor->edit(QStringLiteral("centralizar na horizontal"), [&] {
        const double current = _group_bounds(items).center().x();
        // The face whose centre is nearest to the items' centre; the front face wins a tie.
        const double target = scene_obj->nearest_face_center_x(current);
        _move_selection_by(items, target - current, 0);
    });
    viewport()->update();
}

void CanvasView::align_center_v()
{
    const QList<BaseDesignItem *> items = selected_design_items();
    if (items.isEmpty())
        return;
    _editor->edit(QStringLiteral("centralizar na vertical"),
                  [&] { _move_selection_by(items, 0, label_item()->rect().center().y() - _group_bounds(items).center().y()); });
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
    _editor->edit(QStringLiteral("distribuir"), [&] {
        const double start = lead(items.first()->sceneBoundingRect());
        const double end = trail(items.last()->sceneBoundingRect());
        double total = 0;
        for (BaseDesignItem *item : items)
            total += extent(item->sceneBoundingRect());
        const double gap = (end - start - total) / (items.size() - 1);
        double position = start;
        const CenterSnapSuppressed exact(scene_obj);
        for (BaseDesignItem *item : items) {
            const QRectF r = item->sceneBoundingRect();
            const double shift = position - lead(r);
            item->moveBy(horizontal ? shift : 0, horizontal ? 0 : shift);
            position += extent(r) + gap;
        }
    });
    viewport()->update();
}

void CanvasView::distribute_h() { _distribute(Qt::Horizontal); }
void CanvasView::distribute_v() { _distribute(Qt::Vertical); }
