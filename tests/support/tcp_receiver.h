#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// A stand-in for a label printer's raw port on the loopback interface. It
// runs on a thread of its own, so it keeps serving while the test's thread
// waits (for a child process, or inside a modal dialog).
class TcpReceiver {
public:
    enum class Mode {
        ReadAll,      // reads every byte until the sender closes
        NeverRead,    // accepts and then reads nothing: the sender's buffers fill
        CloseEarly,   // reads `close_after` bytes, then drops the connection
        Unresponsive, // answers no connection at all, like a printer that is off
    };

    explicit TcpReceiver(Mode mode, const QHostAddress &address = QHostAddress(QHostAddress::LocalHost),
                         qint64 close_after = 0);
    // Stops the thread; every connection it holds is closed.
    ~TcpReceiver();

    bool is_listening() const { return _port != 0; }
    quint16 port() const { return _port; }

    // ReadAll: waits until the first connection has ended and returns what it
    // carried; an empty array when nothing ended within the time.
    QByteArray wait_for_bytes(int timeout_ms = 10000);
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
    bool _ended = false;
    QByteArray _received;
    std::thread _thread;
};
