#pragma once

#include "editor/design_records.h"
#include "model/document.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class LabelScene;
class QGraphicsItem;
class QUndoStack;

// Owns the history of the design held by a LabelScene. Every change goes
// through `edit`, which records the design before it, applies it, keeps one
// undo step named after it when the design really changed, and emits
// `changed` once. A step records the whole design before and after, and the
// selection with each, so that undo and redo bring back what was selected.
// The design is kept as the items' shared records: an item that did not
// change between two states costs neither a record nor a comparison, and
// undo and redo rebuild only the items that differ. The history keeps the
// last UNDO_LIMIT steps.
class DocumentEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int UNDO_LIMIT = 50;

    explicit DocumentEditor(LabelScene *scene, QObject *parent = nullptr);
    ~DocumentEditor() override;

    LabelScene *scene() const { return _scene; }
    QUndoStack *undo_stack() const { return _undo_stack; }

    // Records the design, runs `change`, keeps a step named `what` (an
    // operator's word: "mover", "colar") if the design changed, and emits
    // `changed`. An edit inside another one joins the outer step and signal.
    // Should `change` throw, what it changed is still a step, and the error goes on.
    void edit(const QString &what, const std::function<void()> &change);

    // Opens a step for a change made over several steps (a drag from press to
    // release): the design now is its start. The step closes at the next
    // change notice, edit, undo or redo, and is dropped if the design is then
    // as it was. Ignored inside an edit and while undo or redo restores.
    void push_snapshot(const QString &what);
    // The change notice of a change made outside `edit`: closes the open step
    // and emits `changed`.
    void notify_changed();

    void undo();
    void redo();
    // Forgets every step, also an open one (a design was loaded).
    void clear_history();
    // True while undo or redo puts a design back.
    bool is_restoring() const { return _restoring; }

    // The design as it was before step `step` (0 the oldest kept), and the
    // design the next undo brings back; none when there is no such step.
    std::optional<Document> design_before(int step) const;
    std::optional<Document> undo_restores() const { return design_before(_undo_stack_index() - 1); }

    // The design as a value sharing nothing with the live items.
    Document snapshot_document() const;
    // Positions of the selected design items in the order of the document.
    QList<int> selected_indices() const;

signals:
    // The design changed: once per edit, notice, undo and redo.
    void changed();
    // Undo or redo put a design back (emitted before `changed`).
    void restored();

private:
    class SnapshotCommand;
    struct Snapshot {
        DesignRecords design;
        QList<int> selection;
    };

    // The design now and its selection. While the scene's design generation
    // stays, the design taken last is still the design: only the selection
    // is read again.
    Snapshot _take() const;
    int _undo_stack_index() const;
    // Closes the open step: pushed when the design differs from its start.
    void _close_step();
    void _push_if_changed(Snapshot before, const QString &what);
    // Puts `target` back in place of the design now and selects its items.
    void _restore(const Snapshot &target, const Snapshot &current);

    struct LastTake {
        quint64 generation;
        // Each design item's position in the design.
        QHash<const QGraphicsItem *, int> index_of;
        DesignRecords design;
    };

    LabelScene *_scene;
    QUndoStack *_undo_stack;
    mutable std::optional<LastTake> _last_take;
    std::optional<Snapshot> _open_step;
    QString _open_step_text;
    int _edit_depth = 0;
    bool _restoring = false;
};
