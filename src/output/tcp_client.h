#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class QSocketNotifier;

// A TCP connection to a printer on the system's own sockets, driven by the
// event loop of the thread it lives in: a name is looked up on a thread of
// its own, the connection is made without blocking (trying each address the
// name has), and readiness comes from socket notifiers. No proxy is ever
// involved. Every signal comes from the event loop, never from inside a call
// of the caller. Time limits are the caller's.
class TcpClient : public QObject {
    Q_OBJECT
public:
    enum class Error {
        HostNotFound,      // the name has no address
        ConnectionRefused, // nothing listens on the port
        RemoteClosed,      // the other end closed or reset the connection
        Network,           // anything else: error_string() says what
    };

    explicit TcpClient(QObject *parent = nullptr);
    // Closes the connection at once.
    ~TcpClient() override;

    // Starts looking up `host` (a name, an IPv4 or an IPv6 address) and
    // connecting to it; connected() or error_occurred() follows.
    void connect_to_host(const QString &host, quint16 port);
    bool is_connected() const { return _state == State::Connected; }

    // Hands the system what it takes now, without waiting: the bytes taken;
    // 0 when its buffer is full (ready_write() follows once there is room);
    // -1 when the connection failed (error_occurred() follows).
    qint64 write(const char *data, qint64 size);
    qint64 write(const QByteArray &data) { return write(data.constData(), data.size()); }
    // Takes up to `max_size` of the bytes that have arrived.
    QByteArray read(qint64 max_size);
    // Bytes the system still holds for the connection, unsent or not yet
    // acknowledged by the other end; -1 where the system cannot tell.
    qint64 unacknowledged_bytes() const;

    // Closes the connection; what the system still holds is sent on.
    void close();
    // Closes the connection as a reset: what the system still holds is
    // thrown away, and the other end learns at once that the connection
    // is gone.
    void abort_with_reset();

    // The reason of the last error, in the system's words.
    QString error_string() const { return _error_string; }

signals:
    void connected();
    void ready_read();
    void ready_write();
    void error_occurred(TcpClient::Error error);

private:
    enum class State { Idle, LookingUp, Connecting, Connected, Failing, Closed };
    struct Lookup;
    struct Endpoints;

    void _on_resolved(const std::shared_ptr<Endpoints> &endpoints);
    void _connect_next();
    void _on_connect_ready();
    void _on_readable();
    void _on_writable();
    void _watch(bool read, bool write);
    void _close(bool reset);
    void _fail(Error error, const QString &text);
    void _fail_later(Error error, const QString &text);

    State _state = State::Idle;
    std::intptr_t _socket = -1;
    std::shared_ptr<Lookup> _lookup;
    std::shared_ptr<Endpoints> _endpoints;
    std::size_t _next_endpoint = 0;
    int _last_connect_code = 0;
    bool _last_connect_refused = false;
    QSocketNotifier *_read_notifier = nullptr;
    QSocketNotifier *_write_notifier = nullptr;
    QByteArray _inbox;
    QString _error_string;
};
