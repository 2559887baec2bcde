#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

// Watches a FIFO while the code under test runs (Unix only). Opening the
// FIFO's writing end without blocking succeeds only while someone holds its
// reading end, so a reader is seen at once; closing the writer again lets a
// reader that waits in open() or read() go on, so that the test fails
// instead of hanging.
class FifoWatch {
public:
    explicit FifoWatch(const QString &fifo);
    ~FifoWatch();
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    // Whether anything opened the FIFO for reading; stops watching.
    bool opened();

private:
    void stop();

    QByteArray _fifo;
    std::atomic<bool> _done{false};
    std::atomic<bool> _opened{false};
    std::thread _thread;
};
