#include "core/cups_printing.h"

#include "core/nvx_error.h"

#include <QLocale>

#ifdef NORVIX_HAVE_CUPS

#include <cups/cups.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Bytes given to the server per write.
constexpr qsizetype CHUNK = 64 * 1024;
// How often a wait inside libcups comes back to check for cancellation.
constexpr double WAIT_SLICE_S = 0.2;

struct HttpClose {
    void operator()(http_t *http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct DestFree {
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

QString utf8(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

QString last_error_text() { return utf8(cupsLastErrorString()); }

bool ipp_ok(ipp_status_t status) { return status <= IPP_STATUS_OK_EVENTS_COMPLETE; }

// Gives up a wait when the send is cancelled or made no progress for too long.
struct WaitGuard {
    const CupsSendControl *control = nullptr;
    Clock::time_point deadline;
    bool cancelled = false;
    bool timed_out = false;

    void restart()
    {
        deadline = Clock::now() + std::chrono::milliseconds(std::max(1, control->timeouts.write_ms));
    }
    bool stop_requested() const { return control->cancel && control->cancel->load(); }
};

int keep_waiting(http_t *, void *data)
{
    auto *guard = static_cast<WaitGuard *>(data);
    if (guard->stop_requested()) {
        guard->cancelled = true;
        return 0;
    }
    if (Clock::now() >= guard->deadline) {
        guard->timed_out = true;
        return 0;
    }
    return 1;
}

Http connect_to_server(int timeout_ms)
{
    // A scheduler that goes away in the middle of a job must end the send
    // with a message, not end the program (and its unsaved label) with SIGPIPE.
    static const bool sigpipe_ignored = (std::signal(SIGPIPE, SIG_IGN), true);
    Q_UNUSED(sigpipe_ignored);
    // libcups keeps the server it found for the thread: forgetting it makes
    // every connection follow CUPS_SERVER and client.conf as they are now.
    cupsSetServer(nullptr);
    // libcups tells no reliable reason here (a refused connection reads
    // "Host is down"), so the message says what the operator can check.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                std::max(1, timeout_ms), nullptr);
    if (!http)
        throw NvxError(QStringLiteral("O servidor de impressão CUPS (%1) não está respondendo. Verifique se o "
                                      "serviço CUPS está em execução.")
                           .arg(cups_server_label()));
    return Http(http);
}

// Removes a job that could not be completed. The connection that created it
// may be in the middle of a request, so this uses a fresh one.
void cancel_job(const char *destination, int job_id)
{
    if (job_id <= 0)
        return;
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 2000,
                                nullptr);
    if (!http)
        return;
    cupsCancelJob2(http, destination, job_id, 0);
    httpClose(http);
}

QString bytes_text(qint64 value) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value); }

[[noreturn]] void fail_during_job(const WaitGuard &guard, const char *destination, int job_id,
                                  qint64 accepted, qint64 total, const QString &what)
{
    const QString reason = last_error_text();
    cancel_job(destination, job_id);
    const QString counts = QStringLiteral("%1 de %2 bytes").arg(bytes_text(accepted), bytes_text(total));
    if (guard.cancelled)
        throw NvxError(QStringLiteral("Envio cancelado pelo usuário (%1); o trabalho foi removido da fila "
                                      "\"%2\".")
                           .arg(counts, utf8(destination)));
    if (guard.timed_out)
        throw NvxError(QStringLiteral("O servidor CUPS parou de receber dados (%1) e nada avançou em %2 s; "
                                      "o trabalho foi removido da fila \"%3\".")
                           .arg(counts)
                           .arg(guard.control->timeouts.write_ms / 1000.0, 0, 'g', 3)
                           .arg(utf8(destination)));
    throw NvxError(QStringLiteral("%1 (%2)%3; o trabalho foi removido da fila \"%4\".")
                       .arg(what, counts,
                            reason.isEmpty() ? QString() : QStringLiteral(": ") + reason,
                            utf8(destination)));
}

Dest find_destination(http_t *http, const QString &name)
{
    const QByteArray wanted = name.toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(http, name.isEmpty() ? nullptr : wanted.constData(), nullptr);
    if (dest)
        return Dest(dest);
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND || status == IPP_STATUS_OK) {
        if (name.isEmpty())
            throw NvxError(QStringLiteral("Nenhuma impressora padrão foi definida no CUPS. Escolha a impressora "
                                          "em \"Impressora ZPL…\" ou defina a padrão do sistema."));
        throw NvxError(QStringLiteral("A impressora \"%1\" não existe no CUPS (%2). Escolha outra em "
                                      "\"Impressora ZPL…\".")
                           .arg(name, cups_server_label()));
    }
    throw NvxError(QStringLiteral("O servidor CUPS (%1) não informou a impressora%2: %3")
                       .arg(cups_server_label(),
                            name.isEmpty() ? QStringLiteral(" padrão") : QStringLiteral(" \"%1\"").arg(name),
                            last_error_text()));
}

CupsDestination describe(const cups_dest_t &dest)
{
    CupsDestination result;
    result.name = utf8(dest.name);
    result.info = utf8(cupsGetOption("printer-info", dest.num_options, dest.options));
    result.is_default = dest.is_default != 0;
    result.stopped = qstrcmp(cupsGetOption("printer-state", dest.num_options, dest.options), "5") == 0;
    result.accepting =
        qstrcmp(cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options), "false") != 0;
    return result;
}

} // namespace

bool cups_available() { return true; }

QString cups_server_label()
{
    const QString server = utf8(cupsServer());
    if (server.startsWith(QLatin1Char('/')) || server.contains(QLatin1Char(':')))
        return server;
    return QStringLiteral("%1:%2").arg(server).arg(ippPort());
}

QList<CupsDestination> list_cups_destinations(int connect_timeout_ms)
{
    const Http http = connect_to_server(connect_timeout_ms);
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    const std::unique_ptr<cups_dest_t, std::function<void(cups_dest_t *)>> owned(
        dests, [count](cups_dest_t *d) { cupsFreeDests(count, d); });
    if (count == 0 && !ipp_ok(cupsLastError()) && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        throw NvxError(QStringLiteral("O servidor CUPS (%1) não listou as impressoras: %2")
                           .arg(cups_server_label(), last_error_text()));
    QList<CupsDestination> result;
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            result.append(describe(dests[i]));
    return result;
}

QString send_zpl_to_cups(const QString &destination, const QByteArray &data, const QString &job_name,
                         const CupsSendControl &control)
{
    const Http http = connect_to_server(control.timeouts.connect_ms);
    WaitGuard guard;
    guard.control = &control;
    guard.restart();
    httpSetTimeout(http.get(), WAIT_SLICE_S, keep_waiting, &guard);

    const Dest dest = find_destination(http.get(), destination);
    const CupsDestination queue = describe(*dest);
    if (queue.stopped)
        throw NvxError(QStringLiteral("A fila \"%1\" do CUPS está parada: o trabalho ficaria retido sem "
                                      "imprimir, por isso nada foi enviado. Retome a fila (cupsenable %1) e "
                                      "tente de novo.")
                           .arg(queue.name));
    if (!queue.accepting)
        throw NvxError(QStringLiteral("A fila \"%1\" do CUPS não está aceitando trabalhos; nada foi enviado. "
                                      "Libere-a (cupsaccept %1) e tente de novo.")
                           .arg(queue.name));
    if (guard.stop_requested())
        throw NvxError(QStringLiteral("Envio cancelado pelo usuário; nada foi enviado."));

    const QByteArray title = job_name.toUtf8();
    const char *name = dest->name;
    guard.restart();
    const int job_id = cupsCreateJob(http.get(), name, title.constData(), 0, nullptr);
    if (job_id <= 0) {
        if (guard.cancelled)
            throw NvxError(QStringLiteral("Envio cancelado pelo usuário; nada foi enviado."));
        throw NvxError(QStringLiteral("O CUPS recusou o trabalho na fila \"%1\": %2")
                           .arg(queue.name, last_error_text()));
    }

    const qint64 total = data.size();
    qint64 accepted = 0;
    guard.restart();
    if (cupsStartDocument(http.get(), name, job_id, title.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE)
        fail_during_job(guard, name, job_id, accepted, total,
                        QStringLiteral("O CUPS não aceitou o documento"));
    while (accepted < total) {
        if (guard.stop_requested()) {
            guard.cancelled = true;
            fail_during_job(guard, name, job_id, accepted, total, QString());
        }
        const qsizetype length = std::min<qint64>(CHUNK, total - accepted);
        guard.restart();
        if (cupsWriteRequestData(http.get(), data.constData() + accepted, size_t(length))
            != HTTP_STATUS_CONTINUE)
            fail_during_job(guard, name, job_id, accepted, total,
                            QStringLiteral("O envio dos dados ao CUPS falhou"));
        accepted += length;
        if (control.progress)
            control.progress(accepted);
    }
    guard.restart();
    if (!ipp_ok(cupsFinishDocument(http.get(), name)))
        fail_during_job(guard, name, job_id, accepted, total,
                        QStringLiteral("O CUPS não concluiu o trabalho"));
    return queue.name;
}

#else // no libcups in this build

namespace {

[[noreturn]] void unavailable()
{
    throw NvxError(QStringLiteral("A impressão pelo CUPS não está disponível nesta versão do Norvix."));
}

} // namespace

bool cups_available() { return false; }

QString cups_server_label() { return QString(); }

QList<CupsDestination> list_cups_destinations(int) { unavailable(); }

QString send_zpl_to_cups(const QString &, const QByteArray &, const QString &, const CupsSendControl &)
{
    unavailable();
}

#endif
