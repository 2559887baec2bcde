#include "core/network_printing.h"

#include <QLocale>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#if defined(Q_OS_LINUX)
#include <linux/sockios.h>
#include <sys/ioctl.h>
#elif defined(Q_OS_MACOS)
#include <sys/socket.h>
#endif

namespace {

// Bytes handed to the socket ahead of what the system has taken.
constexpr qint64 WRITE_AHEAD = 256 * 1024;
constexpr qint64 WRITE_CHUNK = 64 * 1024;
constexpr int DRAIN_POLL_MS = 10;

QLocale pt_br() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }

QString seconds_text(int ms)
{
    return pt_br().toString(ms / 1000.0, 'g', 3) + QStringLiteral(" s");
}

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
#endif
    return -1;
}

} // namespace

NetworkZplSender::NetworkZplSender(const NetworkAddress &address, const QByteArray &data,
                                   const SendTimeouts &timeouts, QObject *parent)
    : QObject(parent), _address(address), _data(data), _timeouts(timeouts)
{
    _socket = new QTcpSocket(this);
    _connect_timer = new QTimer(this);
    _connect_timer->setSingleShot(true);
    _write_timer = new QTimer(this);
    _write_timer->setSingleShot(true);
    _drain_timer = new QTimer(this);
    _drain_timer->setInterval(DRAIN_POLL_MS);

    connect(_socket, &QTcpSocket::connected, this, &NetworkZplSender::_on_connected);
    connect(_socket, &QTcpSocket::bytesWritten, this, &NetworkZplSender::_on_bytes_written);
    connect(_socket, &QTcpSocket::errorOccurred, this, &NetworkZplSender::_on_error);
    // Whatever the printer answers is of no use here; it must not pile up.
    connect(_socket, &QTcpSocket::readyRead, this, [this] { _socket->readAll(); });
    connect(_connect_timer, &QTimer::timeout, this, &NetworkZplSender::_on_connect_timeout);
    connect(_write_timer, &QTimer::timeout, this, &NetworkZplSender::_on_write_timeout);
    connect(_drain_timer, &QTimer::timeout, this, &NetworkZplSender::_poll_drain);
}

NetworkZplSender::~NetworkZplSender()
{
    _socket->abort();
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
    _phase = Phase::Writing;
    _write_timer->start(std::max(1, _timeouts.write_ms));
    _queue_more();
}

void NetworkZplSender::_queue_more()
{
    while (_queued < _data.size() && _queued - _written < WRITE_AHEAD) {
        const qint64 length = std::min<qint64>(WRITE_CHUNK, _data.size() - _queued);
        const qint64 taken = _socket->write(_data.constData() + _queued, length);
        if (taken <= 0) {
            _fail(QStringLiteral("Falha de rede ao enviar para %1: %2 (%3).")
                      .arg(_where(), _socket->errorString(), _counts()));
            return;
        }
        _queued += taken;
    }
    if (_written == _data.size()) {
        _phase = Phase::Draining;
        _poll_drain();
        if (_phase == Phase::Draining)
            _drain_timer->start();
    }
}

void NetworkZplSender::_on_bytes_written(qint64 bytes)
{
    if (_phase != Phase::Writing)
        return;
    _written += bytes;
    _write_timer->start(std::max(1, _timeouts.write_ms));
    const qint64 pending = unacknowledged_bytes(_socket->socketDescriptor());
    if (pending >= 0)
        _note_confirmed(std::max<qint64>(0, _written - pending));
    _queue_more();
}

void NetworkZplSender::_note_confirmed(qint64 confirmed)
{
    if (confirmed <= _confirmed)
        return;
    _confirmed = confirmed;
    _write_timer->start(std::max(1, _timeouts.write_ms));
    emit progress(_confirmed, _data.size());
}

void NetworkZplSender::_poll_drain()
{
    if (_phase != Phase::Draining)
        return;
    const qint64 pending = unacknowledged_bytes(_socket->socketDescriptor());
    if (pending < 0) {
        // The system cannot say what was acknowledged: a graceful close,
        // which sends what is left before the connection ends, is the best
        // there is.
        _note_confirmed(_written);
        _succeed();
        return;
    }
    _note_confirmed(std::max<qint64>(0, _written - pending));
    if (pending == 0)
        _succeed();
}

void NetworkZplSender::_on_error(QAbstractSocket::SocketError error)
{
    if (_phase == Phase::Done)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError && _phase == Phase::Draining) {
        // A printer may close its side once it has everything.
        const qint64 pending = unacknowledged_bytes(_socket->socketDescriptor());
        if (pending == 0) {
            _note_confirmed(_written);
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
        _fail(QStringLiteral("Falha de rede ao enviar para %1: %2 (%3).")
                  .arg(where, _socket->errorString(), _counts()));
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
    _fail(QStringLiteral("A impressora em %1 parou de receber dados: nada avançou em %2 (%3). A etiqueta "
                         "não foi impressa por inteiro.")
              .arg(_where(), seconds_text(_timeouts.write_ms), _counts()));
}

void NetworkZplSender::_fail(const QString &error)
{
    _error = error;
    _succeeded = false;
    _socket->abort();
    _finish();
}

void NetworkZplSender::_succeed()
{
    _error.clear();
    _succeeded = true;
    // Nothing is left in the socket's buffer: the connection ends at once.
    _socket->disconnectFromHost();
    _finish();
}

void NetworkZplSender::_finish()
{
    _phase = Phase::Done;
    _connect_timer->stop();
    _write_timer->stop();
    _drain_timer->stop();
    const bool ok = _succeeded;
    QMetaObject::invokeMethod(this, [this, ok] { emit finished(ok); }, Qt::QueuedConnection);
}
