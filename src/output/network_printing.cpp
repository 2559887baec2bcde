#include "output/network_printing.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// How often the counts are read while the connection is open.
constexpr int POLL_MS = 10;

QLocale pt_br() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }

QString seconds_text(int ms) { return pt_br().toString(ms / 1000.0, 'g', 3) + QStringLiteral(" s"); }

} // namespace

NetworkZplSender::NetworkZplSender(const NetworkAddress &address, const QByteArray &data, const SendTimeouts &timeouts,
                                   QObject *parent)
    : QObject(parent), _address(address), _data(data), _timeouts(timeouts)
{
    _client = new TcpClient(this);
    _connect_timer = new QTimer(this);
    _connect_timer->setSingleShot(true);
    _write_timer = new QTimer(this);
    _write_timer->setSingleShot(true);
    _poll_timer = new QTimer(this);
    _poll_timer->setInterval(POLL_MS);

    connect(_client, &TcpClient::connected, this, &NetworkZplSender::_on_connected);
    connect(_client, &TcpClient::ready_write, this, &NetworkZplSender::_advance);
    connect(_client, &TcpClient::error_occurred, this, &NetworkZplSender::_on_error);
    // Whatever the printer answers is of no use here; it must not pile up.
    connect(_client, &TcpClient::ready_read, this, [this] { _client->read(std::numeric_limits<qint64>::max()); });
    connect(_connect_timer, &QTimer::timeout, this, &NetworkZplSender::_on_connect_timeout);
    connect(_write_timer, &QTimer::timeout, this, &NetworkZplSender::_on_write_timeout);
    connect(_poll_timer, &QTimer::timeout, this, &NetworkZplSender::_advance);
}

NetworkZplSender::~NetworkZplSender() { _client->close(); }

void NetworkZplSender::start()
{
    if (_phase != Phase::Idle)
        return;
    _phase = Phase::Connecting;
    _connect_timer->start(std::max(1, _timeouts.connect_ms));
    _client->connect_to_host(_address.host, _address.port);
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
    _phase = Phase::Writing;
    _write_timer->start(std::max(1, _timeouts.write_ms));
    _poll_timer->start();
    _advance();
}

qint64 NetworkZplSender::_refresh_counts()
{
    const qint64 pending = _client->unacknowledged_bytes();
    // Where the system cannot tell, what it took is the best there is.
    _note_confirmed(pending >= 0 ? std::max<qint64>(0, _handed - pending) : _handed);
    return pending;
}

void NetworkZplSender::_advance()
{
    if (_phase != Phase::Writing && _phase != Phase::Draining)
        return;
    if (_phase == Phase::Writing) {
        _queue_more();
        if (_phase != Phase::Writing)
            return;
        if (_handed == _data.size())
            _phase = Phase::Draining;
    }
    const qint64 pending = _refresh_counts();
    // Everything is with the system: done once the printer has acknowledged
    // it all. A system that cannot tell sends the rest before a graceful close.
    if (_phase == Phase::Draining && pending <= 0)
        _succeed();
}

// Hands the system all it takes now; the client says when it takes more
// (ready_write) or when the connection failed (error_occurred).
void NetworkZplSender::_queue_more()
{
    while (_handed < _data.size()) {
        const qint64 taken = _client->write(_data.constData() + _handed, _data.size() - _handed);
        if (taken <= 0)
            return;
        _handed += taken;
        _write_timer->start(std::max(1, _timeouts.write_ms));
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

void NetworkZplSender::_on_error(TcpClient::Error error)
{
    if (_phase == Phase::Done)
        return;
    if (error == TcpClient::Error::RemoteClosed && (_phase == Phase::Writing || _phase == Phase::Draining)) {
        // The printer closed its side. It has the whole program when every
        // byte reached the system and nothing is left unacknowledged; the
        // counts are read now, while the connection is still open on this
        // side.
        const qint64 pending = _refresh_counts();
        if (_handed == _data.size() && pending <= 0) {
            _succeed();
            return;
        }
    }
    const QString where = _where();
    switch (error) {
    case TcpClient::Error::HostNotFound:
        _fail(QStringLiteral("O nome \"%1\" não foi encontrado na rede. Confira o nome da impressora ou "
                             "use o seu endereço IP.")
                  .arg(_address.host));
        return;
    case TcpClient::Error::ConnectionRefused:
        _fail(QStringLiteral("A impressora em %1 recusou a conexão: nada atende nessa porta. Confira o "
                             "endereço e a porta (9100 na maioria das impressoras de etiquetas).")
                  .arg(where));
        return;
    case TcpClient::Error::RemoteClosed:
        _fail(QStringLiteral("A impressora em %1 encerrou a conexão antes de receber o programa inteiro "
                             "(%2). A etiqueta não foi impressa por inteiro.")
                  .arg(where, _counts()));
        return;
    default:
        break;
    }
    if (_phase == Phase::Connecting)
        _fail(QStringLiteral("Não foi possível conectar à impressora em %1: %2").arg(where, _client->error_string()));
    else
        _fail(QStringLiteral("Falha de rede ao enviar para %1: %2 (%3).").arg(where, _client->error_string(), _counts()));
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

void NetworkZplSender::_drop_connection() { _client->abort_with_reset(); }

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
    // Nothing is left to hand over: the connection ends at once.
    _client->close();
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
