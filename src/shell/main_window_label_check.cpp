// The label check of the main window: "Conferir etiqueta" with its findings
// window, the question that "Imprimir" asks when the check finds errors, and
// "Visualizar impressão", the dots that go to the printer.
#include "shell/main_window.h"
#include "render/row_layout.h"

#include "base/app_settings.h"
#include "base/nvx_error.h"
#include "output/print_dots.h"
#include "output/zpl_encoding.h"
#include "editor/canvas_view.h"
#include "editor/label_rasterizer.h"
#include "editor/print_check.h"
#include "dialogs/dialog_style.h"
#include "dialogs/label_check_dialog.h"
#include "dialogs/print_preview_dialog.h"
#include "editor/base_design_item.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using label_check::Finding;

std::vector<Finding> MainWindow::_run_label_check() const
{
    return print_check::check_scene(*canvas->scene_obj, print_check::settings_for_mode(_current_print_mode()));
}

QString MainWindow::_label_check_context() const
{
    const PrintMode mode = _current_print_mode();
    if (mode == PrintMode::Driver)
        return QStringLiteral("impressão por driver: pontos não conferidos");
    return QStringLiteral("ZPL %1 dpi").arg(print_mode_dpi(mode));
}

QPushButton *MainWindow::_build_label_check_button()
{
    check_label_btn = new QPushButton(QStringLiteral("Conferir"));
    check_label_btn->setObjectName(QStringLiteral("labelCheckButton"));
    check_label_btn->setToolTip(QStringLiteral("Conferir etiqueta"));
    check_label_btn->setCursor(Qt::PointingHandCursor);
    check_label_btn->setFocusPolicy(Qt::NoFocus);
    check_label_btn->setFixedWidth(78);
    check_label_btn->setStyleSheet(QStringLiteral(
        "QPushButton { background: #ffffff; color: #1565C0; font-weight: 700; border: 2px solid #1565C0;"
        " border-radius: 10px; padding: 6px 4px; }"
        " QPushButton:hover { background: #f0f7ff; border: 2px solid #4f86c6; }"
        " QPushButton:pressed { background: #dceeff; }"));
    connect(check_label_btn, &QPushButton::clicked, this, [this] { open_label_check(); });
    return check_label_btn;
}

void MainWindow::open_label_check()
{
    if (!_label_check_dialog) {
        _label_check_dialog = new LabelCheckDialog(this);
        connect(_label_check_dialog, &LabelCheckDialog::findingActivated, this, &MainWindow::_select_check_items);
        connect(_label_check_dialog, &LabelCheckDialog::recheckRequested, this, &MainWindow::_refresh_label_check);
        _label_check_dialog->ask_before_printing_check->setChecked(app_settings::ask_on_check_errors(*settings));
        connect(_label_check_dialog, &LabelCheckDialog::askBeforePrintingChanged, this,
                &MainWindow::_set_ask_on_check_errors);
        // The list follows the label while it is open, so that a fix shows at once.
        connect(canvas, &CanvasView::documentChanged, this, [this] {
            if (_label_check_dialog && _label_check_dialog->isVisible())
                _refresh_label_check();
        });
    }
    _refresh_label_check();
    _label_check_dialog->show();
    _label_check_dialog->raise();
    _label_check_dialog->activateWindow();
}

void MainWindow::_refresh_label_check()
{
    if (_label_check_dialog)
        _label_check_dialog->set_findings(_run_label_check(), _label_check_context());
}

void MainWindow::_select_check_items(const QList<int> &items)
{
    const QList<BaseDesignItem *> design = canvas->scene_obj->design_items();
    canvas->scene_obj->clear_selection_of_items();
    BaseDesignItem *first = nullptr;
    for (int index : items) {
        if (index < 0 || index >= design.size())
            continue;
        design[index]->setSelected(true);
        if (!first)
            first = design[index];
    }
    if (first)
        canvas->ensureVisible(first, 40, 40);
    canvas->viewport()->update();
}

bool MainWindow::_confirm_print_after_check()
{
    std::vector<Finding> findings;
    if (app_settings::ask_on_check_errors(*settings))
        findings = _run_label_check();
    // Placeholders are never printed without a question, even with the check's question turned off.
    _add_unreadable_file_findings(findings);
    if (!label_check::has_error(findings))
        return true;
    if (_ask_print_despite_errors(findings))
        return true;
    open_label_check();
    return false;
}

bool MainWindow::_ask_print_despite_errors(const std::vector<Finding> &findings)
{
    QStringList errors;
    for (const Finding &f : findings)
        if (f.severity == label_check::Severity::Erro)
            errors << QStringLiteral("• ") + f.message;
    const int shown = 5;
    QString list = QStringList(errors.mid(0, shown)).join(QLatin1Char('\n'));
    if (errors.size() > shown)
        list += QStringLiteral("\n… e mais %1.").arg(errors.size() - shown);

    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Conferir etiqueta"));
    dialog.setModal(true);
    dialog.setMinimumWidth(520);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);
    auto *sign = new QLabel(QStringLiteral("⚠"), &dialog);
    sign->setAlignment(Qt::AlignCenter);
    sign->setStyleSheet(QStringLiteral("font-size: 40px; color: #dc2626; font-weight: 900;"));
    layout->addWidget(sign);
    auto *heading = new QLabel(QStringLiteral("A conferência da etiqueta encontrou %1:").arg(findings_summary(findings).chopped(1)), &dialog);
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: #222;"));
    layout->addWidget(heading);
    auto *details = new QLabel(list, &dialog);
    details->setObjectName(QStringLiteral("errors"));
    details->setWordWrap(true);
    details->setTextFormat(Qt::PlainText);
    layout->addWidget(details);
    auto *question = new QLabel(QStringLiteral("Imprimir assim mesmo?"), &dialog);
    question->setAlignment(Qt::AlignCenter);
    question->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: #222;"));
    layout->addWidget(question);

    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *yes = new QPushButton(QStringLiteral("Sim"), &dialog);
    yes->setStyleSheet(question_button_style(QStringLiteral("#16a34a"), QStringLiteral("#15803d"), 90));
    yes->setAutoDefault(false);
    auto *no = new QPushButton(QStringLiteral("Não"), &dialog);
    no->setStyleSheet(question_button_style(QStringLiteral("#dc2626"), QStringLiteral("#b91c1c"), 90));
    no->setDefault(true);
    row->addWidget(yes);
    row->addWidget(no);
    row->addStretch();
    layout->addLayout(row);
    connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);
    no->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

void MainWindow::_set_ask_on_check_errors(bool ask)
{
    app_settings::set_ask_on_check_errors(*settings, ask);
}

void MainWindow::open_print_preview()
{
    const PrintMode mode = _current_print_mode();
    LabelScene &scene = *canvas->scene_obj;
    const std::vector<Finding> findings = _run_label_check();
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
        } else {
            std::unique_ptr<QPrinter> printer(_create_print_printer());
            dpi = _printer_dpi(printer.get());
            image = _render_driver_page_image(dpi);
            caption = QStringLiteral("Impressão por driver: a página \"NorvixLabel\" de %1 × %2 mm a %3 dpi.")
                          .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(total_width_mm(scene.config()), 'f', 1),
                               QLocale(QLocale::Portuguese, QLocale::Brazil).toString(scene.config().height_mm, 'f', 1))
                          .arg(dpi);
        }
    } catch (const NvxError &error) {
        QMessageBox::critical(this, QStringLiteral("Visualizar impressão"),
                              QStringLiteral("Não foi possível montar a visualização.\n\n") + error.message());
        return;
    }
    const QList<BaseDesignItem *> design = scene.design_items();
    QList<PreviewMark> marks;
    for (const Finding &f : findings)
        for (int index : f.items)
            if (index >= 0 && index < design.size())
                for (const QRectF &r : print_check::scene_rect_in_row(
                         scene, design[index]->mapRectToScene(design[index]->content_rect()), dpi))
                    marks << PreviewMark{r, f.severity, f.message};
    if (!findings.empty())
        caption += QStringLiteral("  ") + findings_summary(findings);

    auto *preview = new PrintPreviewDialog(image, caption, marks, this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
    _last_print_preview = preview;
}

QImage MainWindow::_render_driver_page_image(int dpi)
{
    const LabelConfig &config = canvas->config();
    const QImage label = _render_label_to_image(dpi);
    const double p = dpi / 25.4;
    QImage page = white_print_image(std::max(1, int(std::lround(total_width_mm(config) * p))),
                                    std::max(1, int(std::lround(config.height_mm * p))));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRectF &box : row_layout::row_boxes(config, p))
        painter.drawImage(box, label);
    painter.end();
    return page;
}
