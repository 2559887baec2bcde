#include "editor/document_editor.h"

#include "base/nvx_error.h"
#include "editor/base_design_item.h"
#include "editor/label_scene.h"

#include <QSignalBlocker>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <vector>

// One step of the history: the design before and after, each with its selection.
class DocumentEditor::SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(DocumentEditor *editor, const QString &what, Snapshot before, Snapshot after)
        : QUndoCommand(what), _editor(editor), _before(std::move(before)), _after(std::move(after))
    {
    }

    // The change is already made when the step is pushed.
    void redo() override
    {
        if (_pushed)
            _editor->_restore(_after, _editor->_take());
        _pushed = true;
    }

    void undo() override
    {
        // What undo replaces is what redo brings back.
        _after = _editor->_take();
        _editor->_restore(_before, _after);
    }

    const DesignRecords &before() const { return _before.design; }

private:
    DocumentEditor *_editor;
    Snapshot _before;
    Snapshot _after;
    bool _pushed = false;
};

DocumentEditor::DocumentEditor(LabelScene *scene, QObject *parent)
    : QObject(parent), _scene(scene), _undo_stack(new QUndoStack(this))
{
    _undo_stack->setUndoLimit(UNDO_LIMIT);
}

DocumentEditor::~DocumentEditor() = default;

Document DocumentEditor::snapshot_document() const
{
    // Records are values: the copy shares nothing with the live items.
    return _scene->to_document();
}

QList<int> DocumentEditor::selected_indices() const { return _take().selection; }

int DocumentEditor::_undo_stack_index() const { return _undo_stack->index(); }

std::optional<Document> DocumentEditor::design_before(int step) const
{
    if (step < 0 || step >= _undo_stack->count())
        return std::nullopt;
    return static_cast<const SnapshotCommand *>(_undo_stack->command(step))->before().to_document();
}

DocumentEditor::Snapshot DocumentEditor::_take() const
{
    const quint64 generation = _scene->design_generation();
    if (!_last_take || _last_take->generation != generation) {
        const QList<BaseDesignItem *> items = _scene->design_items();
        LastTake take{generation, {}, {}};
        take.index_of.reserve(items.size());
        take.design.config = _scene->config();
        take.design.items.reserve(std::size_t(items.size()));
        for (int i = 0; i < items.size(); ++i) {
            take.index_of.insert(items[i], i);
            take.design.items.push_back(items[i]->record());
        }
        _last_take = std::move(take);
    }
    // The selection is read from the scene's own list: asking every item
    // would cost a walk over all of them.
    Snapshot snapshot{_last_take->design, {}};
    for (const QGraphicsItem *item : _scene->selectedItems()) {
        const auto found = _last_take->index_of.constFind(item);
        if (found != _last_take->index_of.constEnd())
            snapshot.selection << *found;
    }
    std::sort(snapshot.selection.begin(), snapshot.selection.end());
    return snapshot;
}

void DocumentEditor::edit(const QString &what, const std::function<void()> &change)
{
    if (_edit_depth > 0 || _restoring) {
        change();
        return;
    }
    _close_step();
    Snapshot before = _take();
    struct Depth {
        int &depth;
        explicit Depth(int &d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    };
    try {
        const Depth inside(_edit_depth);
        change();
    } catch (...) {
        _push_if_changed(std::move(before), what);
        emit changed();
        throw;
    }
    _push_if_changed(std::move(before), what);
    emit changed();
}

void DocumentEditor::push_snapshot(const QString &what)
{
    if (_edit_depth > 0 || _restoring)
        return;
    _close_step();
    _open_step = _take();
    _open_step_text = what;
}

void DocumentEditor::notify_changed()
{
    if (_edit_depth > 0)
        return;
    _close_step();
    emit changed();
}

void DocumentEditor::_close_step()
{
    if (!_open_step)
        return;
    Snapshot before = std::move(*_open_step);
    _open_step.reset();
    _push_if_changed(std::move(before), _open_step_text);
}

void DocumentEditor::_push_if_changed(Snapshot before, const QString &what)
{
    Snapshot after = _take();
    if (after.design == before.design)
        return;
    _undo_stack->push(new SnapshotCommand(this, what, std::move(before), std::move(after)));
}

void DocumentEditor::undo()
{
    if (_restoring)
        return;
    _close_step();
    if (!_undo_stack->canUndo())
        return;
    _undo_stack->undo();
    emit restored();
    emit changed();
}

void DocumentEditor::redo()
{
    if (_restoring)
        return;
    _close_step();
    if (!_undo_stack->canRedo())
        return;
    _undo_stack->redo();
    emit restored();
    emit changed();
}

void DocumentEditor::clear_history()
{
    if (_restoring)
        return;
    _open_step.reset();
    _undo_stack->clear();
}

void DocumentEditor::_restore(const Snapshot &target, const Snapshot &current)
{
    _restoring = true;
    try {
        _scene->restore_design(target.design);
    } catch (const NvxError &) {
        // Snapshots come from live items and always rebuild; should one not,
        // the design stays as it is.
    }
    _restoring = false;
    // The same items in the same order (a move, a resize, new properties): the
    // selection stays on them; items that came or went: the target's own.
    const QList<int> &selection =
        current.design.items.size() == target.design.items.size() ? current.selection : target.selection;
    const QList<BaseDesignItem *> items = _scene->design_items();
    std::vector<bool> selected(std::size_t(items.size()), false);
    for (const int index : selection)
        if (index >= 0 && index < items.size())
            selected[std::size_t(index)] = true;
    // Items that stayed may hold a selection of their own: exactly the
    // chosen ones end up selected, announced once.
    bool selection_changed = false;
    {
        const QSignalBlocker blocker(_scene);
        for (int i = 0; i < items.size(); ++i) {
            if (items[i]->isSelected() == selected[std::size_t(i)])
                continue;
            items[i]->setSelected(selected[std::size_t(i)]);
            selection_changed = true;
        }
    }
    if (selection_changed)
        emit _scene->selectionChanged();
}
