#include "output/cups_printing.h"

#include "base/nvx_error.h"

#include <QLocale>

#ifdef NORVIX_HAVE_CUPS

// libcups is loaded when a CUPS function is first called, not linked: a run
// that only writes a file then never maps it nor the libraries it pulls in
// (GnuTLS, Avahi, …). The header gives the types and constants.
#include <cups/cups.h>

#include <QLibrary>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>

namespace {

// The libcups functions this file calls.
#define NORVIX_CUPS_FUNCTIONS(F)                                                                                                 \
    F(cupsCancelJob2)                                                                                                            \
    F(cupsCreateJob)                                                                                                             \
    F(cupsDoRequest)                                                                                                             \
    F(cupsEncryption)                                                                                                            \
    F(cupsFinishDocument)                                                                                                        \
    F(cupsFreeDests)                                                                                                             \
    F(cupsGetDefault2)                                                                                                           \
    F(cupsGetDests2)                                                                                                             \
    F(cupsGetOption)                                                                                                             \
    F(cupsLastError)                                                                                                             \
    F(cupsLastErrorString)                                                                                                       \
    F(cupsServer)                                                                                                                \
    F(cupsSetServer)                                                                                                             \
    F(cupsStartDocument)                                                                                                         \
    F(cupsWriteRequestData)                                                                                                      \
    F(httpAssembleURIf)                                                                                                          \
    F(httpClose)                                                                                                                 \
    F(httpConnect2)                                                                                                              \
    F(httpSetTimeout)                                                                                                            \
    F(ippAddString)                                                                                                              \
    F(ippAddStrings)                                                                                                             \
    F(ippDelete)                                                                                                                 \
    F(ippFindAttribute)                                                                                                          \
    F(ippGetBoolean)                                                                                                             \
    F(ippGetCount)                                                                                                               \
    F(ippGetInteger)                                                                                                             \
    F(ippGetString)                                                                                                              \
    F(ippNewRequest)                                                                                                             \
    F(ippPort)

struct CupsApi {
#define NORVIX_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    NORVIX_CUPS_FUNCTIONS(NORVIX_CUPS_POINTER)
#undef NORVIX_CUPS_POINTER
    // Why the library could not be used; empty once every function is bound.
    QString problem;
};

CupsApi load_cups()
{
    CupsApi loaded;
    // libcups.so.2 on Linux, libcups.2.dylib on macOS. The library stays
    // loaded until the program ends.
    QLibrary library(QStringLiteral("cups"), 2);
    if (!library.load()) {
        loaded.problem = library.errorString();
        return loaded;
    }
#define NORVIX_CUPS_RESOLVE(name)                                                                                                \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(library.resolve(#name));                                               \
    if (!loaded.name) {                                                                                                          \
        loaded.problem = QStringLiteral("%1 não tem a função %2").arg(library.fileName(), QStringLiteral(#name));                \
        return loaded;                                                                                                           \
    }
    NORVIX_CUPS_FUNCTIONS(NORVIX_CUPS_RESOLVE)
#undef NORVIX_CUPS_RESOLVE
    return loaded;
}

// The bound functions, loaded once for the whole program (the first call may
// come from a send's own thread). The public functions below call
// require_cups() before anything else.
const CupsApi &api()
{
    static const CupsApi loaded = load_cups();
    return loaded;
}

void require_cups()
{
    const CupsApi &loaded = api();
    if (!loaded.problem.isEmpty())
        throw NvxError(QStringLiteral("A biblioteca de impressão do sistema (CUPS) não foi encontrada: %1").arg(loaded.problem));
}

using Clock = std::chrono::steady_clock;

// Bytes given to the server per write.
constexpr qsizetype CHUNK = 64 * 1024;
// How often a wait inside libcups comes back to check for cancellation.
constexpr double WAIT_SLICE_S = 0.2;

struct HttpClose {
    void operator()(http_t *http) const { api().httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct IppDelete {
    void operator()(ipp_t *ipp) const { api().ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

QString utf8(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

QString last_error_text() { return utf8(api().cupsLastErrorString()); }

bool ipp_ok(ipp_status_t status) { return status <= IPP_STATUS_OK_EVENTS_COMPLETE; }

QLocale pt_br() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }

QString seconds_text(int ms) { return pt_br().toString(ms / 1000.0, 'g', 3) + QStringLiteral(" s"); }

QString bytes_text(qint64 value) { return pt_br().toString(value); }

// Gives up a wait when the send is cancelled or the server answered nothing
// for too long. Every request to the scheduler runs under one: libcups
// asks keep_waiting() whenever a wait of WAIT_SLICE_S passed without data.
struct WaitGuard {
    const std::atomic<bool> *cancel = nullptr;
    int answer_ms = SendTimeouts{}.write_ms;
    Clock::time_point deadline;
    bool cancelled = false;
    bool timed_out = false;

    // Before each request: the server has answer_ms to answer it.
    void restart() { deadline = Clock::now() + std::chrono::milliseconds(std::max(1, answer_ms)); }
    bool stop_requested() const { return cancel && cancel->load(); }
    bool gave_up() const { return cancelled || timed_out; }
    void watch(http_t *http);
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

void WaitGuard::watch(http_t *http)
{
    restart();
    api().httpSetTimeout(http, WAIT_SLICE_S, keep_waiting, this);
}

Http connect_to_server(int timeout_ms)
{
    // A scheduler that goes away in the middle of a job must end the send
    // with a message, not end the program (and its unsaved label) with SIGPIPE.
    static const bool sigpipe_ignored = (std::signal(SIGPIPE, SIG_IGN), true);
    Q_UNUSED(sigpipe_ignored);
    // libcups keeps the server it found for the thread: forgetting it makes
    // every connection follow CUPS_SERVER and client.conf as they are now.
    api().cupsSetServer(nullptr);
    // libcups tells no reliable reason here (a refused connection reads
    // "Host is down"), so the message says what the operator can check.
    http_t *http = api().httpConnect2(api().cupsServer(), api().ippPort(), nullptr, AF_UNSPEC, api().cupsEncryption(), 1,
                                      std::max(1, timeout_ms), nullptr);
    if (!http)
        throw NvxError(QStringLiteral("O servidor de impressão CUPS (%1) não está respondendo. Verifique se o "
                                      "serviço CUPS está em execução.")
                           .arg(cups_server_label()));
    return Http(http);
}

NvxError cancelled_before_the_job() { return NvxError(QStringLiteral("Envio cancelado pelo usuário; nada foi enviado.")); }

NvxError no_answer(const WaitGuard &guard)
{
    return NvxError(QStringLiteral("O servidor de impressão CUPS (%1) não respondeu em %2. Verifique se o "
                                   "serviço CUPS está funcionando; nada foi enviado.")
                        .arg(cups_server_label(), seconds_text(guard.answer_ms)));
}

// Before a job exists: a request that the guard gave up is a cancellation
// or a server that does not answer, whatever libcups made of it.
void throw_if_gave_up(const WaitGuard &guard)
{
    if (guard.cancelled || guard.stop_requested())
        throw cancelled_before_the_job();
    if (guard.timed_out)
        throw no_answer(guard);
}

// Removes a job that could not be completed, under the same time limits.
// The connection that created it may be in the middle of a request, so this
// uses a fresh one. Returns whether the server confirmed the removal.
bool cancel_job(const char *destination, int job_id, const SendTimeouts &timeouts)
{
    if (job_id <= 0)
        return false;
    http_t *http = api().httpConnect2(api().cupsServer(), api().ippPort(), nullptr, AF_UNSPEC, api().cupsEncryption(), 1,
                                      std::max(1, timeouts.connect_ms), nullptr);
    if (!http)
        return false;
    const Http owned(http);
    WaitGuard guard;
    guard.answer_ms = timeouts.write_ms;
    guard.watch(http);
    return ipp_ok(api().cupsCancelJob2(http, destination, job_id, 0)) && !guard.gave_up();
}

[[noreturn]] void fail_during_job(const WaitGuard &guard, const SendTimeouts &timeouts, const char *destination, int job_id,
                                  qint64 accepted, qint64 total, const QString &what)
{
    const QString reason = last_error_text();
    const bool removed = cancel_job(destination, job_id, timeouts);
    const QString queue = utf8(destination);
    const QString outcome = removed ? QStringLiteral("o trabalho foi removido da fila \"%1\"").arg(queue)
                                    : QStringLiteral("não foi possível remover o trabalho da fila \"%1\"").arg(queue);
    const QString counts = QStringLiteral("%1 de %2 bytes").arg(bytes_text(accepted), bytes_text(total));
    if (guard.cancelled || guard.stop_requested())
        throw NvxError(QStringLiteral("Envio cancelado pelo usuário (%1); %2.").arg(counts, outcome));
    if (guard.timed_out)
        throw NvxError(QStringLiteral("O servidor CUPS parou de responder (%1) e nada avançou em %2; %3.")
                           .arg(counts, seconds_text(guard.answer_ms), outcome));
    throw NvxError(QStringLiteral("%1 (%2)%3; %4.")
                       .arg(what, counts, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason, outcome));
}

QString ipp_text(ipp_t *response, const char *name)
{
    return utf8(api().ippGetString(api().ippFindAttribute(response, name, IPP_TAG_ZERO), 0, nullptr));
}

// The queue `name`, or the default destination when it is empty, as the
// server describes it now. The default is the user's (LPDEST, PRINTER,
// lpoptions) or else the server's. Only `http`, whose waits `guard` bounds,
// talks to the server: no lookup of its own that could wait without limit.
CupsDestination query_destination(http_t *http, WaitGuard &guard, const QString &name)
{
    QString wanted = name;
    if (wanted.isEmpty()) {
        guard.restart();
        wanted = utf8(api().cupsGetDefault2(http));
        throw_if_gave_up(guard);
        // An lpoptions default may name an instance ("zebra/raw"): the queue
        // is what comes before the slash.
        wanted = wanted.section(QLatin1Char('/'), 0, 0);
        if (wanted.isEmpty()) {
            const ipp_status_t status = api().cupsLastError();
            if (status != IPP_STATUS_ERROR_NOT_FOUND && !ipp_ok(status))
                throw NvxError(QStringLiteral("O servidor CUPS (%1) não informou a impressora padrão: %2")
                                   .arg(cups_server_label(), last_error_text()));
            throw NvxError(QStringLiteral("Nenhuma impressora padrão foi definida no CUPS. Escolha a impressora "
                                          "em \"Impressora ZPL…\" ou defina a padrão do sistema."));
        }
    }

    char uri[HTTP_MAX_URI];
    api().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", api().ippPort(), "/printers/%s",
                           wanted.toUtf8().constData());
    ipp_t *request = api().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    api().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const ATTRIBUTES[] = {"printer-name", "printer-info", "printer-state", "printer-state-reasons",
                                             "printer-is-accepting-jobs"};
    api().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                        int(sizeof ATTRIBUTES / sizeof *ATTRIBUTES), nullptr, ATTRIBUTES);
    guard.restart();
    const Ipp response(api().cupsDoRequest(http, request, "/"));
    throw_if_gave_up(guard);
    const ipp_status_t status = api().cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND)
        throw NvxError(QStringLiteral("A impressora \"%1\" não existe no CUPS (%2). Escolha outra em "
                                      "\"Impressora ZPL…\".")
                           .arg(wanted, cups_server_label()));
    if (!response || !ipp_ok(status))
        throw NvxError(QStringLiteral("O servidor CUPS (%1) não informou a impressora \"%2\": %3")
                           .arg(cups_server_label(), wanted, last_error_text()));

    CupsDestination result;
    result.name = ipp_text(response.get(), "printer-name");
    if (result.name.isEmpty())
        result.name = wanted;
    result.info = ipp_text(response.get(), "printer-info");
    result.state = api().ippGetInteger(api().ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM), 0);
    result.stopped = result.state == IPP_PSTATE_STOPPED;
    ipp_attribute_t *reasons = api().ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD);
    for (int i = 0; reasons && i < api().ippGetCount(reasons); ++i) {
        const QString reason = utf8(api().ippGetString(reasons, i, nullptr));
        if (!reason.isEmpty() && reason != QLatin1String("none"))
            result.reasons << reason;
    }
    ipp_attribute_t *accepting = api().ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    result.accepting = !accepting || api().ippGetBoolean(accepting, 0);
    return result;
}

CupsDestination describe(const cups_dest_t &dest)
{
    CupsDestination result;
    result.name = utf8(dest.name);
    result.info = utf8(api().cupsGetOption("printer-info", dest.num_options, dest.options));
    result.is_default = dest.is_default != 0;
    result.stopped = qstrcmp(api().cupsGetOption("printer-state", dest.num_options, dest.options), "5") == 0;
    result.accepting = qstrcmp(api().cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options), "false") != 0;
    return result;
}

} // namespace

bool cups_available() { return api().problem.isEmpty(); }

QString cups_server_label()
{
    if (!cups_available())
        return QString();
    const QString server = utf8(api().cupsServer());
    if (server.startsWith(QLatin1Char('/')) || server.contains(QLatin1Char(':')))
        return server;
    return QStringLiteral("%1:%2").arg(server).arg(api().ippPort());
}

QList<CupsDestination> list_cups_destinations(int connect_timeout_ms, int answer_timeout_ms)
{
    require_cups();
    const Http http = connect_to_server(connect_timeout_ms);
    WaitGuard guard;
    guard.answer_ms = answer_timeout_ms;
    guard.watch(http.get());
    cups_dest_t *dests = nullptr;
    const int count = api().cupsGetDests2(http.get(), &dests);
    const std::unique_ptr<cups_dest_t, std::function<void(cups_dest_t *)>> owned(
        dests, [count](cups_dest_t *d) { api().cupsFreeDests(count, d); });
    if (guard.timed_out)
        throw NvxError(QStringLiteral("O servidor de impressão CUPS (%1) não respondeu em %2. Verifique se o "
                                      "serviço CUPS está funcionando.")
                           .arg(cups_server_label(), seconds_text(guard.answer_ms)));
    if (count == 0 && !ipp_ok(api().cupsLastError()) && api().cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        throw NvxError(
            QStringLiteral("O servidor CUPS (%1) não listou as impressoras: %2").arg(cups_server_label(), last_error_text()));
    QList<CupsDestination> result;
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            result.append(describe(dests[i]));
    return result;
}

CupsDestination describe_cups_destination(const QString &destination, const SendTimeouts &timeouts)
{
    require_cups();
    const Http http = connect_to_server(timeouts.connect_ms);
    WaitGuard guard;
    guard.answer_ms = timeouts.write_ms;
    guard.watch(http.get());
    return query_destination(http.get(), guard, destination);
}

QString send_zpl_to_cups(const QString &destination, const QByteArray &data, const QString &job_name,
                         const CupsSendControl &control)
{
    require_cups();
    const Http http = connect_to_server(control.timeouts.connect_ms);
    WaitGuard guard;
    guard.cancel = control.cancel;
    guard.answer_ms = control.timeouts.write_ms;
    guard.watch(http.get());

    const CupsDestination queue = query_destination(http.get(), guard, destination);
    if (queue.stopped)
        throw NvxError(QStringLiteral("A fila \"%1\" do CUPS está parada: o trabalho ficaria retido sem "
                                      "imprimir, por isso nada foi enviado. Retome a fila (cupsenable %1) e "
                                      "tente de novo.")
                           .arg(queue.name));
    if (!queue.accepting)
        throw NvxError(QStringLiteral("A fila \"%1\" do CUPS não está aceitando trabalhos; nada foi enviado. "
                                      "Libere-a (cupsaccept %1) e tente de novo.")
                           .arg(queue.name));
    throw_if_gave_up(guard);

    const QByteArray title = job_name.toUtf8();
    const QByteArray queue_name = queue.name.toUtf8();
    const char *name = queue_name.constData();
    guard.restart();
    const int job_id = api().cupsCreateJob(http.get(), name, title.constData(), 0, nullptr);
    if (job_id <= 0) {
        throw_if_gave_up(guard);
        throw NvxError(QStringLiteral("O CUPS recusou o trabalho na fila \"%1\": %2").arg(queue.name, last_error_text()));
    }

    const qint64 total = data.size();
    qint64 accepted = 0;
    guard.restart();
    if (api().cupsStartDocument(http.get(), name, job_id, title.constData(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE
        || guard.gave_up())
        fail_during_job(guard, control.timeouts, name, job_id, accepted, total, QStringLiteral("O CUPS não aceitou o documento"));
    while (accepted < total) {
        if (guard.stop_requested()) {
            guard.cancelled = true;
            fail_during_job(guard, control.timeouts, name, job_id, accepted, total, QString());
        }
        const qsizetype length = std::min<qint64>(CHUNK, total - accepted);
        guard.restart();
        if (api().cupsWriteRequestData(http.get(), data.constData() + accepted, size_t(length)) != HTTP_STATUS_CONTINUE
            || guard.gave_up())
            fail_during_job(guard, control.timeouts, name, job_id, accepted, total,
                            QStringLiteral("O envio dos dados ao CUPS falhou"));
        accepted += length;
        if (control.progress)
            control.progress(accepted);
    }
    guard.restart();
    if (!ipp_ok(api().cupsFinishDocument(http.get(), name)) || guard.gave_up())
        fail_during_job(guard, control.timeouts, name, job_id, accepted, total, QStringLiteral("O CUPS não concluiu o trabalho"));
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

QList<CupsDestination> list_cups_destinations(int, int) { unavailable(); }

CupsDestination describe_cups_destination(const QString &, const SendTimeouts &) { unavailable(); }

QString send_zpl_to_cups(const QString &, const QByteArray &, const QString &, const CupsSendControl &) { unavailable(); }

#endif
