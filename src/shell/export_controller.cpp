#include "shell/export_controller.h"

#include "base/atomic_write.h"
#include "base/nvx_error.h"
#include "dialogs/image_export_dialog.h"
#include "editor/canvas_view.h"
#include "output/label_image_export.h"
#include "output/proof_sheet.h"
#include "render/label_renderer.h"
#include "shell/print_controller.h"
#include "shell/project_controller.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>

namespace {

constexpr int STATUS_TIMEOUT_MS = 8000;

// The file name with `ending` when the operator left it out.
QString with_ending(const QString &path, const QString &ending)
{
    return path.endsWith(ending, Qt::CaseInsensitive) ? path : path + ending;
}

} // namespace

ExportController::ExportController(QWidget *window, CanvasView *canvas, QStatusBar *status_bar, ProjectController *project,
                                   PrintController *printing)
    : QObject(window), _window(window), _canvas(canvas), _status_bar(status_bar), _project(project), _printing(printing)
{
    ask_save_path = [this](const QString &title, const QString &suggested, const QString &filter) {
        return QFileDialog::getSaveFileName(_window, title, suggested, filter);
    };
}

QString ExportController::_suggested_path(const QString &ending) const
{
    const std::optional<QString> &current = _project->current_path();
    const QString base = current ? QFileInfo(*current).completeBaseName() : QStringLiteral("etiqueta");
    const QString folder = current ? QFileInfo(*current).absolutePath() : _project->_default_project_dir();
    return QDir(folder).filePath(base + ending);
}

bool ExportController::_write(const QString &path, const std::function<QByteArray()> &make, const QString &what,
                              const QString &done)
{
    try {
        atomic_write::write_file(path, make());
    } catch (const NvxError &error) {
        QMessageBox::critical(_window, QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível exportar %1 \"%2\".\n\n").arg(what, QDir::toNativeSeparators(path))
                                  + error.message());
        return false;
    }
    _status_bar->showMessage(done.arg(QDir::toNativeSeparators(path)), STATUS_TIMEOUT_MS);
    return true;
}

bool ExportController::write_proof(const QString &path)
{
    proof_sheet::ProofDetails details;
    if (const std::optional<QString> &current = _project->current_path())
        details.project_name = QFileInfo(*current).fileName();
    details.made_at = QDateTime::currentDateTime();
    details.mode = _printing->_current_print_mode();
    const Document document = _canvas->to_document();
    return _write(
        path, [&] { return proof_sheet::pdf_bytes(document, details); }, QStringLiteral("a prova"),
        QStringLiteral("Prova exportada: %1"));
}

void ExportController::export_proof()
{
    const QString chosen = ask_save_path(QStringLiteral("Exportar prova (PDF)"), _suggested_path(QStringLiteral("_prova.pdf")),
                                         QStringLiteral("Arquivos PDF (*.pdf)"));
    if (chosen.isEmpty())
        return;
    write_proof(with_ending(chosen, QStringLiteral(".pdf")));
}

void ExportController::export_image()
{
    const QScreen *screen = _window->screen() ? _window->screen() : QGuiApplication::primaryScreen();
    const int screen_dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    ImageExportDialog dialog(_window, screen_dpi, _canvas->config().duplex_mode);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const label_image_export::ImageFormat format = dialog.format();
    const label_image_export::ImageOptions options = dialog.options();
    const bool svg = format == label_image_export::ImageFormat::Svg;
    const QString ending = svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    const QString chosen = ask_save_path(QStringLiteral("Exportar imagem"), _suggested_path(ending),
                                         svg ? QStringLiteral("Imagens SVG (*.svg)") : QStringLiteral("Imagens PNG (*.png)"));
    if (chosen.isEmpty())
        return;
    const Document document = _canvas->to_document();
    _write(
        with_ending(chosen, ending), [&] { return label_image_export::image_bytes(LabelRenderer(document), format, options); },
        QStringLiteral("a imagem"), QStringLiteral("Imagem exportada: %1"));
}
