#include "support/cups_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#ifdef NORVIX_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace {

const char *BACKEND = R"(#!/bin/sh
# norvixfile:PATH - writes the job's bytes to PATH, unchanged.
if [ $# -eq 0 ]; then
  echo 'direct norvixfile "Unknown" "Norvix test file"'
  exit 0
fi
if [ -n "$6" ]; then
  cat "$6" > "${DEVICE_URI#norvixfile:}"
else
  cat > "${DEVICE_URI#norvixfile:}"
fi
)";

bool write_file(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

quint16 free_loopback_port()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

} // namespace

CupsTestServer::CupsTestServer() = default;

CupsTestServer::~CupsTestServer() { stop(); }

QString CupsTestServer::start(const QList<CupsTestQueue> &queues)
{
    const QString cupsd = QStandardPaths::findExecutable(
        QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"), QStringLiteral("/sbin")});
    if (cupsd.isEmpty())
        return QStringLiteral("cupsd was not found (Debian package cups; scripts/setup-deps installs it)");
    _dir = std::make_unique<QTemporaryDir>();
    if (!_dir->isValid())
        return QStringLiteral("no temporary folder");
    const QString root = _dir->path();
    QDir folder(root);
    for (const char *sub : {"spool", "tmp", "cache", "state", "log", "bin", "bin/backend"})
        if (!folder.mkpath(QString::fromLatin1(sub)))
            return QStringLiteral("cannot make %1 in %2").arg(QString::fromLatin1(sub), root);
    // The scheduler's own programs, except the backend, come from the installation.
    for (const char *sub : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"})
        QFile::link(QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(sub),
                    root + QStringLiteral("/bin/") + QString::fromLatin1(sub));
    const QString backend = root + QStringLiteral("/bin/backend/norvixfile");
    // Owner-only: cupsd runs such a backend as the user it runs as itself.
    if (!write_file(backend, BACKEND) || !QFile::setPermissions(backend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QStringLiteral("cannot write the backend %1").arg(backend);

    _port = free_loopback_port();
    if (_port == 0)
        return QStringLiteral("no free port on 127.0.0.1");

    const QByteArray cupsd_conf = QStringLiteral("LogLevel info\n"
                                                 "Listen 127.0.0.1:%1\n"
                                                 "Browsing Off\n"
                                                 "DefaultAuthType None\n"
                                                 "WebInterface No\n"
                                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                                 "</Policy>\n")
                                      .arg(_port)
                                      .toUtf8();
    const QByteArray files_conf = QStringLiteral("FileDevice Yes\n"
                                                 "ServerRoot %1\n"
                                                 "RequestRoot %1/spool\n"
                                                 "TempDir %1/tmp\n"
                                                 "CacheDir %1/cache\n"
                                                 "StateDir %1/state\n"
                                                 "ErrorLog %1/log/error_log\n"
                                                 "AccessLog %1/log/access_log\n"
                                                 "PageLog %1/log/page_log\n"
                                                 "Printcap %1/printcap\n"
                                                 "ServerBin %1/bin\n"
                                                 "DataDir /usr/share/cups\n"
                                                 "DocumentRoot /usr/share/cups/doc-root\n")
                                      .arg(root)
                                      .toUtf8();
    QByteArray printers;
    for (const CupsTestQueue &queue : queues) {
        const QString section = queue.is_default ? QStringLiteral("DefaultPrinter") : QStringLiteral("Printer");
        QString reasons;
        for (const QString &reason : _reasons.value(queue.name))
            reasons += QStringLiteral("Reason %1\n").arg(reason);
        printers += QStringLiteral("<%1 %2>\nInfo %3\nDeviceURI norvixfile:%4\nState %5\n%7Accepting %6\nShared No\n</%1>\n")
                        .arg(section, queue.name, queue.info.isEmpty() ? queue.name : queue.info, output_path(queue.name),
                             queue.stopped ? QStringLiteral("Stopped") : QStringLiteral("Idle"),
                             queue.accepting ? QStringLiteral("Yes") : QStringLiteral("No"), reasons)
                        .toUtf8();
    }
    if (!write_file(root + QStringLiteral("/cupsd.conf"), cupsd_conf)
        || !write_file(root + QStringLiteral("/cups-files.conf"), files_conf)
        || !write_file(root + QStringLiteral("/printers.conf"), printers))
        return QStringLiteral("cannot write the configuration in %1").arg(root);

    _process.setProcessChannelMode(QProcess::MergedChannels);
    _process.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                           root + QStringLiteral("/cups-files.conf")});
    if (!_process.waitForStarted(5000))
        return QStringLiteral("cupsd did not start: %1").arg(_process.errorString());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000) {
        if (_process.state() != QProcess::Running)
            return QStringLiteral("cupsd stopped at once: %1\n%2").arg(QString::fromLocal8Bit(_process.readAll()), log_tail());
        if (answers(_port))
            return QString();
        QThread::msleep(50);
    }
    return QStringLiteral("cupsd does not answer on 127.0.0.1:%1\n%2").arg(_port).arg(log_tail());
}

void CupsTestServer::stop()
{
    if (_process.state() == QProcess::NotRunning)
        return;
    _process.terminate();
    if (!_process.waitForFinished(5000)) {
        _process.kill();
        _process.waitForFinished(2000);
    }
}

QString CupsTestServer::address() const { return QStringLiteral("127.0.0.1:%1").arg(_port); }

QString CupsTestServer::output_path(const QString &queue) const
{
    return _dir ? _dir->filePath(QStringLiteral("out-%1.zpl").arg(queue)) : QString();
}

QList<CupsTestServer::Job> CupsTestServer::jobs() const
{
    QList<Job> result;
#ifdef NORVIX_HAVE_CUPS
    http_t *http = httpConnect2("127.0.0.1", _port, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 2000, nullptr);
    if (!http)
        return result;
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i)
        result.append({jobs[i].id, QString::fromUtf8(jobs[i].dest), QString::fromUtf8(jobs[i].title),
                       QString::fromUtf8(jobs[i].format), jobs[i].state == IPP_JSTATE_COMPLETED});
    cupsFreeJobs(count, jobs);
    httpClose(http);
#endif
    return result;
}

std::optional<QByteArray> CupsTestServer::wait_for_output(const QString &queue, int timeout_ms) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout_ms) {
        bool any = false, all_done = true;
        for (const Job &job : jobs())
            if (job.queue == queue) {
                any = true;
                all_done = all_done && job.completed;
            }
        if (any && all_done) {
            QFile file(output_path(queue));
            if (file.open(QIODevice::ReadOnly))
                return file.readAll();
        }
        QThread::msleep(50);
    }
    return std::nullopt;
}

QString CupsTestServer::log_tail() const
{
    if (!_dir)
        return QString();
    QFile log(_dir->filePath(QStringLiteral("log/error_log")));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(log.readAll().right(3000));
}

ScopedEnvironment::ScopedEnvironment(const char *name, const QByteArray &value)
    : _name(name), _had(qEnvironmentVariableIsSet(name)), _previous(qgetenv(name))
{
    qputenv(name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (_had)
        qputenv(_name, _previous);
    else
        qunsetenv(_name);
}
