#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A CUPS scheduler of the test's own: cupsd from the cups package, run as the
// user who runs the tests, in the foreground, with its configuration, spool,
// cache, state and logs in a temporary folder and listening on a free port of
// 127.0.0.1 only. Its queues are raw queues (no PPD, no filters) whose device
// is a small backend of the fixture ("norvixfile:PATH") that writes each job's
// bytes to PATH: CUPS 2.4 runs no filter at all for a raw queue, so its own
// file: device would receive nothing.
struct CupsTestQueue {
    QString name;
    bool is_default = false;
    bool stopped = false;
    bool accepting = true;
    QString info;
};

class CupsTestServer {
public:
    CupsTestServer();
    ~CupsTestServer();

    // Writes the configuration and starts the scheduler; returns once it
    // answers on its port. Returns an empty text on success, else what went
    // wrong (cupsd not installed, the scheduler's own complaint, …).
    QString start(const QList<CupsTestQueue> &queues);
    // Before start(): the printer-state-reasons a queue starts with ("media-empty-error").
    void set_state_reasons(const QString &queue, const QStringList &reasons) { _reasons[queue] = reasons; }
    void stop();

    // "127.0.0.1:PORT": the value of CUPS_SERVER for the clients.
    QString address() const;
    QString output_path(const QString &queue) const;

    struct Job {
        int id = 0;
        QString queue;
        QString title;
        QString format;
        bool completed = false;
    };
    // Every job the scheduler knows of, finished ones included.
    QList<Job> jobs() const;
    // Waits until every job of `queue` has completed, then returns what its
    // device wrote; nothing when that does not happen within the time.
    std::optional<QByteArray> wait_for_output(const QString &queue, int timeout_ms = 15000) const;
    // The end of the scheduler's log, for failure messages.
    QString log_tail() const;

private:
    std::unique_ptr<QTemporaryDir> _dir;
    QProcess _process;
    quint16 _port = 0;
    QMap<QString, QStringList> _reasons;
};

// Sets an environment variable for the life of the object and restores what
// it was.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const QByteArray &value);
    ~ScopedEnvironment();

private:
    const char *_name;
    bool _had;
    QByteArray _previous;
};
