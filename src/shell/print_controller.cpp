// Printing: the print modes and "Imprimir" (driver printing of one page
// with every column, or ZPL sent RAW to the chosen print target), the grade
// run, and "Visualizar impressão", the dots that go to the printer, with the
// label check's findings marked. The label check before printing is
// LabelCheckController's.
#include "shell/print_controller.h"

#include "base/app_settings.h"
#include "base/nvx_error.h"
#include "dialogs/dialog_style.h"
#include "dialogs/grade_run_dialog.h"
#include "dialogs/label_check_dialog.h"
#include "dialogs/order_print_dialog.h"
#include "dialogs/print_preview_dialog.h"
#include "dialogs/printer_settings_dialog.h"
#include "dialogs/zpl_printer_dialog.h"
#include "editor/base_design_item.h"
#include "editor/canvas_view.h"
#include "editor/label_rasterizer.h"
#include "editor/label_scene.h"
#include "editor/print_check.h"
#include "output/grade_run.h"
#include "output/grade_run_output.h"
#include "output/order_table.h"
#include "output/print_dots.h"
#include "output/print_target.h"
#include "output/printer_settings.h"
#include "output/printer_status_check.h"
#include "output/production_order.h"
#include "output/test_label.h"
#include "output/zpl_encoding.h"
#include "output/zpl_send_job.h"
#include "render/label_renderer.h"
#include "render/row_layout.h"
#include "rules/grade_text.h"
#include "shell/label_check_controller.h"
#include "shell/order_print_steps.h"
#include "shell/question_box.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

// The label check controller is given the mode read from the settings here; later changes reach it
// through _set_default_print_mode. Members are initialised in the order the class declares them,
// not in the order of this list, so _default_print_mode has to be declared ahead of _label_check.
PrintController::PrintController(QWidget *window, CanvasView *canvas, QStatusBar *status_bar, QSettings *settings)
    : QObject(window), _window(window), _canvas(canvas), _status_bar(status_bar), _settings(settings),
      _default_print_mode(print_mode_from_text(app_settings::default_print_mode(*settings))),
      _label_check(new LabelCheckController(window, canvas, settings, _default_print_mode))
{
}

// With no text given, the answer is the mode held in memory, not a fresh read of the settings. A
// given text goes through the same conversion as the stored setting does in the constructor.
PrintMode PrintController::_normalized_print_mode(const std::optional<QString> &mode) const
{
    return mode ? print_mode_from_text(*mode) : _default_print_mode;
}

// Every change of mode has to come through here, because the mode lives in four places that must
// agree: this field, the label check controller's copy, the settings and the ticks in the menu.
// The ticks are left alone until all three actions exist.
void PrintController::_set_default_print_mode(PrintMode mode)
{
    _default_print_mode = mode;
    _label_check->set_print_mode(mode);
    app_settings::set_default_print_mode(*_settings, print_mode_text(mode));
    if (_menu.driver && _menu.zpl_203 && _menu.zpl_305) {
        // setChecked emits toggled but not triggered, and the mode actions are connected to
        // triggered, so ticking them here does not call this method again.
        _menu.driver->setChecked(mode == PrintMode::Driver);
        _menu.zpl_203->setChecked(mode == PrintMode::Zpl203);
        _menu.zpl_305->setChecked(mode == PrintMode::Zpl305);
    }
}

PrintMode PrintController::_current_print_mode() const { return _normalized_print_mode(); }

// The label check comes first and can end the print before a quantity or a printer is asked for.
// After it the ZPL modes leave through _send_project_zpl, and only driver printing reaches the
// system's print dialog.
void PrintController::print_project()
{
    if (!_label_check->_confirm_print_after_check())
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
    QPrintDialog dialog(printer.get(), _window);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    printer->setPageLayout(label_layout);
    _render_print_page(printer.get());
}

// The caller owns the returned printer; the callers here put it in a unique_ptr at once. Its page
// is one whole row of labels, so one page stands for one printed row.
QPrinter *PrintController::_create_print_printer()
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    // Puts the origin at the corner of the paper instead of the corner of the driver's printable
    // area. The row's boxes are measured from the page corner, so driver margins would otherwise
    // shift every label.
    printer->setFullPage(true);
    const LabelConfig &config = _canvas->config();
    // ExactMatch keeps Qt from replacing the label's size with a standard paper size that happens
    // to be close to it.
    printer->setPageSize(QPageSize(QSizeF(total_width_mm(config), config.height_mm), QPageSize::Millimeter,
                                   QStringLiteral("NorvixLabel"), QPageSize::ExactMatch));
    int resolution = printer->resolution();
    if (resolution <= 0)
        resolution = 203;
    // Caps the resolution at 300: a driver reporting 600 is set to 300, one reporting 203 keeps
    // 203, and one reporting 0 has already been given 203.
    printer->setResolution(std::min(resolution, 300));
    return printer;
}

// Chooses the dpi at which the label picture is made, which need not be the dpi the printer draws
// at. No printer or a resolution of 0 gives 203; otherwise the value is held between 120 and 300,
// so 72 becomes 120 and 600 becomes 300. _draw_label_row makes up for any difference by scaling.
int PrintController::_printer_dpi(QPrinter *printer) const
{
    int dpi = printer ? printer->resolution() : 0;
    if (dpi <= 0)
        dpi = 203;
    return std::clamp(dpi, 120, 300);
}

// Measures a single label: it uses width_mm, not the total_width_mm that covers the whole row.
QSize PrintController::_label_image_size_px(int dpi) const
{
    return QSize(mm_to_dots(_canvas->config().width_mm, dpi), mm_to_dots(_canvas->config().height_mm, dpi));
}

// Rendering may throw NvxError. The method does not catch it, so callers have to run it inside a
// try block, as _render_print_page and open_print_preview do.
QImage PrintController::_render_label_to_image(int dpi) { return _canvas->scene_obj->renderer().label_image(dpi); }

// Opens the print job on the painter and sets it up the same way for a single page and for a grade
// run. On false nothing was opened; on true the caller must end the painter to close the job.
bool PrintController::_begin_label_page(QPainter &painter, QPrinter *printer) const
{
    if (!painter.begin(printer))
        return false;
    // Smoothing is turned off because a picture scaled to the device would get grey pixels along
    // the edges of bars and letters.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Without it a PDF printer (and any driver fed through one) receives the
    // label as JPEG, with grey fringes around every bar and letter.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    return true;
}

void PrintController::_draw_label_row(QPainter &painter, QPrinter *printer, const QImage &label, int dpi) const
{
    const LabelConfig &config = _canvas->config();
    // Positions follow the resolution the painter really draws at: a print
    // dialog may have set the printer to its own resolution, and the label
    // must keep its size in millimetres whatever dpi its picture was made at.
    const int device_dpi = printer->resolution() > 0 ? printer->resolution() : dpi;
    for (const QRectF &box : row_layout::row_boxes(config, device_dpi / 25.4))
        painter.drawImage(box, label);
}

// Renders the picture before the painter begins, so a label that cannot be rendered ends in an
// error box without a print job having been opened.
void PrintController::_render_print_page(QPrinter *printer)
{
    const int dpi = _printer_dpi(printer);
    QImage label;
    try {
        label = _render_label_to_image(dpi);
    } catch (const NvxError &error) {
        QMessageBox::critical(_window, QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível imprimir a etiqueta.\n\n") + error.message());
        return;
    }
    QPainter painter;
    if (!_begin_label_page(painter, printer))
        return;
    _draw_label_row(painter, printer, label, dpi);
    painter.end();
}

// Returns no value when the operator cancels, which callers must keep apart from a number. The
// range starts at 1, so an accepted answer is never zero or negative.
std::optional<int> PrintController::_ask_zpl_quantity()
{
    // Built by hand rather than with getInt so that its buttons speak Portuguese.
    QInputDialog dialog(_window);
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

// The operator asks for labels but the printer works in rows, so the request is turned into rows
// before the program is built. The final message gives both the requested number and the total
// printed, since the two can differ.
void PrintController::_send_project_zpl(int dpi)
{
    const std::optional<int> quantity = _ask_zpl_quantity();
    if (!quantity)
        return;
    const PrintRows rows = requested_labels_to_print_rows(_canvas->config(), *quantity);
    const int columns = std::max(1, _canvas->config().columns);
    // The callback runs inside the try block of _send_zpl_program, so an NvxError thrown while the
    // row is composed is shown there. It captures locals by reference, which holds because it is
    // called before _send_zpl_program returns.
    const std::optional<RawSendResult> result = _send_zpl_program(dpi, [&](ZplBitmapEncoding encoding, const ZplFormat &format) {
        return build_zpl_program(compose_full_label_row(*_canvas->scene_obj, dpi), rows.rows, encoding, format);
    });
    if (!result)
        return;
    // One multi-argument call: a printer name holding "%3" must not take the
    // place of a number, as it would in a chain of single-argument calls.
    _status_bar->showMessage(QStringLiteral("ZPL %1 dpi enviado para %2 | Solicitadas: %3 | Colunas: %4 | "
                                            "Linhas impressas: %5 | Total impresso: %6%7")
                                 .arg(QString::number(dpi), result->printer_name, QString::number(*quantity),
                                      QString::number(columns), QString::number(rows.rows), QString::number(rows.total),
                                      _printer_settings_note()),
                             8000);
}

// Describes the settings of the stored print target. The text brings its own separator and is
// empty when there is nothing to tell, so callers append it without a test.
QString PrintController::_printer_settings_note() const
{
    const QString summary = printer_settings_summary(load_printer_settings(*_settings, load_print_target(*_settings)));
    return summary.isEmpty() ? QString() : QStringLiteral(" | ") + summary;
}

namespace {

// Asks the printer, with a busy cursor and a word in the status bar while it
// answers (at most a couple of seconds).
PrinterStatus ask_printer(QStatusBar *status_bar, const ZplSendRequest &request)
{
    status_bar->showMessage(QStringLiteral("Consultando o estado da impressora…"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const PrinterStatus status = check_printer_status(request.target, request.spooler);
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore.
    QApplication::restoreOverrideCursor();
    // Clearing wipes whatever the status bar shows, so messages about the send's outcome have to
    // be shown after the printer was asked, as _send_zpl_program and its callers do.
    status_bar->clearMessage();
    return status;
}

} // namespace

// The common path of every ZPL print: build the program, ask the printer, send, ask again. Without
// a target or settings the stored ones are used. An empty result tells the caller to stay silent,
// because the operator has already been told or has cancelled; it does not mean that nothing was
// delivered, since trouble found after a complete send also returns it.
std::optional<RawSendResult> PrintController::_send_zpl_program(
    int dpi, const std::function<QByteArray(ZplBitmapEncoding, const ZplFormat &)> &build_program,
    const std::optional<PrintTarget> &target, const std::optional<PrinterSettings> &printer)
{
    ZplSendRequest request;
    request.target = target.value_or(load_print_target(*_settings));
    request.dpi = dpi;
    request.timeouts = _zpl_send_timeouts;
    request.spooler = default_printer_spooler();
    // Determined before the try block because the error box below needs it to word its heading.
    const PrintBackend backend = zpl_send_backend(request.target, request.spooler);
    const ZplBitmapEncoding encoding = load_zpl_z64(*_settings) ? ZplBitmapEncoding::Z64 : ZplBitmapEncoding::Hex;
    // Settings belong to a target, so they are loaded for the target of this request, which may
    // differ from the stored one. Settings passed in win over stored ones, which lets a test label
    // use values not saved yet.
    const PrinterSettings settings = printer.value_or(load_printer_settings(*_settings, request.target));
    // The printer is asked only if its settings want it and the send does not go through the
    // Windows spooler. The one flag governs the question before the send and the one after it.
    const bool ask_status = settings.check_status && backend != PrintBackend::WindowsSpooler;
    try {
        // Building comes before the first question to the printer, so a label that cannot be
        // turned into ZPL fails before anything is asked or sent.
        request.program = build_program(encoding, zpl_format(settings, dpi));
        if (ask_status) {
            // A stopped CUPS queue is refused by the send itself, with how to resume it.
            const PrinterStatus before = ask_printer(_status_bar, request);
            if (before.is_trouble() && !before.queue_stopped
                && !QuestionBox::ask_yes_no(_window, QStringLiteral("Impressora não está pronta"),
                                            printer_status_question(before), QuestionBox::No)) {
                // The status text can have several lines; section with 0, 0 keeps just the first,
                // to fit the status bar.
                _status_bar->showMessage(
                    QStringLiteral("Nada foi enviado: %1").arg(printer_status_text(before).section(QLatin1Char('\n'), 0, 0)),
                    8000);
                return std::nullopt;
            }
        }
        // Empty after a cancelled send, in which case the printer is not asked again. A failed
        // send does not return at all: it throws into the catch below.
        std::optional<RawSendResult> result = _run_zpl_send(request);
        if (result && ask_status) {
            const PrinterStatus after = ask_printer(_status_bar, request);
            if (after.is_trouble()) {
                _status_bar->showMessage(
                    QStringLiteral("ZPL entregue a %1, mas a impressora não está pronta: %2")
                        .arg(result->printer_name, printer_status_text(after).section(QLatin1Char('\n'), 0, 0)),
                    8000);
                QMessageBox::warning(_window, QStringLiteral("Impressora não está pronta"),
                                     printer_status_after_send_text(after));
                // Returned although the ZPL was delivered, so that the caller does not replace
                // this message with its own report of success.
                return std::nullopt;
            }
        }
        return result;
    } catch (const NvxError &error) {
        QMessageBox::critical(_window, QStringLiteral("Erro ao enviar para a impressora"),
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
    // A job may already be finished when start() returns. Its finished signal would then have come
    // before the connection below, and the event loop would wait for it without end.
    if (job.is_done())
        return;
    QProgressDialog progress(parent);
    progress.setWindowTitle(QStringLiteral("Enviando ZPL"));
    progress.setLabelText(label_text);
    progress.setCancelButtonText(QStringLiteral("Cancelar"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumWidth(380);
    // By default the dialog resets and hides itself on reaching its maximum. All bytes may be sent
    // while the job is still finishing, so the dialog must stay until the job says it is done.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    // A fixed scale of 1000 steps keeps large byte counts out of the dialog's int range: 250000 of
    // 1000000 bytes shows as 250. The total is raised to at least 1 so that an empty program does
    // not divide by zero.
    progress.setRange(0, 1000);
    progress.setValue(0);
    const qint64 total = std::max<qint64>(1, total_bytes);
    // Queued: a modal progress dialog's setValue() runs the event loop, and
    // run from inside the socket's bytesWritten it would swallow the
    // socket's next bytesWritten.
    QObject::connect(
        &job, &ZplSendJob::progress, &progress,
        [&progress, total](qint64 sent, qint64) { progress.setValue(int(sent * 1000 / total)); }, Qt::QueuedConnection);
    // Cancelling only asks the job to stop. The wait ends on the job's finished signal, so the job
    // has settled its final state by the time the caller reads it.
    QObject::connect(&progress, &QProgressDialog::canceled, &job, &ZplSendJob::cancel);
    QEventLoop loop;
    QObject::connect(&job, &ZplSendJob::finished, &loop, &QEventLoop::quit);
    progress.show();
    loop.exec();
}

// After a send cancelled halfway: offers to clear the printer.
bool ask_clear_printer(QWidget *parent, const QString &target)
{
    return QuestionBox::ask_yes_no(
        parent, QStringLiteral("Envio cancelado"),
        QStringLiteral("O envio para %1 foi cancelado no meio do programa ZPL. A impressora pode ter "
                       "guardado a parte que já recebeu, e essa parte estragaria a próxima etiqueta.\n\n"
                       "Deseja limpar a impressora agora? Ela receberá o comando ~JA, que descarta o "
                       "que está na memória dela sem imprimir nada.")
            .arg(target),
        QuestionBox::Yes);
}

} // namespace

// Has three ways out: the result of a complete send, an empty value when the operator cancelled,
// and an NvxError for a failure, which _send_zpl_program turns into an error box.
std::optional<RawSendResult> PrintController::_run_zpl_send(const ZplSendRequest &request)
{
    ZplSendJob job(request);
    job.start();
    const QString target = send_target_text(request.target);
    wait_for_send(_window, job, QStringLiteral("Enviando o ZPL para %1…").arg(target), request.program.size());
    // Tested ahead of succeeded() so that the operator's own cancel ends as a status message and
    // not as an error box.
    if (job.was_cancelled()) {
        _status_bar->showMessage(job.error_message(), 8000);
        // Only a printer that received part of the program can be holding a piece of it; if
        // nothing was delivered there is nothing to clear.
        if (job.partly_delivered())
            _offer_to_clear_printer(request, job.error_message());
        return std::nullopt;
    }
    if (!job.succeeded())
        throw NvxError(job.error_message());
    return job.result();
}

// Runs a second, short job after the cancelled one. Its failures are reported here and not thrown,
// because the print itself has already ended as cancelled. Each outcome is added to the cancel
// message, so the operator reads both together.
void PrintController::_offer_to_clear_printer(const ZplSendRequest &cancelled, const QString &cancel_message)
{
    const QString target = send_target_text(cancelled.target);
    if (!ask_clear_printer(_window, target)) {
        _status_bar->showMessage(cancel_message + QStringLiteral(" A impressora não foi limpa."), 8000);
        return;
    }
    // The copy keeps the target, spooler and timeouts of the cancelled send, so the clearing
    // command goes to the same printer by the same route; only the program is replaced.
    ZplSendRequest request = cancelled;
    request.program = zpl_clear_printer_program();
    ZplSendJob job(request);
    job.start();
    wait_for_send(_window, job, QStringLiteral("Limpando %1 (~JA)…").arg(target), request.program.size());
    if (job.succeeded()) {
        _status_bar->showMessage(cancel_message + QStringLiteral(" A impressora foi limpa (~JA)."), 8000);
        return;
    }
    if (job.was_cancelled()) {
        _status_bar->showMessage(cancel_message + QStringLiteral(" A limpeza da impressora foi cancelada."), 8000);
        return;
    }
    _status_bar->showMessage(cancel_message + QStringLiteral(" A impressora não foi limpa."), 8000);
    QMessageBox::critical(_window, QStringLiteral("Erro ao limpar a impressora"),
                          QStringLiteral("Não foi possível limpar %1.\n\n%2\n\nSe a próxima etiqueta sair com "
                                         "defeito, desligue e ligue a impressora para esvaziar a memória dela.")
                              .arg(target, job.error_message()));
}

// The chosen target is stored only when this dialog is accepted. Printer settings opened from
// inside it are saved by their own dialog, so they stay saved even if this one is then cancelled.
void PrintController::_open_zpl_printer_dialog()
{
    ZplPrinterDialog dialog(load_print_target(*_settings), load_stored_network_address(*_settings), list_system_printers(),
                            _window);
    // The target passed on is the one being chosen in the dialog, which may not be stored yet.
    // Capturing the dialog by reference works because the connection ends when the dialog is
    // destroyed.
    connect(&dialog, &ZplPrinterDialog::printer_settings_requested, this,
            [this, &dialog](const PrintTarget &target) { _open_printer_settings_dialog(target, &dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return;
    store_print_target(*_settings, dialog.target());
    _update_print_target_status();
}

// Edits the settings of the given target, or of the stored one when none is given. A caller that
// already has a dialog open passes it as parent, so that this one opens over it and not over the
// main window.
void PrintController::_open_printer_settings_dialog(const std::optional<PrintTarget> &chosen, QWidget *parent)
{
    const PrintTarget target = chosen.value_or(load_print_target(*_settings));
    PrinterSettingsDialog dialog(load_printer_settings(*_settings, target), print_target_label(target), _canvas->config().columns,
                                 parent ? parent : _window);
    // The test label gets the values now in the dialog, before they are saved, so the operator can
    // try them and still cancel.
    connect(&dialog, &PrinterSettingsDialog::test_label_requested, this,
            [this, target](const PrinterSettings &printer) { _print_test_label(target, printer); });
    if (dialog.exec() != QDialog::Accepted)
        return;
    store_printer_settings(*_settings, target, dialog.settings());
    _update_print_target_status();
}

// Prints with exactly the target and settings it is given and leaves the stored ones untouched.
// The driver mode has no ZPL resolution to use, so the test label is then made at 203 dpi.
void PrintController::_print_test_label(const PrintTarget &target, const PrinterSettings &printer)
{
    const PrintMode mode = _current_print_mode();
    const int dpi = mode == PrintMode::Driver ? 203 : print_mode_dpi(mode);
    const LabelConfig config = _canvas->config();
    const std::optional<RawSendResult> result = _send_zpl_program(
        dpi, [&](ZplBitmapEncoding encoding, const ZplFormat &) { return build_test_label_zpl(config, printer, dpi, encoding); },
        target, printer);
    if (!result)
        return;
    // Summarises the settings passed in. _printer_settings_note would describe the stored ones,
    // which may not be those the label was printed with.
    const QString summary = printer_settings_summary(printer);
    _status_bar->showMessage(
        QStringLiteral("Etiqueta de teste (ZPL %1 dpi) enviada para %2%3")
            .arg(QString::number(dpi), result->printer_name, summary.isEmpty() ? QString() : QStringLiteral(" | ") + summary),
        8000);
}

// Creates the actions and then brings them in line with the settings. The order matters: the mode
// actions must all exist before _set_default_print_mode is called, or none of them would be
// ticked.
PrinterMenuActions PrintController::_build_printer_menu(QMenu *menu)
{
    _menu.print_mode_group = new QActionGroup(menu);
    _menu.print_mode_group->setExclusive(true);
    auto add_mode = [&](const QString &text, PrintMode mode) {
        QAction *action = menu->addAction(text);
        action->setCheckable(true);
        _menu.print_mode_group->addAction(action);
        // Connected to triggered, which fires on the operator's choice but not on setChecked, so
        // ticks set by code do not store the mode again.
        connect(action, &QAction::triggered, this, [this, mode] { _set_default_print_mode(mode); });
        return action;
    };
    _menu.driver = add_mode(QStringLiteral("Usar impressão por driver"), PrintMode::Driver);
    _menu.zpl_203 = add_mode(QStringLiteral("Usar ZPL 203 dpi"), PrintMode::Zpl203);
    _menu.zpl_305 = add_mode(QStringLiteral("Usar ZPL 305 dpi"), PrintMode::Zpl305);
    _set_default_print_mode(_current_print_mode());

    menu->addSeparator();
    _menu.zpl_printer = menu->addAction(QStringLiteral("Impressora ZPL…"), this, &PrintController::_open_zpl_printer_dialog);
    _menu.printer_settings =
        menu->addAction(QStringLiteral("Ajustes da impressora…"), this, [this] { _open_printer_settings_dialog(); });
    _menu.zpl_z64 = menu->addAction(QStringLiteral("Compactar ZPL (Z64)"));
    _menu.zpl_z64->setCheckable(true);
    // Set before toggled is connected, so showing the stored state does not write it back to the
    // settings.
    _menu.zpl_z64->setChecked(load_zpl_z64(*_settings));
    connect(_menu.zpl_z64, &QAction::toggled, this, &PrintController::_set_zpl_z64);
    _update_print_target_status();
    return _menu;
}

// Serves both the menu action and calls from code. When code turns it on while the action is
// unticked, setChecked emits toggled and enters this method once more; by then the tick matches,
// so the second call goes no deeper.
void PrintController::_set_zpl_z64(bool enabled)
{
    store_zpl_z64(*_settings, enabled);
    if (_menu.zpl_z64 && _menu.zpl_z64->isChecked() != enabled)
        _menu.zpl_z64->setChecked(enabled);
    _update_print_target_status();
}

// Has to be called after any change to the target, its settings or the Z64 choice, because the
// label does not follow the settings by itself. The first call creates the label; later ones only
// replace its text.
void PrintController::_update_print_target_status()
{
    if (!_zpl_target_status) {
        _zpl_target_status = new QLabel(_window);
        _zpl_target_status->setObjectName(QStringLiteral("zplTargetStatus"));
        // A permanent widget stays visible while temporary messages come and go in the status bar.
        _status_bar->addPermanentWidget(_zpl_target_status);
    }
    QString text = QStringLiteral("Impressora ZPL: %1").arg(print_target_label(load_print_target(*_settings)));
    if (load_zpl_z64(*_settings))
        text += QStringLiteral(" (Z64)");
    _zpl_target_status->setText(text + _printer_settings_note());
}

// Builds the picture along the same path as printing in the current mode, then places the findings
// on it. Findings do not stop the preview; only a picture that cannot be built does.
void PrintController::open_print_preview()
{
    const PrintMode mode = _current_print_mode();
    LabelScene &scene = *_canvas->scene_obj;
    const std::vector<label_check::Finding> findings = _label_check->_run_label_check();
    QImage image;
    QString caption;
    int dpi = print_mode_dpi(mode);
    try {
        if (mode != PrintMode::Driver) {
            // The very bits of the ^GFA field.
            image = print_dots_image(compose_full_label_row(scene, dpi));
            caption = QStringLiteral("ZPL %1 dpi: %2 × %3 pontos, %4 coluna(s), exatamente como vão à impressora.")
                          .arg(dpi)
                          .arg(image.width())
                          .arg(image.height())
                          .arg(std::max(1, scene.config().columns));
            const QString printer = printer_settings_summary(load_printer_settings(*_settings, load_print_target(*_settings)));
            if (!printer.isEmpty())
                caption += QStringLiteral(" Ajustes da impressora: %1.").arg(printer);
        } else {
            std::unique_ptr<QPrinter> printer(_create_print_printer());
            // Replaces the mode's dpi with the one driver printing would use. The marks below are
            // placed with this same value, so they line up with the picture.
            dpi = _printer_dpi(printer.get());
            image = _render_driver_page_image(dpi);
            // The Brazilian locale writes the sizes with a decimal comma, so 50 mm reads 50,0. The
            // first call fills both sizes at once and the second fills the dpi.
            caption = QStringLiteral("Impressão por driver: a página \"NorvixLabel\" de %1 × %2 mm a %3 dpi.")
                          .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(total_width_mm(scene.config()), 'f', 1),
                               QLocale(QLocale::Portuguese, QLocale::Brazil).toString(scene.config().height_mm, 'f', 1))
                          .arg(dpi);
        }
    } catch (const NvxError &error) {
        QMessageBox::critical(_window, QStringLiteral("Visualizar impressão"),
                              QStringLiteral("Não foi possível montar a visualização.\n\n") + error.message());
        return;
    }
    // A finding names its items by their position in this list. Positions outside the list are
    // skipped, so a finding that points at no item gets no mark but still counts in the summary.
    const QList<BaseDesignItem *> design = scene.design_items();
    QList<PreviewMark> marks;
    for (const label_check::Finding &f : findings)
        for (int index : f.items)
            if (index >= 0 && index < design.size())
                for (const QRectF &r :
                     print_check::scene_rect_in_row(scene, design[index]->mapRectToScene(design[index]->content_rect()), dpi))
                    marks << PreviewMark{r, f.severity, f.message};
    if (!findings.empty())
        caption += QStringLiteral("  ") + findings_summary(findings);

    // Shown without blocking, so the operator can go on working beside it. It has to live on the
    // heap for that, and it deletes itself when closed.
    auto *preview = new PrintPreviewDialog(image, caption, marks, _window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
    _last_print_preview = preview;
}

// Draws in memory the page that _draw_label_row would put on the printer, using the same row
// boxes. A row 105 mm wide at 203 dpi is 105 × 203 / 25.4, or 839 dots after rounding; neither
// side goes below 1.
QImage PrintController::_render_driver_page_image(int dpi)
{
    const LabelConfig &config = _canvas->config();
    const QImage label = _render_label_to_image(dpi);
    const double p = dpi / 25.4;
    QImage page = white_print_image(std::max(1, int(std::lround(total_width_mm(config) * p))),
                                    std::max(1, int(std::lround(config.height_mm * p))));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The columns where the printed page puts them.
    for (const QRectF &box : row_layout::row_boxes(config, p))
        painter.drawImage(box, label);
    painter.end();
    return page;
}

namespace {

const QString TITLE = QStringLiteral("Imprimir grade");

} // namespace

// Tells the operator in the grade dialog where the run will go. The target matters only for ZPL,
// since the driver path asks for its printer later.
QString PrintController::_output_text(PrintMode mode, const PrintTarget &target)
{
    if (mode == PrintMode::Driver)
        return QStringLiteral("Impressão por driver: uma página por linha de etiquetas.");
    return QStringLiteral("ZPL %1 dpi: um único programa para a impressora ZPL (%2).")
        .arg(QString::number(print_mode_dpi(mode)), print_target_label(target));
}

// Needs exactly one grade block in the design; none or several end in a warning. One copy of the
// design then serves the dialog, the steps and the label check, so all three work on the same
// content. Nothing is printed until the steps are built and the check is confirmed.
void PrintController::print_grade_run(const std::optional<QString> &project_path)
{
    const Document design = _canvas->to_document();
    const int blocks = int(grade_run::grade_block_indexes(design).size());
    if (blocks != 1) {
        QMessageBox::warning(_window, TITLE, grade_run::grade_block_problem(blocks));
        return;
    }
    const QString current = grade_text::_normalize_grade(grade_run::current_grade_text(design).value_or(QString()));
    const QString key = project_path ? grade_run::project_key(*project_path) : QString();
    // Quantities that are missing or cannot be parsed count as an empty list, so the dialog still
    // opens.
    const QList<grade_run::GradeQuantity> remembered =
        grade_run::parse_grade_quantities(app_settings::grade_run_quantities(*_settings, key))
            .value_or(QList<grade_run::GradeQuantity>());
    const QStringList saved = grade_text::saved_grades_from(app_settings::text_list(*_settings, settings_keys::GRADE_OPTIONS));
    const PrintMode mode = _current_print_mode();

    GradeRunDialog dialog(_window, grade_run::listed_grades(current, saved, remembered), current, remembered, design.config,
                          app_settings::grade_run_separator(*_settings), _output_text(mode, load_print_target(*_settings)));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Kept as soon as the operator confirms, so that a failed send offers them again.
    app_settings::set_grade_run_separator(*_settings, dialog.separator());
    app_settings::set_grade_run_quantities(*_settings, key,
                                           grade_run::format_grade_quantities(grade_run::printed_entries(dialog.quantities())));
    const grade_run::GradeRunPlan plan = dialog.plan();
    // A plan without sizes ends quietly; the separator and quantities have already been stored by
    // then.
    if (plan.sizes.isEmpty())
        return;

    QList<GradeRunStep> steps;
    try {
        // Built before the label check so that a plan that cannot be carried out is refused before
        // the operator is asked to confirm anything.
        steps = grade_run_steps(design, plan);
    } catch (const NvxError &error) {
        QMessageBox::warning(_window, TITLE, error.message());
        return;
    }
    if (!_label_check->_confirm_grade_run_after_check(design, plan))
        return;
    if (mode == PrintMode::Driver)
        _print_grade_run_driver(steps, plan);
    else
        _send_grade_run_zpl(steps, plan, print_mode_dpi(mode));
}

// Puts all sizes into one program, so the whole run is a single send, with one progress dialog and
// one cancel, and the printer's status is asked about for the run and not for each size.
void PrintController::_send_grade_run_zpl(const QList<GradeRunStep> &steps, const grade_run::GradeRunPlan &plan, int dpi)
{
    const std::optional<RawSendResult> result = _send_zpl_program(dpi, [&](ZplBitmapEncoding encoding, const ZplFormat &format) {
        return build_grade_run_zpl(steps, dpi, encoding, format);
    });
    if (!result)
        return;
    _status_bar->showMessage(
        QStringLiteral("Grade ZPL %1 dpi enviada para %2 | %3%4")
            .arg(QString::number(dpi), result->printer_name, grade_run::plan_summary(plan), _printer_settings_note()),
        8000);
}

// Returns null when the operator cancels. Otherwise the printer comes back with the label's own
// page set again after the dialog, as in print_project.
std::unique_ptr<QPrinter> PrintController::_ask_run_printer(const QString &title)
{
    std::unique_ptr<QPrinter> printer(_create_print_printer());
    const QPageLayout label_layout = printer->pageLayout();
    QPrintDialog dialog(printer.get(), _window);
    dialog.setWindowTitle(title);
    // The run decides which pages print and how often: a page range would
    // drop sizes or rows from it.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    printer->setPageLayout(label_layout);
    return printer;
}

// The success message appears only if a printer was chosen and all pages went out; a cancelled
// dialog simply ends the run.
void PrintController::_print_grade_run_driver(const QList<GradeRunStep> &steps, const grade_run::GradeRunPlan &plan)
{
    const std::unique_ptr<QPrinter> printer = _ask_run_printer(TITLE);
    if (printer && _print_grade_run_pages(printer.get(), steps))
        _status_bar->showMessage(QStringLiteral("Grade impressa por driver | %1").arg(grade_run::plan_summary(plan)), 8000);
}

// Prints one page per row of labels, in the order of the steps, and returns true only when the
// last page was drawn.
bool PrintController::_print_grade_run_pages(QPrinter *printer, const QList<GradeRunStep> &steps)
{
    const int dpi = _printer_dpi(printer);
    // Every label is rendered before the job starts: a label that cannot be
    // rendered leaves no half-printed run.
    std::vector<QImage> labels;
    try {
        // One picture is kept per step, at the same index as the step, and is reused for all its
        // rows. The page loop relies on this pairing.
        for (const GradeRunStep &step : steps)
            labels.push_back(LabelRenderer(step.label()).label_image(dpi));
    } catch (const NvxError &error) {
        QMessageBox::critical(_window, QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível imprimir a grade.\n\n") + error.message());
        return false;
    }
    QPainter painter;
    if (!_begin_label_page(painter, printer))
        return false;
    bool first_page = true;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        for (int row = 0; row < steps[i].rows; ++row) {
            // begin() has already opened the first page, so a new one is started only before the
            // later rows. Steps of 2, 0 and 3 rows give five pages and four calls to newPage, with
            // no blank page at either end.
            if (!first_page && !printer->newPage()) {
                // When the printer refuses a new page the run stops, the job is closed and false
                // keeps the success message from appearing.
                painter.end();
                return false;
            }
            first_page = false;
            _draw_label_row(painter, printer, labels[std::size_t(i)], dpi);
        }
    }
    painter.end();
    return true;
}
