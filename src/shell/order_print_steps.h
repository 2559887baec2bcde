#pragma once

#include "output/production_order.h"
#include "rules/label_check.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

// The steps that printing a production order shares between the check and
// the job: long work under a progress dialog, and the refusal of an order
// that cannot print.
namespace order_print_steps {

// Runs `work` under a window-modal progress dialog ("Cancelar" stops it)
// that shows only when the work takes a moment; `work` passes the callback
// it gets on to the order's functions, and that callback returns false once
// the operator cancelled. Returns what `work` returned.
bool run_with_progress(QWidget *parent, const QString &title, const QString &label,
                       const std::function<bool(const production_order::Progress &)> &work);

// Why the order cannot print: its blocking findings, the first ten of them listed.
QString blocking_text(const std::vector<label_check::Finding> &findings);

} // namespace order_print_steps
