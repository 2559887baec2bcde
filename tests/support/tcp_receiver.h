#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// A stand-in for a label printer's raw port on the loopback interface. It
// runs on a thread of its own, so it keeps serving while the test's thread
// waits (for a child process, or inside a modal dialog). Except in NeverRead
// and Unresponsive, it answers a status request (~HS) as a ready printer; such
// a connection is neither counted nor returned.
class TcpReceiver {
public:
    enum class Mode {
        ReadAll,      // reads every byte until the sender closes
        NeverRead,    // accepts and then reads nothing: the sender's buffers fill
        CloseEarly,   // reads `close_after` bytes, then drops the connection
        CloseAtEnd,   // reads up to the program's last ^XZ (and the line break
                      // that came with it) and closes at once, as many printers do
        StallFirst,   // reads `close_after` bytes of the first connection, then
                      // holds it without reading; reads later ones like ReadAll
        Unresponsive, // answers no connection at all, like a printer that is off
    };

    explicit TcpReceiver(Mode mode, const QHostAddress &address = QHostAddress(QHostAddress::LocalHost), qint64 close_after = 0);
    // Stops the thread; every connection it holds is closed.
    ~TcpReceiver();

    bool is_listening() const { return _port != 0; }
    quint16 port() const { return _port; }

    // Waits until a connection has ended and returns what the first one to
    // end carried (what CloseEarly and CloseAtEnd read before closing); an
    // empty array when nothing ended within the time.
    QByteArray wait_for_bytes(int timeout_ms = 10000);
    // Waits until `count` connections have ended and returns what each
    // carried, in the order they ended; fewer when the time ran out.
    QList<QByteArray> wait_for_ended(int count, int timeout_ms = 10000);
    // Connections accepted so far.
    int connections() const { return _connections; }

private:
    void _run(QHostAddress address);

    const Mode _mode;
    const qint64 _close_after;
    std::atomic<quint16> _port{0};
    std::atomic<bool> _stop{false};
    std::atomic<int> _connections{0};
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _ready = false;
    QList<QByteArray> _ended;
    std::thread _thread;
};
