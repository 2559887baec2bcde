// Print modes of the main window and the "Imprimir" command: driver printing
// of one page with every column, or ZPL sent RAW to the chosen print target
// (the system's default printer unless "Impressora ZPL…" chose another).
#include "shell/main_window.h"
#include "render/row_layout.h"

#include "base/app_settings.h"
#include "rules/care_symbol_rules.h"
#include "base/nvx_error.h"
#include "output/zpl_encoding.h"
#include "output/zpl_send_job.h"
#include "editor/canvas_view.h"
#include "editor/label_rasterizer.h"
#include "dialogs/dialog_style.h"
#include "dialogs/zpl_printer_dialog.h"
#include "editor/unreadable_files.h"

#include <QAction>
#include <QEventLoop>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QProgressDialog>
#include <QSettings>
#include <QStatusBar>
#include <algorithm>
#include <memory>

PrintMode MainWindow::_normalized_print_mode(const std::optional<QString> &mode) const
{
    return mode ? print_mode_from_text(*mode) : _default_print_mode;
}

void MainWindow::_set_default_print_mode(PrintMode mode)
{
    _default_print_mode = mode;
    app_settings::set_default_print_mode(*settings, print_mode_text(mode));
    if (act_print_mode_driver && act_print_mode_zpl_203 && act_print_mode_zpl_305) {
        act_print_mode_driver->setChecked(mode == PrintMode::Driver);
        act_print_mode_zpl_203->setChecked(mode == PrintMode::Zpl203);
        act_print_mode_zpl_305->setChecked(mode == PrintMode::Zpl305);
    }
}

PrintMode MainWindow::_current_print_mode() const { return _normalized_print_mode(); }

void MainWindow::print_project()
{
    if (!_confirm_print_after_check())
        return;
    const PrintMode mode = _current_print_mode();
    if (mode != PrintMode::Driver) {
        _send_project_zpl(print_mode_dpi(mode));
        return;
    }
    std::unique_ptr<QPrinter> printer(_create_print_printer());
    // Accepting the print dialog puts the paper chosen there on the printer
    // (Letter, or the printer's default), which would cut the row of labels;
    // the label page is set again afterwards.
    const QPageLayout label_layout = printer->pageLayout();
    QPrintDialog dialog(printer.get(), this);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    printer->setPageLayout(label_layout);
    _render_print_page(printer.get());
}

void MainWindow::_add_unreadable_file_findings(std::vector<label_check::Finding> &findings) const
{
    const std::vector<unreadable_files::UnreadableFile> files = unreadable_files::of_scene(*canvas->scene_obj);
    for (const unreadable_files::UnreadableFile &file : files) {
        // The label check names a file it could not read on the item's own error.
        const QString name = care_symbol_rules::file_name_of(file.path);
        const bool listed = !name.isEmpty()
                            && std::any_of(findings.begin(), findings.end(), [&](const label_check::Finding &f) {
                                   return f.severity == label_check::Severity::Erro && f.items.contains(file.item)
                                          && f.message.contains(name);
                               });
        if (!listed)
            findings.push_back({label_check::Severity::Erro, unreadable_files::describe(file), {file.item}});
    }
}

QPrinter *MainWindow::_create_print_printer()
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setFullPage(true);
    const LabelConfig &config = canvas->config();
    printer->setPageSize(QPageSize(QSizeF(total_width_mm(config), config.height_mm), QPageSize::Millimeter,
                                   QStringLiteral("NorvixLabel"), QPageSize::ExactMatch));
    int resolution = printer->resolution();
    if (resolution <= 0)
        resolution = 203;
    printer->setResolution(std::min(resolution, 300));
    return printer;
}

int MainWindow::_printer_dpi(QPrinter *printer) const
{
    int dpi = printer ? printer->resolution() : 0;
    if (dpi <= 0)
        dpi = 203;
    return std::clamp(dpi, 120, 300);
}

QSize MainWindow::_label_image_size_px(int dpi) const
{
    return QSize(mm_to_dots(canvas->config().width_mm, dpi), mm_to_dots(canvas->config().height_mm, dpi));
}

QImage MainWindow::_render_label_to_image(int dpi)
{
    const QSize size = _label_image_size_px(dpi);
    QImage image = white_print_image(size.width(), size.height());
    render_label_faces(*canvas->scene_obj, image);
    return image;
}

bool MainWindow::_begin_label_page(QPainter &painter, QPrinter *printer) const
{
    if (!painter.begin(printer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Without it a PDF printer (and any driver fed through one) receives the
    // label as JPEG, with grey fringes around every bar and letter.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    return true;
}

void MainWindow::_draw_label_row(QPainter &painter, QPrinter *printer, const QImage &label, int dpi) const
{
    const LabelConfig &config = canvas->config();
    // Positions follow the resolution the painter really draws at: a print
    // dialog may have set the printer to its own resolution, and the label
    // must keep its size in millimetres whatever dpi its picture was made at.
    const int device_dpi = printer->resolution() > 0 ? printer->resolution() : dpi;
    const double p = device_dpi / 25.4;
    for (const QRectF &box : row_layout::row_boxes(config, p))
        painter.drawImage(box, label);
}

void MainWindow::_render_print_page(QPrinter *printer)
{
    const int dpi = _printer_dpi(printer);
    QImage label;
    try {
        label = _render_label_to_image(dpi);
    } catch (const NvxError &error) {
        QMessageBox::critical(this, QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível imprimir a etiqueta.\n\n") + error.message());
        return;
    }
    QPainter painter;
    if (!_begin_label_page(painter, printer))
        return;
    _draw_label_row(painter, printer, label, dpi);
    painter.end();
}

std::optional<int> MainWindow::_ask_zpl_quantity()
{
    // Built by hand rather than with getInt so that its buttons speak Portuguese.
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Quantidade de etiquetas"));
    dialog.setLabelText(QStringLiteral("Informe a quantidade de etiquetas:"));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(1, 999999);
    dialog.setIntStep(1);
    dialog.setIntValue(1);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.intValue();
}

void MainWindow::_send_project_zpl(int dpi)
{
    const std::optional<int> quantity = _ask_zpl_quantity();
    if (!quantity)
        return;
    const PrintRows rows = requested_labels_to_print_rows(canvas->config(), *quantity);
    const int columns = std::max(1, canvas->config().columns);
    const std::optional<RawSendResult> result = _send_zpl_program(dpi, [&](ZplBitmapEncoding encoding) {
        return build_zpl_from_canvas(*canvas->scene_obj, dpi, rows.rows, encoding);
    });
    if (!result)
        return;
    // One multi-argument call: a printer name holding "%3" must not take the
    // place of a number, as it would in a chain of single-argument calls.
    statusBar()->showMessage(QStringLiteral("ZPL %1 dpi enviado para %2 | Solicitadas: %3 | Colunas: %4 | "
                                            "Linhas impressas: %5 | Total impresso: %6")
                                 .arg(QString::number(dpi), result->printer_name, QString::number(*quantity),
                                      QString::number(columns), QString::number(rows.rows),
                                      QString::number(rows.total)),
                             8000);
}

std::optional<RawSendResult>
MainWindow::_send_zpl_program(int dpi, const std::function<QByteArray(ZplBitmapEncoding)> &build_program)
{
    ZplSendRequest request;
    request.target = load_print_target(*settings);
    request.dpi = dpi;
    request.timeouts = _zpl_send_timeouts;
    request.spooler = default_printer_spooler();
    const PrintBackend backend = zpl_send_backend(request.target, request.spooler);
    const ZplBitmapEncoding encoding =
        load_zpl_z64(*settings) ? ZplBitmapEncoding::Z64 : ZplBitmapEncoding::Hex;
    try {
        request.program = build_program(encoding);
        return _run_zpl_send(request);
    } catch (const NvxError &error) {
        QMessageBox::critical(this, QStringLiteral("Erro ao enviar para a impressora"),
                              QStringLiteral("%1\n\n%2\n\n%3")
                                  .arg(zpl_send_failure_heading(request.target, backend), error.message(),
                                       zpl_send_failure_remark(request.target)));
        return std::nullopt;
    }
}

namespace {

// The target as the progress dialog and the questions name it.
QString send_target_text(const PrintTarget &target)
{
    return target.kind == PrintTargetKind::SystemDefault ? QStringLiteral("a impressora padrão do sistema")
                                                         : print_target_label(target);
}

// Runs a started send to its end. CUPS and network sends run while the
// window's event loop goes on; the progress dialog, with "Cancelar", keeps
// the window from starting anything else meanwhile.
void wait_for_send(QWidget *parent, ZplSendJob &job, const QString &label_text, qint64 total_bytes)
{
    if (job.is_done())
        return;
    QProgressDialog progress(parent);
    progress.setWindowTitle(QStringLiteral("Enviando ZPL"));
    progress.setLabelText(label_text);
    progress.setCancelButtonText(QStringLiteral("Cancelar"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumWidth(380);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    progress.setRange(0, 1000);
    progress.setValue(0);
    const qint64 total = std::max<qint64>(1, total_bytes);
    // Queued: a modal progress dialog's setValue() runs the event loop, and
    // run from inside the socket's bytesWritten it would swallow the
    // socket's next bytesWritten.
    QObject::connect(
        &job, &ZplSendJob::progress, &progress,
        [&progress, total](qint64 sent, qint64) { progress.setValue(int(sent * 1000 / total)); },
        Qt::QueuedConnection);
    QObject::connect(&progress, &QProgressDialog::canceled, &job, &ZplSendJob::cancel);
    QEventLoop loop;
    QObject::connect(&job, &ZplSendJob::finished, &loop, &QEventLoop::quit);
    progress.show();
    loop.exec();
}

// After a send cancelled halfway: offers to clear the printer.
bool ask_clear_printer(QWidget *parent, const QString &target)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Envio cancelado"),
                    QStringLiteral("O envio para %1 foi cancelado no meio do programa ZPL. A impressora pode ter "
                                   "guardado a parte que já recebeu, e essa parte estragaria a próxima etiqueta.\n\n"
                                   "Deseja limpar a impressora agora? Ela receberá o comando ~JA, que descarta o "
                                   "que está na memória dela sem imprimir nada.")
                        .arg(target),
                    QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    yes->setStyleSheet(question_button_style(QStringLiteral("#16a34a"), QStringLiteral("#15803d"), 90));
    no->setStyleSheet(question_button_style(QStringLiteral("#dc2626"), QStringLiteral("#b91c1c"), 90));
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

std::optional<RawSendResult> MainWindow::_run_zpl_send(const ZplSendRequest &request)
{
    ZplSendJob job(request);
    job.start();
    const QString target = send_target_text(request.target);
    wait_for_send(this, job, QStringLiteral("Enviando o ZPL para %1…").arg(target), request.program.size());
    if (job.was_cancelled()) {
        statusBar()->showMessage(job.error_message(), 8000);
        if (job.partly_delivered())
            _offer_to_clear_printer(request, job.error_message());
        return std::nullopt;
    }
    if (!job.succeeded())
        throw NvxError(job.error_message());
    return job.result();
}

void MainWindow::_offer_to_clear_printer(const ZplSendRequest &cancelled, const QString &cancel_message)
{
    const QString target = send_target_text(cancelled.target);
    if (!ask_clear_printer(this, target)) {
        statusBar()->showMessage(cancel_message + QStringLiteral(" A impressora não foi limpa."), 8000);
        return;
    }
    ZplSendRequest request = cancelled;
    request.program = zpl_clear_printer_program();
    ZplSendJob job(request);
    job.start();
    wait_for_send(this, job, QStringLiteral("Limpando %1 (~JA)…").arg(target), request.program.size());
    if (job.succeeded()) {
        statusBar()->showMessage(cancel_message + QStringLiteral(" A impressora foi limpa (~JA)."), 8000);
        return;
    }
    if (job.was_cancelled()) {
        statusBar()->showMessage(cancel_message + QStringLiteral(" A limpeza da impressora foi cancelada."), 8000);
        return;
    }
    statusBar()->showMessage(cancel_message + QStringLiteral(" A impressora não foi limpa."), 8000);
    QMessageBox::critical(this, QStringLiteral("Erro ao limpar a impressora"),
                          QStringLiteral("Não foi possível limpar %1.\n\n%2\n\nSe a próxima etiqueta sair com "
                                         "defeito, desligue e ligue a impressora para esvaziar a memória dela.")
                              .arg(target, job.error_message()));
}

void MainWindow::_build_zpl_target_menu(QMenu *printer_menu)
{
    printer_menu->addSeparator();
    act_zpl_printer = printer_menu->addAction(QStringLiteral("Impressora ZPL…"), this,
                                              &MainWindow::_open_zpl_printer_dialog);
    act_zpl_z64 = printer_menu->addAction(QStringLiteral("Compactar ZPL (Z64)"));
    act_zpl_z64->setCheckable(true);
    act_zpl_z64->setChecked(load_zpl_z64(*settings));
    connect(act_zpl_z64, &QAction::toggled, this, &MainWindow::_set_zpl_z64);
    _update_print_target_status();
}

void MainWindow::_open_zpl_printer_dialog()
{
    ZplPrinterDialog dialog(load_print_target(*settings), load_stored_network_address(*settings),
                            list_system_printers(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    store_print_target(*settings, dialog.target());
    _update_print_target_status();
}

void MainWindow::_set_zpl_z64(bool enabled)
{
    store_zpl_z64(*settings, enabled);
    if (act_zpl_z64 && act_zpl_z64->isChecked() != enabled)
        act_zpl_z64->setChecked(enabled);
    _update_print_target_status();
}

void MainWindow::_update_print_target_status()
{
    if (!zpl_target_status) {
        zpl_target_status = new QLabel(this);
        statusBar()->addPermanentWidget(zpl_target_status);
    }
    QString text = QStringLiteral("Impressora ZPL: %1").arg(print_target_label(load_print_target(*settings)));
    if (load_zpl_z64(*settings))
        text += QStringLiteral(" (Z64)");
    zpl_target_status->setText(text);
}
