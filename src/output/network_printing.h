#pragma once

#include "output/print_target.h"
#include "output/tcp_client.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;

// Sends a program to a printer's raw TCP port (9100 on most label printers)
// without blocking the event loop of the thread it lives in: the name lookup,
// the connection and every write run on the socket's signals, under a connect
// timeout and a write timeout.
//
// The connection is always direct: raw printing never goes through a proxy,
// whatever the environment (http_proxy, all_proxy) or the application's
// proxy settings say. A proxy would take the program, answer for the printer
// and print nothing.
//
// A send succeeds only when the printer's TCP has acknowledged every byte,
// not merely when the bytes were handed to the system: a printer switched off
// in the middle of a job must not be reported as having received it. A
// printer that closes the connection once it has acknowledged everything
// (many close right after the last ^XZ) has received the whole program; one
// that closes earlier is reported with the bytes it had acknowledged. With no
// data the sender only opens and closes a connection, which is how the
// connection test works. The socket is closed on every path; a failure or a
// cancellation drops the connection at once, so that what is still queued
// in the system does not trickle to the printer afterwards.
class NetworkZplSender : public QObject {
    Q_OBJECT
public:
    NetworkZplSender(const NetworkAddress &address, const QByteArray &data, const SendTimeouts &timeouts = {},
                     QObject *parent = nullptr);
    ~NetworkZplSender() override;

    // Starts the send; finished() follows exactly once, later, from the event loop.
    void start();
    // Drops the connection at once; finished() then reports the cancellation.
    void cancel();

    bool is_done() const { return _phase == Phase::Done; }
    bool succeeded() const { return _succeeded; }
    bool was_cancelled() const { return _cancelled; }
    // Bytes the printer acknowledged so far (all of them after a success).
    // Where the system cannot tell what was acknowledged (Windows), the bytes
    // the system has taken.
    qint64 bytes_confirmed() const { return _confirmed; }
    // Bytes handed to the system: they may have reached the printer even
    // when it never acknowledged them.
    qint64 bytes_handed_over() const { return _handed; }
    qint64 total_bytes() const { return _data.size(); }
    // The Portuguese reason of a failure; empty after a success.
    QString error_message() const { return _error; }

signals:
    void progress(qint64 confirmed, qint64 total);
    void finished(bool ok);

private:
    enum class Phase { Idle, Connecting, Writing, Draining, Done };

    void _on_connected();
    void _on_error(TcpClient::Error error);
    void _on_connect_timeout();
    void _on_write_timeout();
    // Hands the system more, counts what the printer acknowledged, and ends
    // the send once every byte is acknowledged.
    void _advance();
    void _queue_more();
    // Reads from the system what the printer acknowledged; returns the
    // bytes the system still holds unacknowledged, -1 where it cannot tell.
    qint64 _refresh_counts();
    void _note_confirmed(qint64 confirmed);
    void _drop_connection();
    void _fail(const QString &error);
    void _succeed();
    void _finish();
    QString _where() const;
    QString _counts() const;

    NetworkAddress _address;
    QByteArray _data;
    SendTimeouts _timeouts;
    TcpClient *_client = nullptr;
    QTimer *_connect_timer = nullptr;
    QTimer *_write_timer = nullptr;
    QTimer *_poll_timer = nullptr;
    Phase _phase = Phase::Idle;
    qint64 _handed = 0;    // taken by the system
    qint64 _confirmed = 0; // acknowledged by the printer
    bool _succeeded = false;
    bool _cancelled = false;
    QString _error;
};
