#include "output/printer_status_check.h"

#include "base/nvx_error.h"
#include "output/cups_printing.h"
#include "output/network_status_query.h"
#include "output/zpl_send_job.h"

#include <QEventLoop>
#include <QThread>

#include <memory>

namespace {

PrinterStatus check_cups(const QString &destination, int timeout_ms)
{
    PrinterStatus status;
    status.state = PrinterStatus::State::Unreachable;
    SendTimeouts timeouts;
    timeouts.connect_ms = timeout_ms;
    timeouts.write_ms = timeout_ms;
    // libcups blocks: on a thread of its own, so that the window goes on.
    std::unique_ptr<QThread> thread(QThread::create([&status, destination, timeouts] {
        try {
            const CupsDestination queue = describe_cups_destination(destination, timeouts);
            status = printer_status_from_cups(queue.state, queue.reasons);
        } catch (const NvxError &error) {
            status.detail = error.message();
        } catch (const std::exception &error) {
            status.detail = QString::fromLocal8Bit(error.what());
        }
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    if (!thread->isFinished())
        loop.exec();
    thread->wait();
    return status;
}

} // namespace

PrinterStatus check_printer_status(const PrintTarget &target, const spooler::Api *spooler, int timeout_ms)
{
    switch (zpl_send_backend(target, spooler)) {
    case PrintBackend::Network:
        return query_network_status(target.address, timeout_ms);
    case PrintBackend::Cups:
        return check_cups(target.kind == PrintTargetKind::SystemPrinter ? target.printer : QString(), timeout_ms);
    case PrintBackend::WindowsSpooler:
        break;
    }
    return PrinterStatus{};
}

QString printer_status_question(const PrinterStatus &status)
{
    return printer_status_text(status) + QStringLiteral("\n\nEnviar assim mesmo?");
}

QString printer_status_after_send_text(const PrinterStatus &status)
{
    return QStringLiteral("O programa foi entregue, mas a impressora, consultada depois do envio, não está pronta:\n%1\n\n"
                          "Confira as etiquetas que saíram antes de dar o pedido por impresso.")
        .arg(printer_status_text(status));
}
