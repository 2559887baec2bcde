#include "output/network_printing.h"

#include <QLocale>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace {

// Bytes handed to the socket ahead of what the system has taken.
constexpr qint64 WRITE_AHEAD = 256 * 1024;
constexpr qint64 WRITE_CHUNK = 64 * 1024;
// How often the counts are read while the connection is open.
constexpr int POLL_MS = 10;

QLocale pt_br() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }

QString seconds_text(int ms) { return pt_br().toString(ms / 1000.0, 'g', 3) + QStringLiteral(" s"); }

// Bytes the system still holds for the connection: not yet sent, or sent
// but not acknowledged by the other end. -1 where the system cannot tell.
qint64 unacknowledged_bytes(qintptr descriptor)
{
    if (descriptor < 0)
        return -1;
#if defined(Q_OS_LINUX)
    int pending = 0;
    if (::ioctl(int(descriptor), SIOCOUTQ, &pending) == 0)
        return pending;
#elif defined(Q_OS_MACOS)
    int pending = 0;
    socklen_t length = sizeof pending;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_NWRITE, &pending, &length) == 0)
        return pending;
#else
    Q_UNUSED(descriptor);
#endif
    return -1;
}

int duplicate_descriptor(qintptr descriptor)
{
#if defined(Q_OS_UNIX)
    if (descriptor >= 0)
        return ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
#else
    Q_UNUSED(descriptor);
#endif
    return -1;
}

// Makes the last close of the connection a reset: the system throws away
// what it still holds instead of sending it on.
void reset_on_close(qintptr descriptor)
{
#if defined(Q_OS_UNIX)
    if (descriptor < 0)
        return;
    const linger no_linger{1, 0};
    ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &no_linger, sizeof no_linger);
#else
    Q_UNUSED(descriptor);
#endif
}

void close_descriptor(int &descriptor)
{
#if defined(Q_OS_UNIX)
    if (descriptor >= 0)
        ::close(descriptor);
#endif
    descriptor = -1;
}

} // namespace

NetworkZplSender::NetworkZplSender(const NetworkAddress &address, const QByteArray &data, const SendTimeouts &timeouts,
                                   QObject *parent)
    : QObject(parent), _address(address), _data(data), _timeouts(timeouts)
{
    _socket = new QTcpSocket(this);
    _socket->setProxy(QNetworkProxy::NoProxy);
    _connect_timer = new QTimer(this);
    _connect_timer->setSingleShot(true);
    _write_timer = new QTimer(this);
    _write_timer->setSingleShot(true);
    _poll_timer = new QTimer(this);
    _poll_timer->setInterval(POLL_MS);

    connect(_socket, &QTcpSocket::connected, this, &NetworkZplSender::_on_connected);
    connect(_socket, &QTcpSocket::bytesWritten, this, &NetworkZplSender::_advance);
    connect(_socket, &QTcpSocket::errorOccurred, this, &NetworkZplSender::_on_error);
    // Whatever the printer answers is of no use here; it must not pile up.
    connect(_socket, &QTcpSocket::readyRead, this, [this] { _socket->readAll(); });
    connect(_connect_timer, &QTimer::timeout, this, &NetworkZplSender::_on_connect_timeout);
    connect(_write_timer, &QTimer::timeout, this, &NetworkZplSender::_on_write_timeout);
    connect(_poll_timer, &QTimer::timeout, this, &NetworkZplSender::_advance);
}

NetworkZplSender::~NetworkZplSender()
{
    _socket->abort();
    close_descriptor(_probe_descriptor);
}

void NetworkZplSender::start()
{
    if (_phase != Phase::Idle)
        return;
    _phase = Phase::Connecting;
    _connect_timer->start(std::max(1, _timeouts.connect_ms));
    _socket->connectToHost(_address.host, _address.port);
}

void NetworkZplSender::cancel()
{
    if (_phase == Phase::Done)
        return;
    _cancelled = true;
    if (_phase == Phase::Writing || _phase == Phase::Draining)
        _refresh_counts();
    _fail(QStringLiteral("Envio cancelado pelo usuário (%1).").arg(_counts()));
}

QString NetworkZplSender::_where() const { return format_network_address(_address); }

QString NetworkZplSender::_counts() const
{
    return QStringLiteral("%1 de %2 bytes confirmados pela impressora")
        .arg(pt_br().toString(_confirmed), pt_br().toString(qint64(_data.size())));
}

void NetworkZplSender::_on_connected()
{
    if (_phase != Phase::Connecting)
        return;
    _connect_timer->stop();
    _probe_descriptor = duplicate_descriptor(_socket->socketDescriptor());
    _phase = Phase::Writing;
    _write_timer->start(std::max(1, _timeouts.write_ms));
    _poll_timer->start();
    _advance();
}

qint64 NetworkZplSender::_refresh_counts()
{
    // What the socket still buffers has not reached the system; the rest has.
    // Counted from the buffer, not from bytesWritten(), which Qt does not
    // repeat while a slot connected to it is still running.
    const qint64 handed = _queued - _socket->bytesToWrite();
    if (handed > _handed) {
        _handed = handed;
        _write_timer->start(std::max(1, _timeouts.write_ms));
    }
    const qintptr descriptor =
        _probe_descriptor >= 0 ? _probe_descriptor : (_socket->isValid() ? _socket->socketDescriptor() : -1);
    const qint64 pending = unacknowledged_bytes(descriptor);
    // Where the system cannot tell, what it took is the best there is.
    _note_confirmed(pending >= 0 ? std::max<qint64>(0, _handed - pending) : _handed);
    return pending;
}

void NetworkZplSender::_advance()
{
    if (_phase != Phase::Writing && _phase != Phase::Draining)
        return;
    const qint64 pending = _refresh_counts();
    if (_phase == Phase::Writing) {
        _queue_more();
        if (_phase != Phase::Writing)
            return;
        if (_queued == _data.size() && _socket->bytesToWrite() == 0)
            _phase = Phase::Draining;
    }
    // Everything is with the system: done once the printer has acknowledged
    // it all. A system that cannot tell sends the rest before a graceful close.
    if (_phase == Phase::Draining && _handed == _data.size() && pending <= 0)
        _succeed();
}

void NetworkZplSender::_queue_more()
{
    while (_queued < _data.size() && _socket->bytesToWrite() < WRITE_AHEAD) {
        const qint64 length = std::min<qint64>(WRITE_CHUNK, _data.size() - _queued);
        const qint64 taken = _socket->write(_data.constData() + _queued, length);
        if (taken <= 0) {
            _fail(QStringLiteral("Falha de rede ao enviar para %1: %2 (%3).").arg(_where(), _socket->errorString(), _counts()));
            return;
        }
        _queued += taken;
    }
}

void NetworkZplSender::_note_confirmed(qint64 confirmed)
{
    if (confirmed <= _confirmed)
        return;
    _confirmed = confirmed;
    _write_timer->start(std::max(1, _timeouts.write_ms));
    emit progress(_confirmed, _data.size());
}

void NetworkZplSender::_on_error(QAbstractSocket::SocketError error)
{
    if (_phase == Phase::Done)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError && (_phase == Phase::Writing || _phase == Phase::Draining)) {
        // The printer closed its side. It has the whole program when every
        // byte reached the system and nothing is left unacknowledged; the
        // counts are read now, while the socket still holds what it had not
        // handed over.
        const qint64 pending = _refresh_counts();
        if (_handed == _data.size() && pending <= 0) {
            _succeed();
            return;
        }
    }
    const QString where = _where();
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        _fail(QStringLiteral("O nome \"%1\" não foi encontrado na rede. Confira o nome da impressora ou "
                             "use o seu endereço IP.")
                  .arg(_address.host));
        return;
    case QAbstractSocket::ConnectionRefusedError:
        _fail(QStringLiteral("A impressora em %1 recusou a conexão: nada atende nessa porta. Confira o "
                             "endereço e a porta (9100 na maioria das impressoras de etiquetas).")
                  .arg(where));
        return;
    case QAbstractSocket::RemoteHostClosedError:
        _fail(QStringLiteral("A impressora em %1 encerrou a conexão antes de receber o programa inteiro "
                             "(%2). A etiqueta não foi impressa por inteiro.")
                  .arg(where, _counts()));
        return;
    default:
        break;
    }
    if (_phase == Phase::Connecting)
        _fail(QStringLiteral("Não foi possível conectar à impressora em %1: %2").arg(where, _socket->errorString()));
    else
        _fail(QStringLiteral("Falha de rede ao enviar para %1: %2 (%3).").arg(where, _socket->errorString(), _counts()));
}

void NetworkZplSender::_on_connect_timeout()
{
    if (_phase != Phase::Connecting)
        return;
    _fail(QStringLiteral("A impressora em %1 não respondeu em %2. Verifique se ela está ligada e "
                         "conectada à rede.")
              .arg(_where(), seconds_text(_timeouts.connect_ms)));
}

void NetworkZplSender::_on_write_timeout()
{
    if (_phase != Phase::Writing && _phase != Phase::Draining)
        return;
    _refresh_counts();
    _fail(QStringLiteral("A impressora em %1 parou de receber dados: nada avançou em %2 (%3). A etiqueta "
                         "não foi impressa por inteiro.")
              .arg(_where(), seconds_text(_timeouts.write_ms), _counts()));
}

void NetworkZplSender::_drop_connection()
{
    reset_on_close(_probe_descriptor >= 0 ? _probe_descriptor : (_socket->isValid() ? _socket->socketDescriptor() : -1));
    _socket->abort();
    close_descriptor(_probe_descriptor);
}

void NetworkZplSender::_fail(const QString &error)
{
    _error = error;
    _succeeded = false;
    _drop_connection();
    _finish();
}

void NetworkZplSender::_succeed()
{
    _error.clear();
    _succeeded = true;
    // Nothing is left in the socket's buffer: the connection ends at once.
    _socket->disconnectFromHost();
    close_descriptor(_probe_descriptor);
    _finish();
}

void NetworkZplSender::_finish()
{
    _phase = Phase::Done;
    _connect_timer->stop();
    _write_timer->stop();
    _poll_timer->stop();
    const bool ok = _succeeded;
    QMetaObject::invokeMethod(
        this, [this, ok] { emit finished(ok); }, Qt::QueuedConnection);
}
