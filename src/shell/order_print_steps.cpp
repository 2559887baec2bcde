#include "shell/order_print_steps.h"

#include <QProgressDialog>
#include <QStringList>
#include <algorithm>

namespace order_print_steps {

bool run_with_progress(QWidget *parent, const QString &title, const QString &label,
                       const std::function<bool(const production_order::Progress &)> &work)
{
    QProgressDialog progress(parent);
    progress.setWindowTitle(title);
    progress.setLabelText(label);
    progress.setCancelButtonText(QStringLiteral("Cancelar"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumWidth(380);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(400);
    progress.setRange(0, 1000);
    progress.setValue(0);
    // A modal progress dialog runs the event loop in setValue(): that is
    // where a click on "Cancelar" arrives.
    const bool done = work([&progress](qsizetype done, qsizetype total) {
        progress.setValue(int(std::clamp<qint64>(qint64(done) * 1000 / std::max<qint64>(1, total), 0, 1000)));
        return !progress.wasCanceled();
    });
    // Read before it closes: closing a progress dialog counts as cancelling it.
    const bool cancelled = progress.wasCanceled();
    progress.hide();
    return done && !cancelled;
}

QString blocking_text(const std::vector<label_check::Finding> &findings)
{
    const int shown = 10;
    QStringList lines;
    for (const label_check::Finding &finding : findings)
        if (lines.size() < shown)
            lines << QStringLiteral("• ") + finding.message;
    QString text = QStringLiteral("O lote não pode ser impresso:\n\n") + lines.join(QLatin1Char('\n'));
    if (findings.size() > std::size_t(shown))
        text += QStringLiteral("\n… e mais %1.").arg(findings.size() - std::size_t(shown));
    return text + QStringLiteral("\n\nCorrija a etiqueta ou o arquivo de dados e imprima o lote de novo.");
}

} // namespace order_print_steps
