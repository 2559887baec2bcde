#pragma once

#include "output/print_target.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// RAW printing through CUPS (Linux, macOS): the destinations of the CUPS
// server this process talks to (the CUPS_SERVER variable, client.conf, or the
// local scheduler) and raw jobs sent to one of them through libcups.
// Every failure is an NvxError with a Portuguese text.

struct CupsDestination {
    QString name;
    QString info; // the queue's description; may be empty
    bool is_default = false;
    bool stopped = false;
    bool accepting = true;
    int state = 3;       // printer-state: 3 idle, 4 processing, 5 stopped
    QStringList reasons; // printer-state-reasons, "none" left out
};

// Whether the system's libcups could be loaded (this loads it); false in
// builds without CUPS (Windows) and where the library is missing. Every
// function below then fails with the reason.
bool cups_available();

// The server as messages name it: "localhost:631", "/run/cups/cups.sock".
QString cups_server_label();

// The queues of the server (instances left out), in the server's order. A
// server that takes the connection but answers nothing within
// `answer_timeout_ms` is reported as not answering.
QList<CupsDestination> list_cups_destinations(int connect_timeout_ms = 3000, int answer_timeout_ms = 10000);

// The queue `destination` (the default destination when empty) as the server
// describes it now, its state and state reasons included, under the same
// time limits as a send. Throws NvxError.
CupsDestination describe_cups_destination(const QString &destination, const SendTimeouts &timeouts);

// What a blocking send may be told and tells while it runs; it runs on a
// thread of its own, so `cancel` is read and `progress` called there.
struct CupsSendControl {
    SendTimeouts timeouts;
    const std::atomic<bool> *cancel = nullptr;
    std::function<void(qint64 accepted)> progress;
};

// Sends `data` unchanged as one raw job (CUPS_FORMAT_RAW) named `job_name` to
// `destination`, or to the server's default destination when it is empty,
// and returns the destination's name. A stopped queue and one that refuses
// jobs are refused before a job is created. Succeeds only once the server has
// spooled the whole document; a job that fails or is cancelled after it was
// created is cancelled on the server, so nothing half-sent prints.
//
// Every request to the server, from the destination's lookup to the removal
// of a failed job, runs on a connection opened within `timeouts.connect_ms`
// and waits at most `timeouts.write_ms` for an answer; a server that accepts
// the connection and never answers is reported as not answering.
QString send_zpl_to_cups(const QString &destination, const QByteArray &data, const QString &job_name,
                         const CupsSendControl &control = {});
