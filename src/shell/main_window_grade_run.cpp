// "Imprimir grade…": the label printed for several sizes in one job, the grade
// block reading each size in turn; in the ZPL modes one program sent once to
// the print target chosen in "Impressora ZPL…". The run renders copies of the
// design: the canvas, its undo history and the unsaved-changes state stay as
// they were.
#include "shell/main_window.h"

#include "base/app_settings.h"
#include "output/grade_run.h"
#include "rules/grade_text.h"
#include "base/nvx_error.h"
#include "output/print_target.h"
#include "output/zpl_encoding.h"
#include "output/zpl_send_job.h"
#include "editor/canvas_view.h"
#include "editor/grade_run_check.h"
#include "editor/grade_run_output.h"
#include "editor/label_rasterizer.h"
#include "editor/print_check.h"
#include "dialogs/grade_run_dialog.h"
#include "dialogs/label_check_dialog.h"
#include "editor/label_scene.h"

#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QStatusBar>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString TITLE = QStringLiteral("Imprimir grade");

QString output_text(PrintMode mode, const PrintTarget &target)
{
    if (mode == PrintMode::Driver)
        return QStringLiteral("Impressão por driver: uma página por linha de etiquetas.");
    return QStringLiteral("ZPL %1 dpi: um único programa para a impressora ZPL (%2).")
        .arg(QString::number(print_mode_dpi(mode)), print_target_label(target));
}

} // namespace

void MainWindow::print_grade_run()
{
    const Document design = canvas->to_document();
    const int blocks = int(grade_run::grade_block_indexes(design).size());
    if (blocks != 1) {
        QMessageBox::warning(this, TITLE, grade_run::grade_block_problem(blocks));
        return;
    }
    const QString current = grade_text::_normalize_grade(grade_run::current_grade_text(design).value_or(QString()));
    const QString key = current_path() ? grade_run::project_key(*current_path()) : QString();
    const QList<grade_run::GradeQuantity> remembered =
        grade_run::parse_grade_quantities(app_settings::grade_run_quantities(*settings, key))
            .value_or(QList<grade_run::GradeQuantity>());
    const QStringList saved =
        grade_text::saved_grades_from(app_settings::text_list(*settings, settings_keys::GRADE_OPTIONS));
    const PrintMode mode = _current_print_mode();

    GradeRunDialog dialog(this, grade_run::listed_grades(current, saved, remembered), current, remembered,
                          design.config, app_settings::grade_run_separator(*settings),
                          output_text(mode, load_print_target(*settings)));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Kept as soon as the operator confirms, so that a failed send offers them again.
    app_settings::set_grade_run_separator(*settings, dialog.separator());
    app_settings::set_grade_run_quantities(
        *settings, key, grade_run::format_grade_quantities(grade_run::printed_entries(dialog.quantities())));
    const grade_run::GradeRunPlan plan = dialog.plan();
    if (plan.sizes.isEmpty())
        return;

    QList<GradeRunStep> steps;
    try {
        steps = grade_run_steps(design, plan);
    } catch (const NvxError &error) {
        QMessageBox::warning(this, TITLE, error.message());
        return;
    }
    if (!_confirm_grade_run_after_check(design, plan))
        return;
    if (mode == PrintMode::Driver)
        _print_grade_run_driver(steps, plan);
    else
        _send_grade_run_zpl(steps, plan, print_mode_dpi(mode));
}

bool MainWindow::_confirm_grade_run_after_check(const Document &design, const grade_run::GradeRunPlan &plan)
{
    if (!app_settings::ask_on_check_errors(*settings))
        return true;
    QStringList sizes;
    for (const grade_run::GradeRows &size : plan.sizes)
        sizes << size.grade;
    const std::vector<label_check::Finding> findings =
        grade_run_check::check_grade_run(design, sizes, print_check::settings_for_mode(_current_print_mode()));
    if (!label_check::has_error(findings) || _ask_print_despite_errors(findings))
        return true;
    // The window shows what was found for the run; a change of the label or
    // "Conferir de novo" checks the label on the canvas again.
    open_label_check();
    _label_check_dialog->set_findings(findings, QStringLiteral("grade %1, %2")
                                                    .arg(sizes.join(QStringLiteral(", ")), _label_check_context()));
    return false;
}

void MainWindow::_send_grade_run_zpl(const QList<GradeRunStep> &steps, const grade_run::GradeRunPlan &plan, int dpi)
{
    const std::optional<RawSendResult> result = _send_zpl_program(
        dpi, [&](ZplBitmapEncoding encoding) { return build_grade_run_zpl(steps, dpi, encoding); });
    if (!result)
        return;
    statusBar()->showMessage(QStringLiteral("Grade ZPL %1 dpi enviada para %2 | %3")
                                 .arg(QString::number(dpi), result->printer_name, grade_run::plan_summary(plan)),
                             8000);
}

void MainWindow::_print_grade_run_driver(const QList<GradeRunStep> &steps, const grade_run::GradeRunPlan &plan)
{
    std::unique_ptr<QPrinter> printer(_create_print_printer());
    const QPageLayout label_layout = printer->pageLayout();
    QPrintDialog dialog(printer.get(), this);
    dialog.setWindowTitle(TITLE);
    // The run decides which pages print and how often: a page range would
    // drop sizes from it.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printer->setPageLayout(label_layout);
    if (_print_grade_run_pages(printer.get(), steps))
        statusBar()->showMessage(QStringLiteral("Grade impressa por driver | %1").arg(grade_run::plan_summary(plan)),
                                 8000);
}

bool MainWindow::_print_grade_run_pages(QPrinter *printer, const QList<GradeRunStep> &steps)
{
    const int dpi = _printer_dpi(printer);
    // Every label is rendered before the job starts: a label that cannot be
    // rendered leaves no half-printed run.
    std::vector<QImage> labels;
    try {
        for (const GradeRunStep &step : steps) {
            LabelScene scene;
            scene.load_document(step.document);
            labels.push_back(render_single_label_image(scene, dpi));
        }
    } catch (const NvxError &error) {
        QMessageBox::critical(this, QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível imprimir a grade.\n\n") + error.message());
        return false;
    }
    QPainter painter;
    if (!_begin_label_page(painter, printer))
        return false;
    bool first_page = true;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        for (int row = 0; row < steps[i].rows; ++row) {
            if (!first_page && !printer->newPage()) {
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
