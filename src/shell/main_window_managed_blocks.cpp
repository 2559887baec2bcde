// Managed blocks: the content blocks that the assistants insert (the five
// text roles and every care-symbol group) carry their insertion order in
// custom_sequence. They are placed once, when created, and never moved
// afterwards. Also the nudge that shifts the whole content in 0.25 mm steps.
#include "shell/main_window.h"

#include "model/content_role.h"
#include "base/units.h"
#include "editor/canvas_view.h"
#include "editor/design_item_types.h"
#include "editor/label_scene.h"

#include <algorithm>
#include <limits>

namespace {

bool is_managed_block(const BaseDesignItem *item)
{
    switch (item->type()) {
    case design_item_types::Text:
        return is_managed_text_role(item->custom_role);
    case design_item_types::LaundrySymbols:
        return true;
    default:
        return false;
    }
}

// Puts the scene's centre-snap suppression back as it found it, also when the work inside fails.
class SuppressedCenterSnap {
public:
    explicit SuppressedCenterSnap(LabelScene *scene) : _scene(scene), _was(scene->_suppress_center_snap)
    {
        scene->_suppress_center_snap = true;
    }
    ~SuppressedCenterSnap() { _scene->_suppress_center_snap = _was; }
    SuppressedCenterSnap(const SuppressedCenterSnap &) = delete;
    SuppressedCenterSnap &operator=(const SuppressedCenterSnap &) = delete;

private:
    LabelScene *_scene;
    bool _was;
};

} // namespace

QList<BaseDesignItem *> MainWindow::_all_design_items() const { return canvas->design_items(); }

QList<BaseDesignItem *> MainWindow::_managed_stack_items() const
{
    QList<BaseDesignItem *> blocks;
    for (BaseDesignItem *item : _all_design_items())
        if (is_managed_block(item))
            blocks << item;
    return blocks;
}

int MainWindow::_next_managed_sequence() const
{
    int highest = 0;
    for (const BaseDesignItem *block : _managed_stack_items())
        highest = std::max(highest, block->custom_sequence);
    // A file may hold the largest integer: the new block then shares it
    // rather than wrap round to a negative number.
    return highest == std::numeric_limits<int>::max() ? highest : highest + 1;
}

void MainWindow::_assign_managed_sequence(BaseDesignItem *item, bool preserve)
{
    if (!item)
        return;
    if (preserve && item->custom_sequence > 0)
        return;
    item->custom_sequence = _next_managed_sequence();
}

void MainWindow::relayout_managed_blocks()
{
    // Blocks stay where the operator put them: only the view is repainted.
    canvas->viewport()->update();
}

void MainWindow::_move_all_content_by_mm(double dx_mm, double dy_mm)
{
    const QList<BaseDesignItem *> items = _all_design_items();
    if (items.isEmpty())
        return;
    canvas->push_undo_state();
    const double dx = dx_mm * MM_TO_PX;
    const double dy = dy_mm * MM_TO_PX;
    {
        const SuppressedCenterSnap exact(canvas->scene_obj);
        for (BaseDesignItem *item : items)
            item->setPos(item->pos() + QPointF(dx, dy));
    }
    canvas->set_center_snap_indicator(false, std::nullopt);
    canvas->viewport()->update();
    canvas->notify_document_changed();
}
