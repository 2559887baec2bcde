#include "output/zpl_send_job.h"

#include "base/nvx_error.h"
#include "output/cups_printing.h"
#include "output/network_printing.h"

#include <QEventLoop>
#include <QThread>

const spooler::Api *platform_spooler()
{
#ifdef Q_OS_WIN
    return &spooler::_winspool();
#else
    return nullptr;
#endif
}

ZplSendJob::ZplSendJob(const ZplSendRequest &request, QObject *parent) : QObject(parent), _request(request)
{
    _result.zpl_size = request.program.size();
}

ZplSendJob::~ZplSendJob()
{
    _cancel_requested = true;
    if (_thread) {
        _thread->wait();
        delete _thread;
    }
}

PrintBackend zpl_send_backend(const PrintTarget &target, const spooler::Api *spooler)
{
    if (target.kind == PrintTargetKind::Network)
        return PrintBackend::Network;
    return spooler ? PrintBackend::WindowsSpooler : PrintBackend::Cups;
}

PrintBackend ZplSendJob::backend() const { return zpl_send_backend(_request.target, _request.spooler); }

void ZplSendJob::start()
{
    if (_started)
        return;
    _started = true;
    switch (backend()) {
    case PrintBackend::WindowsSpooler:
        _start_spooler();
        return;
    case PrintBackend::Cups:
        _start_cups();
        return;
    case PrintBackend::Network:
        _start_network();
        return;
    }
}

void ZplSendJob::cancel()
{
    if (_done)
        return;
    _cancel_requested = true;
    if (_network)
        _network->cancel();
}

void ZplSendJob::_start_spooler()
{
    const spooler::Api &api = *_request.spooler;
    try {
        if (_request.target.kind == PrintTargetKind::SystemPrinter) {
            _result.printer_name = _request.target.printer;
            _result.bytes_sent = send_raw_to_printer(api, _request.target.printer, _request.program, zpl_job_name(_request.dpi));
        } else {
            _result = send_zpl_to_default_printer(api, _request.program, _request.dpi);
        }
    } catch (const NvxError &error) {
        _complete(false, error.message());
        return;
    }
    _complete(true, QString());
}

void ZplSendJob::_start_cups()
{
    const QString destination = _request.target.kind == PrintTargetKind::SystemPrinter ? _request.target.printer : QString();
    const QByteArray program = _request.program;
    const QString job_name = zpl_job_name(_request.dpi);
    CupsSendControl control;
    control.timeouts = _request.timeouts;
    control.cancel = &_cancel_requested;
    const qint64 total = program.size();
    control.progress = [this, total](qint64 accepted) {
        _cups_data_sent = true;
        QMetaObject::invokeMethod(
            this, [this, accepted, total] { emit progress(accepted, total); }, Qt::QueuedConnection);
    };
    _thread = QThread::create([this, destination, program, job_name, control] {
        try {
            _thread_printer = send_zpl_to_cups(destination, program, job_name, control);
            _thread_ok = true;
        } catch (const NvxError &error) {
            _thread_error = error.message();
        } catch (const std::exception &error) {
            _thread_error = QString::fromLocal8Bit(error.what());
        }
    });
    connect(_thread, &QThread::finished, this, [this] {
        if (_thread_ok) {
            _result.printer_name = _thread_printer;
            _result.bytes_sent = _request.program.size();
        }
        _complete(_thread_ok, _thread_error);
    });
    _thread->start();
}

void ZplSendJob::_start_network()
{
    _result.printer_name = format_network_address(_request.target.address);
    _network = new NetworkZplSender(_request.target.address, _request.program, _request.timeouts, this);
    connect(_network, &NetworkZplSender::progress, this, &ZplSendJob::progress);
    connect(_network, &NetworkZplSender::finished, this, [this](bool ok) {
        _result.bytes_sent = _network->bytes_confirmed();
        _complete(ok, _network->error_message());
    });
    _network->start();
}

void ZplSendJob::_complete(bool ok, const QString &error)
{
    if (_done)
        return;
    _done = true;
    _succeeded = ok;
    _cancelled = !ok && _cancel_requested;
    _error = ok ? QString() : error;
    if (!ok) {
        if (backend() == PrintBackend::Network)
            _partly_delivered = _network && _network->bytes_handed_over() > 0;
        else
            _partly_delivered = _cups_data_sent;
    }
    if (!ok && backend() != PrintBackend::Network)
        _result.bytes_sent = 0;
    QMetaObject::invokeMethod(
        this, [this, ok] { emit finished(ok); }, Qt::QueuedConnection);
}

RawSendResult run_zpl_send(const ZplSendRequest &request)
{
    ZplSendJob job(request);
    QEventLoop loop;
    QObject::connect(&job, &ZplSendJob::finished, &loop, &QEventLoop::quit);
    job.start();
    // finished() is always queued, so it arrives inside the loop.
    loop.exec();
    if (!job.succeeded())
        throw NvxError(job.error_message());
    return job.result();
}

QByteArray zpl_clear_printer_program() { return QByteArrayLiteral("~JA"); }
