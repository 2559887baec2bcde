#pragma once

#include "core/print_target.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

// Sends a program to a printer's raw TCP port (9100 on most label printers)
// without blocking the event loop of the thread it lives in: the name lookup,
// the connection and every write run on the socket's signals, under a connect
// timeout and a write timeout.
//
// A send succeeds only when the printer's TCP has acknowledged every byte,
// not merely when the bytes were handed to the system: a printer switched off
// in the middle of a job must not be reported as having received it. With no
// data the sender only opens and closes a connection, which is how the
// connection test works. The socket is closed on every path.
class NetworkZplSender : public QObject {
    Q_OBJECT
public:
    NetworkZplSender(const NetworkAddress &address, const QByteArray &data,
                     const SendTimeouts &timeouts = {}, QObject *parent = nullptr);
    ~NetworkZplSender() override;

    // Starts the send; finished() follows exactly once, later, from the event loop.
    void start();
    // Drops the connection at once; finished() then reports the cancellation.
    void cancel();

    bool is_done() const { return _phase == Phase::Done; }
    bool succeeded() const { return _succeeded; }
    bool was_cancelled() const { return _cancelled; }
    // Bytes the printer acknowledged so far (all of them after a success).
    qint64 bytes_confirmed() const { return _confirmed; }
    qint64 total_bytes() const { return _data.size(); }
    // The Portuguese reason of a failure; empty after a success.
    QString error_message() const { return _error; }

signals:
    void progress(qint64 confirmed, qint64 total);
    void finished(bool ok);

private:
    enum class Phase { Idle, Connecting, Writing, Draining, Done };

    void _on_connected();
    void _on_bytes_written(qint64 bytes);
    void _on_error(QAbstractSocket::SocketError error);
    void _on_connect_timeout();
    void _on_write_timeout();
    void _poll_drain();
    void _queue_more();
    void _note_confirmed(qint64 confirmed);
    void _fail(const QString &error);
    void _succeed();
    void _finish();
    QString _where() const;
    QString _counts() const;

    NetworkAddress _address;
    QByteArray _data;
    SendTimeouts _timeouts;
    QTcpSocket *_socket = nullptr;
    QTimer *_connect_timer = nullptr;
    QTimer *_write_timer = nullptr;
    QTimer *_drain_timer = nullptr;
    Phase _phase = Phase::Idle;
    qint64 _queued = 0;    // handed to the socket
    qint64 _written = 0;   // handed by the socket to the system
    qint64 _confirmed = 0; // acknowledged by the printer
    bool _succeeded = false;
    bool _cancelled = false;
    QString _error;
};
