#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A label printer's raw port on the loopback interface that answers the
// status request ~HS as a test scripts it, and takes programs like a printer
// does. One connection at a time, on a thread of its own: a connection that
// opens with ~HS is a status request and gets the next scripted answer (the
// last one is repeated); any other connection is a job, read until the
// sender closes it.
class FakeZplPrinter {
public:
    struct Answer {
        QByteArray bytes;          // what the printer says
        int delay_ms = 0;          // how long it waits before saying it
        bool silent = false;       // says nothing at all (media out, head open …)
        bool close_midway = false; // says the first half and drops the connection
    };

    // The three strings of a ~HS answer with these flags set.
    struct Flags {
        bool paper_out = false;
        bool paused = false;
        bool buffer_full = false;
        bool under_temperature = false;
        bool over_temperature = false;
        bool head_up = false;
        bool ribbon_out = false;
    };
    static QByteArray host_status(const Flags &flags);
    static Answer ready() { return {host_status({}), 0, false, false}; }

    explicit FakeZplPrinter(const QList<Answer> &answers);
    ~FakeZplPrinter();

    quint16 port() const { return _port; }
    int status_requests() const { return _status_requests; }
    // Waits until `count` jobs have ended and returns every job so far.
    QList<QByteArray> wait_for_jobs(int count, int timeout_ms = 10000);
    QList<QByteArray> jobs();

private:
    void _run();
    void _answer(class QTcpSocket &socket, const Answer &answer);

    const QList<Answer> _answers;
    std::atomic<quint16> _port{0};
    std::atomic<bool> _stop{false};
    std::atomic<int> _status_requests{0};
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _ready = false;
    QList<QByteArray> _jobs;
    std::thread _thread;
};
