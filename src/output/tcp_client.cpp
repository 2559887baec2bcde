#include "output/tcp_client.h"

#include "output/ip_address_text.h"
#include "output/tcp_client_native.h"

#include <QSocketNotifier>
#include <QUrl>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// What one wake-up of the read notifier takes from the system at most, and
// what may wait unread before the connection stops taking more.
constexpr qint64 READ_CHUNK = 64 * 1024;
constexpr qint64 READ_PER_WAKEUP = 4 * READ_CHUNK;
constexpr qint64 INBOX_LIMIT = 1024 * 1024;

QString text_of(int code) { return QString::fromUtf8(tcp_native::error_text(code).c_str()); }

// An address typed as such is connected to as it is read everywhere else;
// anything else is a name to look up.
std::optional<std::string> numeric_host(const QString &host)
{
    std::optional<QString> address = ipv4_address_text(host);
    if (!address)
        address = ipv6_address_text(host);
    if (!address)
        return std::nullopt;
    return address->toStdString();
}

} // namespace

// The link between a client and the thread looking up its name: the thread
// reports only while the client still waits for it.
struct TcpClient::Lookup {
    std::mutex mutex;
    TcpClient *owner = nullptr;
};

struct TcpClient::Endpoints {
    std::vector<tcp_native::Endpoint> list;
};

TcpClient::TcpClient(QObject *parent) : QObject(parent) {}

TcpClient::~TcpClient() { _close(false); }

void TcpClient::connect_to_host(const QString &host, quint16 port)
{
    _close(false);
    _state = State::LookingUp;
    _error_string.clear();
    _last_connect_code = 0;
    _last_connect_refused = false;
    std::string problem;
    if (!tcp_native::start_up(problem)) {
        _fail_later(Error::Network, QString::fromStdString(problem));
        return;
    }
    auto endpoints = std::make_shared<Endpoints>();
    if (const std::optional<std::string> numeric = numeric_host(host)) {
        // An address needs no lookup; the connection still starts from the
        // event loop, as after a lookup.
        tcp_native::resolve(*numeric, port, true, endpoints->list);
        QMetaObject::invokeMethod(
            this, [this, endpoints] { _on_resolved(endpoints); }, Qt::QueuedConnection);
        return;
    }
    // Names are looked up in their ASCII form; the system's lookup may wait
    // on the network for long, so it runs on a thread of its own. The
    // caller's time limit does not wait for it: a lookup given up on ends
    // on its own and reports to nobody.
    const std::string name = QUrl::toAce(host).toStdString();
    auto lookup = std::make_shared<Lookup>();
    lookup->owner = this;
    _lookup = lookup;
    std::thread([lookup, endpoints, name, port] {
        if (!name.empty())
            tcp_native::resolve(name, port, false, endpoints->list);
        std::lock_guard<std::mutex> lock(lookup->mutex);
        if (TcpClient *owner = lookup->owner)
            QMetaObject::invokeMethod(
                owner,
                [owner, lookup, endpoints] {
                    if (owner->_lookup == lookup)
                        owner->_on_resolved(endpoints);
                },
                Qt::QueuedConnection);
    }).detach();
}

void TcpClient::_on_resolved(const std::shared_ptr<Endpoints> &endpoints)
{
    if (_state != State::LookingUp)
        return;
    _lookup.reset();
    if (endpoints->list.empty()) {
        _fail(Error::HostNotFound, QStringLiteral("Host not found"));
        return;
    }
    _endpoints = endpoints;
    _next_endpoint = 0;
    _connect_next();
}

void TcpClient::_connect_next()
{
    _state = State::Connecting;
    while (_next_endpoint < _endpoints->list.size()) {
        tcp_native::Result result;
        const tcp_native::Socket socket = tcp_native::start_connect(_endpoints->list[_next_endpoint++], result);
        if (socket != tcp_native::NO_SOCKET) {
            _socket = socket;
            _read_notifier = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this);
            _write_notifier = new QSocketNotifier(qintptr(socket), QSocketNotifier::Write, this);
            connect(_read_notifier, &QSocketNotifier::activated, this, &TcpClient::_on_readable);
            connect(_write_notifier, &QSocketNotifier::activated, this, &TcpClient::_on_writable);
            // The socket turns writable when the attempt has come to an end.
            _watch(false, true);
            return;
        }
        _last_connect_code = result.code;
        _last_connect_refused = result.outcome == tcp_native::Outcome::Refused;
    }
    // Every address failed: the last one's reason counts.
    if (_last_connect_refused || _last_connect_code == 0)
        _fail(Error::ConnectionRefused, QStringLiteral("Connection refused"));
    else
        _fail(Error::Network, text_of(_last_connect_code));
}

void TcpClient::_on_connect_ready()
{
    const tcp_native::Result result = tcp_native::connect_result(_socket);
    if (result.outcome == tcp_native::Outcome::WouldBlock)
        return;
    if (result.outcome == tcp_native::Outcome::Done) {
        _state = State::Connected;
        _watch(true, false);
        emit connected();
        return;
    }
    _last_connect_code = result.code;
    _last_connect_refused = result.outcome == tcp_native::Outcome::Refused;
    _close(false);
    _connect_next();
}

void TcpClient::_on_writable()
{
    if (_state == State::Connecting) {
        _on_connect_ready();
        return;
    }
    if (_state != State::Connected)
        return;
    _watch(true, false);
    emit ready_write();
}

void TcpClient::_on_readable()
{
    if (_state != State::Connected)
        return;
    bool peer_closed = false;
    tcp_native::Result failure;
    const qsizetype before = _inbox.size();
    while (_inbox.size() - before < READ_PER_WAKEUP) {
        const qsizetype at = _inbox.size();
        _inbox.resize(at + READ_CHUNK);
        tcp_native::Result result;
        const std::int64_t received = tcp_native::receive_some(_socket, _inbox.data() + at, READ_CHUNK, result);
        _inbox.resize(at + qsizetype(std::max<std::int64_t>(received, 0)));
        if (received > 0)
            continue;
        if (received == 0 || result.outcome == tcp_native::Outcome::PeerClosed)
            peer_closed = true;
        else if (result.outcome != tcp_native::Outcome::WouldBlock)
            failure = result;
        break;
    }
    if (_inbox.size() > before) {
        emit ready_read();
        // The caller may have closed the connection meanwhile.
        if (_state != State::Connected)
            return;
    }
    if (peer_closed)
        _fail(Error::RemoteClosed, QStringLiteral("The remote host closed the connection"));
    else if (failure.outcome != tcp_native::Outcome::Done)
        _fail(Error::Network, text_of(failure.code));
    else if (_inbox.size() >= INBOX_LIMIT)
        _watch(false, _write_notifier && _write_notifier->isEnabled());
}

qint64 TcpClient::write(const char *data, qint64 size)
{
    if (_state != State::Connected)
        return -1;
    tcp_native::Result result;
    const std::int64_t taken = tcp_native::send_some(_socket, data, size, result);
    if (taken < 0) {
        const bool closed = result.outcome == tcp_native::Outcome::PeerClosed;
        _fail_later(closed ? Error::RemoteClosed : Error::Network,
                    closed ? QStringLiteral("The remote host closed the connection") : text_of(result.code));
        return -1;
    }
    if (taken < size)
        _watch(_read_notifier->isEnabled(), true);
    return taken;
}

QByteArray TcpClient::read(qint64 max_size)
{
    const QByteArray taken = _inbox.left(qsizetype(std::min<qint64>(max_size, _inbox.size())));
    _inbox.remove(0, taken.size());
    if (_state == State::Connected && _inbox.size() < INBOX_LIMIT && !_read_notifier->isEnabled())
        _watch(true, _write_notifier->isEnabled());
    return taken;
}

qint64 TcpClient::unacknowledged_bytes() const
{
    return _socket == tcp_native::NO_SOCKET ? -1 : tcp_native::unacknowledged_bytes(_socket);
}

void TcpClient::close() { _close(false); }

void TcpClient::abort_with_reset() { _close(true); }

void TcpClient::_watch(bool read, bool write)
{
    if (_read_notifier)
        _read_notifier->setEnabled(read);
    if (_write_notifier)
        _write_notifier->setEnabled(write);
}

void TcpClient::_close(bool reset)
{
    if (_lookup) {
        std::lock_guard<std::mutex> lock(_lookup->mutex);
        _lookup->owner = nullptr;
    }
    _lookup.reset();
    // The notifiers may be the ones whose signal is running: they go once
    // it has returned, and watch nothing meanwhile.
    for (QSocketNotifier *notifier : {_read_notifier, _write_notifier}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    _read_notifier = nullptr;
    _write_notifier = nullptr;
    if (_socket != tcp_native::NO_SOCKET)
        tcp_native::close_socket(_socket, reset);
    _socket = tcp_native::NO_SOCKET;
    _inbox.clear();
    if (_state != State::Idle)
        _state = State::Closed;
}

// The error is reported with the socket still open, so that the caller can
// still ask what the other end acknowledged; it is closed afterwards unless
// the caller has closed it.
void TcpClient::_fail(Error error, const QString &text)
{
    _state = State::Failing;
    _error_string = text;
    _watch(false, false);
    emit error_occurred(error);
    if (_state == State::Failing)
        _close(false);
}

void TcpClient::_fail_later(Error error, const QString &text)
{
    _state = State::Failing;
    _watch(false, false);
    QMetaObject::invokeMethod(
        this,
        [this, error, text] {
            if (_state == State::Failing)
                _fail(error, text);
        },
        Qt::QueuedConnection);
}
