#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CanvasView;
class ProjectController;
class PrintController;
class QStatusBar;
class QWidget;

// "Exportar prova (PDF)…" and "Exportar imagem…": the design on the canvas
// written as a proof sheet for approval or as a picture of the label, each
// file replaced whole or not at all.
class ExportController : public QObject {
    Q_OBJECT
public:
    ExportController(QWidget *window, CanvasView *canvas, QStatusBar *status_bar, ProjectController *project,
                     PrintController *printing);

    void export_proof();
    void export_image();

    // Writes the proof to `path`; false after showing why it could not.
    bool write_proof(const QString &path);

    // Asks where to save (tests answer instead of the file dialog).
    std::function<QString(const QString &title, const QString &suggested, const QString &filter)> ask_save_path;

private:
    QString _suggested_path(const QString &ending) const;
    // `what` names the file in the error box, `done` (with %1 for the path) in the status bar.
    bool _write(const QString &path, const std::function<QByteArray()> &make, const QString &what, const QString &done);

    QWidget *_window;
    CanvasView *_canvas;
    QStatusBar *_status_bar;
    ProjectController *_project;
    PrintController *_printing;
};
