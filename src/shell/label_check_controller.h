#pragma once

#include "model/document.h"
#include "output/print_mode.h"
#include "output/production_order.h"
#include "rules/label_check.h"

#include <QList>
#include <QObject>
#include <QString>
#include <vector>

class CanvasView;
class LabelCheckDialog;
class QPushButton;
class QSettings;
class QWidget;
namespace grade_run {
struct GradeRunPlan;
}

// The label check around printing: the check that "Imprimir" and the grade
// run make first, the question they ask when it finds errors, and the
// findings window ("Conferir etiqueta"), which follows the label while it is
// open and selects the items of the finding the operator picks. The check
// counts the dots of the print mode it is told.
class LabelCheckController : public QObject {
    Q_OBJECT
public:
    LabelCheckController(QWidget *window, CanvasView *canvas, QSettings *settings, PrintMode mode);

    void set_print_mode(PrintMode mode) { _print_mode = mode; }

    // The findings for the label on the canvas in the current print mode.
    std::vector<label_check::Finding> _run_label_check() const;
    void open_label_check();
    // The "Conferir" button that opens the findings window; the window places it.
    QPushButton *_build_label_check_button();
    // Runs the check before printing; false when it found errors and the
    // operator chose not to print (the findings window is then shown).
    bool _confirm_print_after_check();
    // Checks the label of every size of the run as "Imprimir" checks the
    // label; false when it found errors and the operator chose not to print.
    bool _confirm_grade_run_after_check(const Document &design, const grade_run::GradeRunPlan &plan);
    // Checks every row of a production order (check_order, under a progress
    // dialog that can stop it) as the grade run is checked; false when the
    // check was stopped, or found errors and the operator chose not to print.
    bool _confirm_order_after_check(const Document &design, const OrderTable &table, const production_order::OrderPlan &plan,
                                    const QString &file_name);

private:
    void _refresh_label_check();
    QString _label_check_context() const;
    void _select_check_items(const QList<int> &items);
    bool _ask_print_despite_errors(const std::vector<label_check::Finding> &findings);
    // Adds an "Erro" for each picture or care-symbol file of the design that
    // cannot be read and is not named by `findings` already.
    void _add_unreadable_file_findings(std::vector<label_check::Finding> &findings) const;
    void _set_ask_on_check_errors(bool ask);

    QWidget *_window;
    CanvasView *_canvas;
    QSettings *_settings;
    PrintMode _print_mode;
    LabelCheckDialog *_label_check_dialog = nullptr;
};
