#include "output/network_status_query.h"

#include <QEventLoop>
#include <QLocale>
#include <QTimer>

#include <algorithm>

namespace {

// A ~HS answer is about 80 bytes; more than this without three strings is
// not one.
constexpr qsizetype MAX_ANSWER_BYTES = 4096;

QString seconds_text(int ms)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(ms / 1000.0, 'g', 3) + QStringLiteral(" s");
}

PrinterStatus with_state(PrinterStatus::State state, const QString &detail = QString())
{
    PrinterStatus status;
    status.state = state;
    status.detail = detail;
    return status;
}

} // namespace

NetworkStatusQuery::NetworkStatusQuery(const NetworkAddress &address, int timeout_ms, QObject *parent)
    : QObject(parent), _address(address), _timeout_ms(std::max(1, timeout_ms))
{
    _client = new TcpClient(this);
    _timer = new QTimer(this);
    _timer->setSingleShot(true);
    connect(_client, &TcpClient::connected, this, [this] {
        _connected = true;
        _request = host_status_request();
        _send_request();
    });
    connect(_client, &TcpClient::ready_write, this, &NetworkStatusQuery::_send_request);
    connect(_client, &TcpClient::ready_read, this, &NetworkStatusQuery::_on_ready_read);
    connect(_client, &TcpClient::error_occurred, this, &NetworkStatusQuery::_on_error);
    connect(_timer, &QTimer::timeout, this, &NetworkStatusQuery::_on_timeout);
}

NetworkStatusQuery::~NetworkStatusQuery() { _client->close(); }

void NetworkStatusQuery::start()
{
    if (_started)
        return;
    _started = true;
    _timer->start(_timeout_ms);
    _client->connect_to_host(_address.host, _address.port);
}

void NetworkStatusQuery::_send_request()
{
    if (_done || _request.isEmpty())
        return;
    const qint64 taken = _client->write(_request);
    if (taken > 0)
        _request.remove(0, qsizetype(taken));
}

void NetworkStatusQuery::_on_ready_read()
{
    if (_done)
        return;
    _answer += _client->read(MAX_ANSWER_BYTES + 1 - _answer.size());
    if (host_status_complete(_answer)) {
        // What follows the third string, if anything, is not read: the
        // three strings are the answer.
        const QByteArray end = QByteArrayLiteral("\x03\r\n");
        qsizetype at = -1;
        for (int i = 0; i < 3; ++i)
            at = _answer.indexOf(end, at + 1);
        _finish(parse_host_status(_answer.left(at + end.size())));
        return;
    }
    if (_answer.size() > MAX_ANSWER_BYTES)
        _finish(with_state(PrinterStatus::State::Unknown,
                           QStringLiteral("mais de %1 bytes sem as três linhas").arg(MAX_ANSWER_BYTES)));
}

void NetworkStatusQuery::_on_error(TcpClient::Error error)
{
    if (_done)
        return;
    const QString where = format_network_address(_address);
    if (error == TcpClient::Error::RemoteClosed && _connected) {
        _on_ready_read();
        if (_done)
            return;
        if (_answer.isEmpty())
            _finish(with_state(PrinterStatus::State::NoAnswer));
        else
            _finish(parse_host_status(_answer));
        return;
    }
    switch (error) {
    case TcpClient::Error::HostNotFound:
        _finish(with_state(PrinterStatus::State::Unreachable,
                           QStringLiteral("O nome \"%1\" não foi encontrado na rede.").arg(_address.host)));
        return;
    case TcpClient::Error::ConnectionRefused:
        _finish(with_state(PrinterStatus::State::Unreachable,
                           QStringLiteral("A impressora em %1 recusou a conexão: nada atende nessa porta.").arg(where)));
        return;
    default:
        _finish(
            with_state(PrinterStatus::State::Unreachable,
                       QStringLiteral("Não foi possível conectar à impressora em %1: %2").arg(where, _client->error_string())));
        return;
    }
}

void NetworkStatusQuery::_on_timeout()
{
    if (_done)
        return;
    if (!_connected) {
        _finish(with_state(PrinterStatus::State::Unreachable,
                           QStringLiteral("A impressora em %1 não aceitou a conexão em %2. Verifique se ela está ligada e "
                                          "conectada à rede.")
                               .arg(format_network_address(_address), seconds_text(_timeout_ms))));
        return;
    }
    if (_answer.isEmpty())
        _finish(with_state(PrinterStatus::State::NoAnswer));
    else
        _finish(parse_host_status(_answer));
}

void NetworkStatusQuery::_finish(const PrinterStatus &status)
{
    _done = true;
    _status = status;
    _timer->stop();
    _client->close();
    QMetaObject::invokeMethod(this, &NetworkStatusQuery::finished, Qt::QueuedConnection);
}

PrinterStatus query_network_status(const NetworkAddress &address, int timeout_ms)
{
    NetworkStatusQuery query(address, timeout_ms);
    QEventLoop loop;
    QObject::connect(&query, &NetworkStatusQuery::finished, &loop, &QEventLoop::quit);
    query.start();
    loop.exec();
    return query.status();
}
