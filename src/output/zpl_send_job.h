#pragma once

#include "output/print_target.h"
#include "output/raw_spooler.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>

class NetworkZplSender;
class QThread;

// One send of a ZPL program to a print target, whatever delivers it:
// - the Windows spooler (the system's printers on Windows): the RAW job of
//   raw_spooler, run as it always has been, synchronously inside start();
// - CUPS (the system's printers elsewhere): libcups on a thread of its own,
//   so that the window keeps running and the send can be cancelled;
// - a network printer: NetworkZplSender on this thread's event loop.

// The spooler that serves the system's printers here: the Windows spooler on
// Windows, none elsewhere (CUPS serves them).
const spooler::Api *platform_spooler();

struct ZplSendRequest {
    PrintTarget target;
    QByteArray program;
    int dpi = 203; // names the job: "Norvix ZPL {dpi} dpi"
    SendTimeouts timeouts;
    // Serves the system's printers when set (the Windows spooler, or a
    // scripted one in tests); without one they are CUPS destinations.
    const spooler::Api *spooler = platform_spooler();
};

// Network targets go over the network; the system's printers to `spooler`
// when there is one, else to CUPS.
PrintBackend zpl_send_backend(const PrintTarget &target, const spooler::Api *spooler);

class ZplSendJob : public QObject {
    Q_OBJECT
public:
    explicit ZplSendJob(const ZplSendRequest &request, QObject *parent = nullptr);
    // Cancels a send that is still running and waits for its thread.
    ~ZplSendJob() override;

    PrintBackend backend() const;
    // Starts the send; finished() follows exactly once, from the event loop.
    void start();
    // Asks the send to stop; finished() still follows. A spooler send, which
    // is over when start() returns, cannot be cancelled.
    void cancel();

    bool is_done() const { return _done; }
    bool succeeded() const { return _succeeded; }
    bool was_cancelled() const { return _cancelled; }
    // After a send that did not succeed: whether part of the program had
    // already left for the printer (bytes handed to the network, or data
    // given to a CUPS job). The printer may then hold the start of a
    // program that garbles the next one until it is cleared (~JA).
    bool partly_delivered() const { return _partly_delivered; }
    // printer_name: the printer as the status bar names it (the queue the
    // job went to, or the network address).
    RawSendResult result() const { return _result; }
    QString error_message() const { return _error; }

signals:
    void progress(qint64 sent, qint64 total);
    void finished(bool ok);

private:
    void _start_spooler();
    void _start_cups();
    void _start_network();
    void _complete(bool ok, const QString &error);

    ZplSendRequest _request;
    RawSendResult _result;
    QString _error;
    bool _started = false;
    bool _done = false;
    bool _succeeded = false;
    bool _cancelled = false;
    bool _partly_delivered = false;
    std::atomic<bool> _cancel_requested{false};
    std::atomic<bool> _cups_data_sent{false};
    QThread *_thread = nullptr;
    NetworkZplSender *_network = nullptr;
    // Written by the CUPS thread, read once it has finished.
    QString _thread_printer;
    QString _thread_error;
    bool _thread_ok = false;
};

// Runs one send to its end in a local event loop and returns its result;
// throws NvxError with the failure's text.
RawSendResult run_zpl_send(const ZplSendRequest &request);

// The program that clears a label printer after an interrupted send: ~JA
// ("cancel all") throws away every format in its buffer, a half-received
// graphic field included, without printing.
QByteArray zpl_clear_printer_program();
