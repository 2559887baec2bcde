#pragma once

#include "editor/design_records.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class CanvasView;
class QMenu;
class QSettings;
class QStatusBar;
class QWidget;

// The project as a file: new, open, save and close, the recent list with its
// "Recentes" submenu, the dirty state and the window title it gives, the
// unsaved-changes questions, the template store's models, and the label
// geometry and seam margin commands. The design is always read from and
// written to the canvas.
class ProjectController : public QObject {
    Q_OBJECT
public:
    ProjectController(QWidget *window, CanvasView *canvas, QStatusBar *status_bar, QSettings *settings);

    const std::optional<QString> &current_path() const { return _current_path; }
    void set_current_path(const std::optional<QString> &path);
    bool is_dirty() const { return _dirty; }
    const QStringList &recent_paths() const { return _recent_paths; }
    // The "Recentes" submenu, kept up to date here; the window places it.
    QMenu *recent_menu() const { return _recent_menu; }

    QString _document_snapshot() const;
    void _sync_dirty_state(bool saved = false);
    bool _confirm_discard_if_needed();
    QString _default_project_dir() const;
    bool _is_magazine_models_path(const QString &path) const;
    void _remember_project_path(const QString &path);
    QStringList _load_recent_paths() const;
    void _rebuild_recent_menu();
    void new_project();
    void close_label();
    void open_project();
    bool open_project_path(const QString &path);
    bool save_project();
    bool save_project_as();
    // The close check: true when the window may close (nothing unsaved, or
    // saved, or "Não"); false keeps it open.
    bool confirm_close();

    void open_magazine_store_dialog();
    void open_template_project_path(const QString &path);

    void configure_label();
    void configure_seam_margin();

signals:
    void titleChanged(const QString &title);
    // A new, opened or closed label, or a model, now fills the canvas.
    void documentReplaced();
    // A change made outside the canvas's own notification (the label geometry).
    void documentMarked();

private:
    int _ask_unsaved_question(const QString &text, int width, bool with_cancel);
    void _update_title();

    QWidget *_window;
    CanvasView *_canvas;
    QStatusBar *_status_bar;
    QSettings *_settings;
    QMenu *_recent_menu;
    std::optional<QString> _current_path;
    bool _dirty = false;
    // The design as last saved, opened or started; none before the first.
    std::optional<DesignRecords> _last_saved_design;
    QStringList _recent_paths;
};
