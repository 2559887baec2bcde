#include "shell/label_check_controller.h"

#include "base/app_settings.h"
#include "dialogs/label_check_dialog.h"
#include "editor/base_design_item.h"
#include "editor/canvas_view.h"
#include "editor/label_scene.h"
#include "editor/print_check.h"
#include "output/grade_run.h"
#include "output/grade_run_check.h"
#include "render/unreadable_files.h"
#include "rules/care_symbol_rules.h"
#include "shell/order_print_steps.h"
#include "shell/question_box.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <algorithm>

using label_check::Finding;

LabelCheckController::LabelCheckController(QWidget *window, CanvasView *canvas, QSettings *settings, PrintMode mode)
    : QObject(window), _window(window), _canvas(canvas), _settings(settings), _print_mode(mode)
{
}

std::vector<Finding> LabelCheckController::_run_label_check() const
{
    return print_check::check_scene(*_canvas->scene_obj, print_check::settings_for_mode(_print_mode));
}

QString LabelCheckController::_label_check_context() const
{
    if (_print_mode == PrintMode::Driver)
        return QStringLiteral("impressão por driver: pontos não conferidos");
    return QStringLiteral("ZPL %1 dpi").arg(print_mode_dpi(_print_mode));
}

void LabelCheckController::open_label_check()
{
    if (!_label_check_dialog) {
        _label_check_dialog = new LabelCheckDialog(_window);
        connect(_label_check_dialog, &LabelCheckDialog::findingActivated, this, &LabelCheckController::_select_check_items);
        connect(_label_check_dialog, &LabelCheckDialog::recheckRequested, this, &LabelCheckController::_refresh_label_check);
        _label_check_dialog->ask_before_printing_check->setChecked(app_settings::ask_on_check_errors(*_settings));
        connect(_label_check_dialog, &LabelCheckDialog::askBeforePrintingChanged, this,
                &LabelCheckController::_set_ask_on_check_errors);
        // The list follows the label while it is open, so that a fix shows at once.
        connect(_canvas, &CanvasView::documentChanged, this, [this] {
            if (_label_check_dialog && _label_check_dialog->isVisible())
                _refresh_label_check();
        });
    }
    _refresh_label_check();
    _label_check_dialog->show();
    _label_check_dialog->raise();
    _label_check_dialog->activateWindow();
}

QPushButton *LabelCheckController::_build_label_check_button()
{
    auto *button = new QPushButton(QStringLiteral("Conferir"));
    button->setObjectName(QStringLiteral("labelCheckButton"));
    button->setToolTip(QStringLiteral("Conferir etiqueta"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedWidth(78);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: #ffffff; color: #1565C0; font-weight: 700; border: 2px solid #1565C0;"
                       " border-radius: 10px; padding: 6px 4px; }"
                       " QPushButton:hover { background: #f0f7ff; border: 2px solid #4f86c6; }"
                       " QPushButton:pressed { background: #dceeff; }"));
    connect(button, &QPushButton::clicked, this, &LabelCheckController::open_label_check);
    return button;
}

void LabelCheckController::_refresh_label_check()
{
    if (_label_check_dialog)
        _label_check_dialog->set_findings(_run_label_check(), _label_check_context());
}

void LabelCheckController::_select_check_items(const QList<int> &items)
{
    const QList<BaseDesignItem *> design = _canvas->scene_obj->design_items();
    _canvas->scene_obj->clear_selection_of_items();
    BaseDesignItem *first = nullptr;
    for (int index : items) {
        if (index < 0 || index >= design.size())
            continue;
        design[index]->setSelected(true);
        if (!first)
            first = design[index];
    }
    if (first)
        _canvas->ensureVisible(first, 40, 40);
    _canvas->viewport()->update();
}

bool LabelCheckController::_confirm_print_after_check()
{
    std::vector<Finding> findings;
    if (app_settings::ask_on_check_errors(*_settings))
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

bool LabelCheckController::_confirm_grade_run_after_check(const Document &design, const grade_run::GradeRunPlan &plan)
{
    if (!app_settings::ask_on_check_errors(*_settings))
        return true;
    QStringList sizes;
    for (const grade_run::GradeRows &size : plan.sizes)
        sizes << size.grade;
    const std::vector<Finding> findings =
        grade_run_check::check_grade_run(design, sizes, print_check::settings_for_mode(_print_mode));
    if (!label_check::has_error(findings) || _ask_print_despite_errors(findings))
        return true;
    // The window shows what was found for the run; a change of the label or
    // "Conferir de novo" checks the label on the canvas again.
    open_label_check();
    _label_check_dialog->set_findings(
        findings, QStringLiteral("grade %1, %2").arg(sizes.join(QStringLiteral(", ")), _label_check_context()));
    return false;
}

bool LabelCheckController::_confirm_order_after_check(const Document &design, const OrderTable &table,
                                                      const production_order::OrderPlan &plan, const QString &file_name)
{
    if (!app_settings::ask_on_check_errors(*_settings))
        return true;
    std::optional<std::vector<Finding>> findings;
    order_print_steps::run_with_progress(_window, QStringLiteral("Imprimir lote"), QStringLiteral("Conferindo o lote…"),
                                         [&](const production_order::Progress &progress) {
                                             findings = production_order::check_order(
                                                 design, table, plan, print_check::settings_for_mode(_print_mode), progress);
                                             return findings.has_value();
                                         });
    if (!findings)
        return false;
    if (!label_check::has_error(*findings) || _ask_print_despite_errors(*findings))
        return true;
    open_label_check();
    _label_check_dialog->set_findings(*findings, QStringLiteral("lote %1, %2").arg(file_name, _label_check_context()));
    return false;
}

bool LabelCheckController::_ask_print_despite_errors(const std::vector<Finding> &findings)
{
    QStringList errors;
    for (const Finding &f : findings)
        if (f.severity == label_check::Severity::Erro)
            errors << QStringLiteral("• ") + f.message;
    const int shown = 5;
    QString list = QStringList(errors.mid(0, shown)).join(QLatin1Char('\n'));
    if (errors.size() > shown)
        list += QStringLiteral("\n… e mais %1.").arg(errors.size() - shown);

    QuestionBox box(_window, QStringLiteral("Conferir etiqueta"), 12);
    box.setMinimumWidth(520);
    box.add_sign(40, QStringLiteral("#dc2626"));
    box.add_text(QStringLiteral("A conferência da etiqueta encontrou %1:").arg(findings_summary(findings).chopped(1)),
                 QStringLiteral("font-size: 14px; font-weight: 700; color: #222;"), false);
    QLabel *details = box.add_text(list, QString(), false);
    details->setObjectName(QStringLiteral("errors"));
    details->setTextFormat(Qt::PlainText);
    box.add_text(QStringLiteral("Imprimir assim mesmo?"), QStringLiteral("font-size: 15px; font-weight: 700; color: #222;"));
    box.add_answer(QuestionBox::Yes);
    box.add_answer(QuestionBox::No, true);
    return box.ask() == QuestionBox::Yes;
}

void LabelCheckController::_add_unreadable_file_findings(std::vector<Finding> &findings) const
{
    const std::vector<unreadable_files::UnreadableFile> files =
        unreadable_files::of_shapes(_canvas->scene_obj->renderer().shapes());
    for (const unreadable_files::UnreadableFile &file : files) {
        // The label check names a file it could not read on the item's own error.
        const QString name = care_symbol_rules::file_name_of(file.path);
        const bool listed = !name.isEmpty() && std::any_of(findings.begin(), findings.end(), [&](const Finding &f) {
            return f.severity == label_check::Severity::Erro && f.items.contains(file.item) && f.message.contains(name);
        });
        if (!listed)
            findings.push_back({label_check::Severity::Erro, unreadable_files::describe(file), {file.item}});
    }
}

void LabelCheckController::_set_ask_on_check_errors(bool ask) { app_settings::set_ask_on_check_errors(*_settings, ask); }
