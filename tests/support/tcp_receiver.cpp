#include "support/tcp_receiver.h"

#include "support/fake_zpl_printer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <vector>

TcpReceiver::TcpReceiver(Mode mode, const QHostAddress &address, qint64 close_after) : _mode(mode), _close_after(close_after)
{
    _thread = std::thread([this, address] { _run(address); });
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [this] { return _ready; });
}

TcpReceiver::~TcpReceiver()
{
    _stop = true;
    _thread.join();
}

QByteArray TcpReceiver::wait_for_bytes(int timeout_ms)
{
    const QList<QByteArray> ended = wait_for_ended(1, timeout_ms);
    return ended.isEmpty() ? QByteArray() : ended.first();
}

QList<QByteArray> TcpReceiver::wait_for_ended(int count, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this, count] { return _ended.size() >= count; });
    return _ended;
}

namespace {

// The end of a ZPL program: "^XZ", perhaps followed by line breaks.
bool ends_a_program(const QByteArray &bytes)
{
    qsizetype end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r'))
        --end;
    return end >= 3 && bytes.mid(end - 3, 3) == "^XZ";
}

} // namespace

void TcpReceiver::_run(QHostAddress address)
{
    QTcpServer server;
    if (_mode == Mode::Unresponsive)
        server.setListenBacklogSize(0);
    const bool listening = server.listen(address, 0);
    std::unique_ptr<QTcpSocket> filler;
    if (listening && _mode == Mode::Unresponsive) {
        // A backlog of 0 holds one connection that nobody accepts; once this
        // one fills it, the system leaves every further attempt unanswered.
        filler = std::make_unique<QTcpSocket>();
        filler->connectToHost(address, server.serverPort());
        filler->waitForConnected(2000);
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _port = listening ? server.serverPort() : 0;
        _ready = true;
    }
    _changed.notify_all();
    if (!listening)
        return;

    const auto finish = [this](const QByteArray &bytes) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _ended.append(bytes);
        }
        _changed.notify_all();
    };

    std::vector<std::unique_ptr<QTcpSocket>> held;
    while (!_stop) {
        if (_mode == Mode::Unresponsive) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // One wait may accept several connections: those already taken come first.
        if (!server.hasPendingConnections() && !server.waitForNewConnection(20))
            continue;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        socket->setParent(nullptr);
        if (_mode == Mode::NeverRead) {
            ++_connections;
            // Without an event loop and without reads the socket takes nothing
            // from the system, whose buffers then fill up.
            held.push_back(std::move(socket));
            continue;
        }
        QByteArray bytes;
        // A ready printer answers the status request ~HS, on a connection of
        // its own that is no job.
        while (!_stop && bytes.size() < 3) {
            if (socket->waitForReadyRead(20))
                bytes += socket->read(3 - bytes.size());
            else if (socket->state() != QAbstractSocket::ConnectedState)
                break;
        }
        if (bytes == "~HS") {
            socket->write(FakeZplPrinter::host_status({}));
            socket->waitForBytesWritten(1000);
            while (!_stop && socket->state() == QAbstractSocket::ConnectedState)
                if (socket->waitForReadyRead(20))
                    socket->readAll();
            continue;
        }
        const bool first = ++_connections == 1;
        const bool stall = _mode == Mode::StallFirst && first;
        const bool limited = _mode == Mode::CloseEarly || stall;
        while (!_stop) {
            if (limited && bytes.size() >= _close_after)
                break;
            if (_mode == Mode::CloseAtEnd && ends_a_program(bytes))
                break;
            if (socket->bytesAvailable() > 0 || socket->waitForReadyRead(20))
                bytes += limited ? socket->read(_close_after - bytes.size()) : socket->readAll();
            else if (socket->state() != QAbstractSocket::ConnectedState)
                break;
        }
        if (stall) {
            held.push_back(std::move(socket));
            continue;
        }
        if (_mode == Mode::CloseEarly) {
            socket->abort();
        } else if (_mode == Mode::CloseAtEnd) {
            socket->close();
        } else {
            bytes += socket->readAll();
        }
        finish(bytes);
    }
}
