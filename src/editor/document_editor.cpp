#include "editor/document_editor.h"

#include "base/nvx_error.h"
#include "editor/base_design_item.h"
#include "editor/label_scene.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>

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

    const Document &before() const { return _before.document; }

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

QList<int> DocumentEditor::selected_indices() const
{
    QList<int> indices;
    const QList<BaseDesignItem *> items = _scene->design_items();
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->isSelected())
            indices << i;
    return indices;
}

int DocumentEditor::_undo_stack_index() const { return _undo_stack->index(); }

std::optional<Document> DocumentEditor::design_before(int step) const
{
    if (step < 0 || step >= _undo_stack->count())
        return std::nullopt;
    return static_cast<const SnapshotCommand *>(_undo_stack->command(step))->before();
}

DocumentEditor::Snapshot DocumentEditor::_take() const { return {snapshot_document(), selected_indices()}; }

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
    if (after.document == before.document)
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
        _scene->load_document(target.document);
    } catch (const NvxError &) {
        // Snapshots come from live items and always rebuild; should one not,
        // the design stays as it is.
    }
    _restoring = false;
    // The same items in the same order (a move, a resize, new properties): the
    // selection stays on them; items that came or went: the target's own.
    const QList<int> &selection =
        current.document.items.size() == target.document.items.size() ? current.selection : target.selection;
    const QList<BaseDesignItem *> items = _scene->design_items();
    for (const int index : selection)
        if (index >= 0 && index < items.size())
            items[index]->setSelected(true);
}
