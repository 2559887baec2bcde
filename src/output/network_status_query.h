#pragma once

#include "output/print_target.h"
#include "output/printer_status.h"
#include "output/tcp_client.h"

#include <QByteArray>
#include <QObject>

class QTimer;

// Asks a network printer for its state: connects to its raw port (never
// through a proxy), sends ~HS and reads the three answer strings, all within
// one time limit, without blocking the event loop. A printer that answers
// nothing in time (many stay silent with the media out, the ribbon out or the
// head open) is NoAnswer; one that answers something else, or closes in the
// middle of its answer, is Unknown; a connection that fails is Unreachable.
// The connection is closed as soon as the answer is in, so that the printer
// is free for the send that follows.
class NetworkStatusQuery : public QObject {
    Q_OBJECT
public:
    NetworkStatusQuery(const NetworkAddress &address, int timeout_ms = PRINTER_STATUS_TIMEOUT_MS, QObject *parent = nullptr);
    ~NetworkStatusQuery() override;

    // Starts the query; finished() follows exactly once, later, from the event loop.
    void start();
    bool is_done() const { return _done; }
    PrinterStatus status() const { return _status; }

signals:
    void finished();

private:
    void _on_error(TcpClient::Error error);
    void _on_ready_read();
    void _send_request();
    void _on_timeout();
    void _finish(const PrinterStatus &status);

    NetworkAddress _address;
    int _timeout_ms;
    TcpClient *_client = nullptr;
    QTimer *_timer = nullptr;
    QByteArray _request; // what of the request the system has not taken yet
    QByteArray _answer;
    bool _connected = false;
    bool _started = false;
    bool _done = false;
    PrinterStatus _status;
};

// Runs one query to its end in a local event loop (the window goes on
// painting) and returns what it found.
PrinterStatus query_network_status(const NetworkAddress &address, int timeout_ms = PRINTER_STATUS_TIMEOUT_MS);
