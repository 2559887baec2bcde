#include "support/fake_zpl_printer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

QByteArray flag(bool set) { return set ? "1" : "0"; }

} // namespace

QByteArray FakeZplPrinter::host_status(const Flags &f)
{
    return "\x02"
           "030,"
           + flag(f.paper_out) + "," + flag(f.paused) + ",0480,000," + flag(f.buffer_full) + ",0,0,000,0,"
           + flag(f.under_temperature) + "," + flag(f.over_temperature) + "\x03\r\n"
           + "\x02"
             "001,0,"
           + flag(f.head_up) + "," + flag(f.ribbon_out) + ",1,2,6,0,00000000,1,000\x03\r\n"
           + "\x02"
             "1234,0\x03\r\n";
}

FakeZplPrinter::FakeZplPrinter(const QList<Answer> &answers) : _answers(answers)
{
    _thread = std::thread([this] { _run(); });
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [this] { return _ready; });
}

FakeZplPrinter::~FakeZplPrinter()
{
    _stop = true;
    _thread.join();
}

QList<QByteArray> FakeZplPrinter::wait_for_jobs(int count, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this, count] { return _jobs.size() >= count; });
    return _jobs;
}

QList<QByteArray> FakeZplPrinter::jobs()
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _jobs;
}

void FakeZplPrinter::_answer(QTcpSocket &socket, const Answer &answer)
{
    QElapsedTimer clock;
    clock.start();
    bool answered = answer.silent;
    // Keeps reading until the other side closes, answering once the delay is over.
    while (!_stop && socket.state() == QAbstractSocket::ConnectedState) {
        if (!answered && clock.elapsed() >= answer.delay_ms) {
            answered = true;
            if (answer.close_midway) {
                socket.write(answer.bytes.left(answer.bytes.size() / 2));
                socket.waitForBytesWritten(1000);
                socket.flush();
                socket.disconnectFromHost();
                if (socket.state() != QAbstractSocket::UnconnectedState)
                    socket.waitForDisconnected(1000);
                return;
            }
            socket.write(answer.bytes);
            socket.waitForBytesWritten(1000);
        }
        if (socket.waitForReadyRead(20))
            socket.readAll();
    }
}

void FakeZplPrinter::_run()
{
    QTcpServer server;
    const bool listening = server.listen(QHostAddress::LocalHost, 0);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _port = listening ? server.serverPort() : 0;
        _ready = true;
    }
    _changed.notify_all();
    if (!listening)
        return;

    while (!_stop) {
        // One wait may accept several connections: those already taken come first.
        if (!server.hasPendingConnections() && !server.waitForNewConnection(20))
            continue;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        socket->setParent(nullptr);
        QByteArray bytes;
        // The first bytes tell a status request from a job.
        while (!_stop && bytes.size() < 3 && socket->state() == QAbstractSocket::ConnectedState)
            if (socket->waitForReadyRead(20))
                bytes += socket->readAll();
        if (bytes.startsWith("~HS")) {
            const int index = _status_requests++;
            if (!_answers.isEmpty())
                _answer(*socket, _answers[std::min<int>(index, int(_answers.size()) - 1)]);
            continue;
        }
        while (!_stop) {
            if (socket->waitForReadyRead(20))
                bytes += socket->readAll();
            else if (socket->state() != QAbstractSocket::ConnectedState)
                break;
        }
        bytes += socket->readAll();
        if (bytes.isEmpty())
            continue; // a connection test
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _jobs.append(bytes);
        }
        _changed.notify_all();
    }
}
