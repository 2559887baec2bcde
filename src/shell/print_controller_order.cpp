// The production order of the printing flows ("Imprimir lote…"): the data
// file chosen, the rows ticked, the order checked, then one ZPL program or
// one driver job.
#include "shell/print_controller.h"

#include "base/app_settings.h"
#include "base/nvx_error.h"
#include "dialogs/order_print_dialog.h"
#include "editor/canvas_view.h"
#include "output/grade_run.h"
#include "output/order_table.h"
#include "output/print_target.h"
#include "output/production_order.h"
#include "output/zpl_encoding.h"
#include "output/zpl_send_job.h"
#include "render/label_renderer.h"
#include "shell/label_check_controller.h"
#include "shell/order_print_steps.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QSettings>
#include <QStatusBar>

namespace {

const QString ORDER_TITLE = QStringLiteral("Imprimir lote");

// The rendered labels a driver job keeps from before it starts; those past
// it are rendered once beforehand, to know they can be, and again on their page.
constexpr qint64 KEPT_ORDER_LABEL_BYTES = 256LL * 1024 * 1024;

} // namespace

void PrintController::print_production_order(const std::optional<QString> &project_path)
{
    const Document design = _canvas->to_document();
    const QString key = project_path ? grade_run::project_key(*project_path) : QString();
    QString start = app_settings::production_order_last_file(*_settings, key);
    if (start.isEmpty() && project_path)
        start = QFileInfo(*project_path).absolutePath();
    if (start.isEmpty())
        start = app_settings::last_project_dir(*_settings);
    const QString path = QFileDialog::getOpenFileName(_window, ORDER_TITLE, start,
                                                      QStringLiteral("Tabelas CSV (*.csv *.txt);;Todos os arquivos (*)"));
    if (path.isEmpty())
        return;
    QString problem;
    const std::optional<OrderTable> table = read_order_table(path, &problem);
    if (!table) {
        QMessageBox::warning(_window, ORDER_TITLE, problem);
        return;
    }
    app_settings::set_production_order_last_file(*_settings, key, path);

    const PrintMode mode = _current_print_mode();
    const bool zpl = mode != PrintMode::Driver;
    const int dpi = zpl ? print_mode_dpi(mode) : 203;
    OrderPrintDialog dialog(_window, design, *table, path, dpi, zpl, app_settings::production_order_full_formats(*_settings),
                            _output_text(mode, load_print_target(*_settings)));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (zpl)
        app_settings::set_production_order_full_formats(*_settings, dialog.full_formats());
    const production_order::OrderPlan plan = dialog.plan();
    if (plan.entries.empty())
        return;

    // These cannot be printed past: the order would come out wrong or not at all.
    const std::vector<label_check::Finding> blocking = production_order::blocking_findings(design, *table, plan);
    if (!blocking.empty()) {
        QMessageBox::warning(_window, ORDER_TITLE, order_print_steps::blocking_text(blocking));
        return;
    }
    if (!_label_check->_confirm_order_after_check(design, *table, plan, QFileInfo(path).fileName()))
        return;
    if (zpl)
        _send_order_zpl(design, *table, plan, dpi, dialog.full_formats());
    else
        _print_order_driver(design, *table, plan);
}

void PrintController::_send_order_zpl(const Document &design, const OrderTable &table, const production_order::OrderPlan &plan,
                                      int dpi, bool full_formats)
{
    // The encoding and format that _send_zpl_program gives its program, from
    // the same settings: the program is built first, so that a cancelled
    // build sends nothing and asks the printer nothing.
    const PrintTarget target = load_print_target(*_settings);
    production_order::OrderJob job;
    job.dpi = dpi;
    job.encoding = load_zpl_z64(*_settings) ? ZplBitmapEncoding::Z64 : ZplBitmapEncoding::Hex;
    job.format = zpl_format(load_printer_settings(*_settings, target), dpi);
    job.full_formats = full_formats;
    QByteArray program;
    bool built = false;
    try {
        built = order_print_steps::run_with_progress(_window, ORDER_TITLE, QStringLiteral("Montando o programa ZPL do lote…"),
                                                     [&](const production_order::Progress &progress) {
                                                         return production_order::write_order_zpl(
                                                             design, table, plan, job,
                                                             [&program](const QByteArray &piece) {
                                                                 program += piece;
                                                                 return true;
                                                             },
                                                             progress);
                                                     });
    } catch (const NvxError &error) {
        QMessageBox::critical(_window, QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível montar o lote.\n\n") + error.message());
        return;
    }
    if (!built) {
        _status_bar->showMessage(QStringLiteral("Lote cancelado: nada foi enviado."), 8000);
        return;
    }
    const std::optional<RawSendResult> result =
        _send_zpl_program(dpi, [&program](ZplBitmapEncoding, const ZplFormat &) { return program; });
    if (!result)
        return;
    _status_bar->showMessage(
        QStringLiteral("Lote ZPL %1 dpi enviado para %2 | %3%4")
            .arg(QString::number(dpi), result->printer_name, production_order::plan_summary(plan), _printer_settings_note()),
        8000);
}

void PrintController::_print_order_driver(const Document &design, const OrderTable &table,
                                          const production_order::OrderPlan &plan)
{
    const std::unique_ptr<QPrinter> printer = _ask_run_printer(ORDER_TITLE);
    if (printer && _print_order_pages(printer.get(), design, table, plan))
        _status_bar->showMessage(QStringLiteral("Lote impresso por driver | %1").arg(production_order::plan_summary(plan)), 8000);
}

bool PrintController::_print_order_pages(QPrinter *printer, const Document &design, const OrderTable &table,
                                         const production_order::OrderPlan &plan)
{
    const int dpi = _printer_dpi(printer);
    // Every label is rendered before the job starts: a label that cannot be
    // rendered leaves no half-printed order.
    std::unique_ptr<production_order::OrderLabels> order;
    std::vector<QImage> labels;
    try {
        order = std::make_unique<production_order::OrderLabels>(design, table, dpi);
        const bool rendered = order_print_steps::run_with_progress(
            _window, ORDER_TITLE, QStringLiteral("Preparando as etiquetas do lote…"),
            [&](const production_order::Progress &progress) {
                const qsizetype total = qsizetype(plan.entries.size());
                qint64 kept = 0;
                for (qsizetype i = 0; i < total; ++i) {
                    if (!progress(i, total))
                        return false;
                    QImage label = order->label(table.rows[std::size_t(plan.entries[std::size_t(i)].row)]);
                    if (qint64(labels.size()) == i && kept + label.sizeInBytes() <= KEPT_ORDER_LABEL_BYTES) {
                        kept += label.sizeInBytes();
                        labels.push_back(std::move(label));
                    }
                }
                return progress(total, total);
            });
        if (!rendered) {
            _status_bar->showMessage(QStringLiteral("Lote cancelado: nada foi impresso."), 8000);
            return false;
        }
    } catch (const NvxError &error) {
        QMessageBox::critical(_window, QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível imprimir o lote.\n\n") + error.message());
        return false;
    }
    QPainter painter;
    if (!_begin_label_page(painter, printer))
        return false;
    bool first_page = true;
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const production_order::OrderEntry &entry = plan.entries[i];
        QImage label;
        if (i < labels.size()) {
            label = labels[i];
        } else {
            try {
                label = order->label(table.rows[std::size_t(entry.row)]);
            } catch (const NvxError &error) {
                // Rendered once already; should it fail now, the job is dropped whole.
                printer->abort();
                painter.end();
                QMessageBox::critical(_window, QStringLiteral("Erro"),
                                      QStringLiteral("Não foi possível imprimir o lote.\n\n") + error.message());
                return false;
            }
        }
        for (int row = 0; row < entry.print.rows; ++row) {
            if (!first_page && !printer->newPage()) {
                painter.end();
                return false;
            }
            first_page = false;
            _draw_label_row(painter, printer, label, dpi);
        }
    }
    painter.end();
    return true;
}
