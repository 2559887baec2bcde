// Sending ZPL to a network printer's raw port, against receivers on the
// loopback interface started by the test: the program arrives byte for byte
// (IPv4, IPv6, a host name), a printer that closes right after the last ^XZ
// has received it all, the connection never goes through a proxy, and a
// receiver that never reads, one that closes early, a port with nothing
// listening, a printer that answers nothing and a name that does not resolve
// each end in a clear message within seconds, with the event loop running
// all along.
#include "support/cups_server.h"
#include "support/isolated_network.h"
#include "support/tcp_receiver.h"

#include "output/network_printing.h"
#include "output/zpl_send_job.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

namespace {

QByteArray random_bytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(9100);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

// A program of exactly `size` bytes shaped like ours: one graphic field of
// hexadecimal data, ending in "^XZ" and a line feed.
QByteArray zpl_like_program(qsizetype size)
{
    const QByteArray head = "^XA\n^PW799\n^LL480\n^LH0,0\n^FO0,0^GFA,";
    const QByteArray tail = "^FS\n^PQ1\n^XZ\n";
    QByteArray program = head;
    const QByteArray hex = random_bytes((size - head.size() - tail.size() + 1) / 2).toHex().toUpper();
    program += hex.left(size - head.size() - tail.size());
    program += tail;
    return program;
}

QString counts_text(qint64 confirmed, qint64 total)
{
    const QLocale pt_br(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("(%1 de %2 bytes confirmados pela impressora)").arg(pt_br.toString(confirmed), pt_br.toString(total));
}

// A printer's address on the office network, as an operator types it. It
// exists only on the loopback interface of the test's private network
// namespace: no proxy rule counts it as local, and nothing sent to it can
// leave the namespace.
const QHostAddress OFFICE_PRINTER(QStringLiteral("192.0.2.10"));

// A port on which nothing listens: one that was free a moment ago.
quint16 closed_port(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost))
{
    QTcpServer probe;
    probe.listen(address, 0);
    return probe.serverPort();
}

bool ipv6_loopback_works()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}

// How a send went, seen from the event loop that ran it.
struct Outcome {
    bool ok = false;
    bool cancelled = false;
    QString error;
    qint64 confirmed = 0;
    qint64 last_progress = -1;
    qint64 elapsed_ms = 0;
    int ticks = 0; // of a 20 ms timer while the send ran
};

// Runs a sender in this thread's event loop, cancelling it after
// `cancel_after_ms` when that is not negative.
Outcome run(NetworkZplSender &sender, int cancel_after_ms = -1)
{
    Outcome outcome;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&outcome] { ++outcome.ticks; });
    QObject::connect(&sender, &NetworkZplSender::progress,
                     [&outcome](qint64 confirmed, qint64) { outcome.last_progress = confirmed; });
    QSignalSpy finished(&sender, &NetworkZplSender::finished);
    if (cancel_after_ms >= 0)
        QTimer::singleShot(cancel_after_ms, &sender, &NetworkZplSender::cancel);
    QElapsedTimer clock;
    clock.start();
    ticker.start();
    sender.start();
    finished.wait(60000);
    outcome.elapsed_ms = clock.elapsed();
    outcome.ok = finished.size() == 1 && finished.first().first().toBool();
    outcome.cancelled = sender.was_cancelled();
    outcome.error = sender.error_message();
    outcome.confirmed = sender.bytes_confirmed();
    // Exactly one finished(), also a moment later.
    QTest::qWait(50);
    if (finished.size() != 1)
        outcome.error = QStringLiteral("finished() came %1 times").arg(finished.size());
    return outcome;
}

} // namespace

class TestNetworkPrinting : public QObject {
    Q_OBJECT

private slots:
    void delivers_the_program_byte_for_byte_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("ipv6");
        QTest::addColumn<int>("size");
        QTest::newRow("IPv4, the worked example's 60 bytes") << "127.0.0.1" << false << 60;
        QTest::newRow("IPv4, 3 MB in many writes") << "127.0.0.1" << false << 3 * 1024 * 1024 + 7;
        QTest::newRow("host name") << "localhost" << false << 100000;
        QTest::newRow("IPv6") << "::1" << true << 250000;
    }

    void delivers_the_program_byte_for_byte()
    {
        QFETCH(QString, host);
        QFETCH(bool, ipv6);
        QFETCH(int, size);
        if (ipv6 && !ipv6_loopback_works())
            QSKIP("no IPv6 loopback here");
        TcpReceiver receiver(TcpReceiver::Mode::ReadAll,
                             QHostAddress(ipv6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost));
        QVERIFY(receiver.is_listening());
        const QByteArray data = random_bytes(size);

        NetworkZplSender sender({host, receiver.port()}, data);
        const Outcome outcome = run(sender);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(outcome.confirmed, qint64(size));
        QCOMPARE(outcome.last_progress, qint64(size));
        // The receiver's copy ends only when the sender has closed the connection.
        QCOMPARE(receiver.wait_for_bytes(), data);
        QCOMPARE(receiver.connections(), 1);
    }

    // The same through a send job, as "Imprimir" and norvix-zpl run it.
    void a_send_job_names_the_address()
    {
        TcpReceiver receiver(TcpReceiver::Mode::ReadAll);
        const QByteArray program = "^XA\n^PW10\n^LL2\n^LH0,0\n^FO0,0^GFA,4,4,2,C0000040^FS\n^PQ1\n^XZ\n";
        ZplSendRequest request;
        request.target = PrintTarget::network({QStringLiteral("127.0.0.1"), receiver.port()});
        request.program = program;
        ZplSendJob job(request);
        QCOMPARE(job.backend(), PrintBackend::Network);
        QSignalSpy finished(&job, &ZplSendJob::finished);
        job.start();
        QVERIFY(finished.wait(10000));
        QVERIFY2(job.succeeded(), qPrintable(job.error_message()));
        QCOMPARE(job.result().printer_name, QStringLiteral("127.0.0.1:%1").arg(receiver.port()));
        QCOMPARE(job.result().bytes_sent, qint64(program.size()));
        QCOMPARE(job.result().zpl_size, qint64(program.size()));
        QCOMPARE(receiver.wait_for_bytes(), program);

        // IPv6 addresses are named in brackets.
        request.target = PrintTarget::network({QStringLiteral("::1"), closed_port()});
        ZplSendJob refused(request);
        QSignalSpy refused_finished(&refused, &ZplSendJob::finished);
        refused.start();
        QVERIFY(refused_finished.wait(10000));
        QVERIFY(!refused.succeeded());
        QCOMPARE(refused.result().printer_name, QStringLiteral("[::1]:%1").arg(request.target.address.port));
    }

    // No data: a connection is opened and closed, which is what "Testar
    // conexão" does.
    void without_data_only_connects()
    {
        TcpReceiver receiver(TcpReceiver::Mode::ReadAll);
        NetworkZplSender sender({QStringLiteral("127.0.0.1"), receiver.port()}, QByteArray());
        const Outcome outcome = run(sender);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(receiver.wait_for_bytes(), QByteArray());
        QCOMPARE(receiver.connections(), 1);
    }

    // Many printers close the connection as soon as they have read the last
    // ^XZ, a millisecond or so after the last byte arrived. They have the
    // whole program, every time: the race between their close and the
    // sender's last look at the counts is run many times.
    void closing_right_after_the_last_xz_is_a_success_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("the worked example") << 60;
        QTest::newRow("a care label's 36,784 bytes") << 36784;
        QTest::newRow("3 MB, more than the buffers hold") << 3 * 1024 * 1024;
    }

    void closing_right_after_the_last_xz_is_a_success()
    {
        QFETCH(int, size);
        TcpReceiver receiver(TcpReceiver::Mode::CloseAtEnd);
        QVERIFY(receiver.is_listening());
        const QByteArray program = zpl_like_program(size);
        QCOMPARE(program.size(), size);
        for (int attempt = 1; attempt <= 20; ++attempt) {
            NetworkZplSender sender({QStringLiteral("127.0.0.1"), receiver.port()}, program);
            const Outcome outcome = run(sender);
            QVERIFY2(outcome.ok, qPrintable(QStringLiteral("attempt %1: %2").arg(attempt).arg(outcome.error)));
            QCOMPARE(outcome.confirmed, qint64(size));
            QCOMPARE(sender.bytes_handed_over(), qint64(size));
            const QList<QByteArray> ended = receiver.wait_for_ended(attempt);
            QCOMPARE(ended.size(), attempt);
            QCOMPARE(ended.last(), program);
        }
    }

    // A printer that drops the connection halfway: a failure that counts
    // what the printer really acknowledged, at least all it had read.
    void closing_halfway_reports_what_was_acknowledged()
    {
        const QByteArray data = random_bytes(40 * 1024 * 1024);
        const qint64 half = data.size() / 2;
        TcpReceiver receiver(TcpReceiver::Mode::CloseEarly, QHostAddress(QHostAddress::LocalHost), half);
        NetworkZplSender sender({QStringLiteral("127.0.0.1"), receiver.port()}, data, SendTimeouts{5000, 5000});
        const Outcome outcome = run(sender);
        QVERIFY(!outcome.ok);
        QCOMPARE(receiver.wait_for_bytes(), data.left(half));
        QVERIFY2(outcome.confirmed >= half, qPrintable(QString::number(outcome.confirmed)));
        QVERIFY(outcome.confirmed < data.size());
        QVERIFY(outcome.confirmed <= sender.bytes_handed_over());
        QVERIFY2(outcome.error.startsWith(QStringLiteral("A impressora em 127.0.0.1:%1 encerrou a conexão antes de "
                                                         "receber o programa inteiro %2.")
                                              .arg(receiver.port())
                                              .arg(counts_text(outcome.confirmed, data.size()))),
                 qPrintable(outcome.error));
    }

    // Raw printing connects to the printer itself, whatever proxy the
    // environment or the application names: a proxy would swallow the
    // program and print nothing.
    void never_goes_through_a_proxy_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<int>("application_proxy");
        QTest::addColumn<int>("size");
        QTest::newRow("http_proxy") << QByteArray("http_proxy") << -1 << 36784;
        QTest::newRow("HTTP_PROXY") << QByteArray("HTTP_PROXY") << -1 << 36784;
        QTest::newRow("all_proxy") << QByteArray("all_proxy") << -1 << 36784;
        QTest::newRow("connection test, application HTTP proxy") << QByteArray() << int(QNetworkProxy::HttpProxy) << 0;
        QTest::newRow("application HTTP proxy") << QByteArray() << int(QNetworkProxy::HttpProxy) << 36784;
        QTest::newRow("application SOCKS5 proxy") << QByteArray() << int(QNetworkProxy::Socks5Proxy) << 36784;
    }

    void never_goes_through_a_proxy()
    {
        QFETCH(QByteArray, variable);
        QFETCH(int, application_proxy);
        QFETCH(int, size);
        const QString problem = add_namespace_address(OFFICE_PRINTER);
        if (!problem.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no address off the loopback range to print to: ") + problem));
        TcpReceiver proxy(TcpReceiver::Mode::ReadAll);
        TcpReceiver printer(TcpReceiver::Mode::ReadAll, OFFICE_PRINTER);
        QVERIFY(proxy.is_listening());
        QVERIFY(printer.is_listening());
        const QByteArray proxy_url = "http://127.0.0.1:" + QByteArray::number(proxy.port());
        std::unique_ptr<ScopedEnvironment> environment;
        if (!variable.isEmpty())
            environment = std::make_unique<ScopedEnvironment>(variable.constData(), proxy_url);
        const auto restore_proxy = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy()); });
        if (application_proxy >= 0)
            QNetworkProxy::setApplicationProxy(
                QNetworkProxy(QNetworkProxy::ProxyType(application_proxy), QStringLiteral("127.0.0.1"), proxy.port()));

        const QByteArray program = size > 0 ? zpl_like_program(size) : QByteArray();
        NetworkZplSender sender({OFFICE_PRINTER.toString(), printer.port()}, program, SendTimeouts{2000, 2000});
        const Outcome outcome = run(sender);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(printer.wait_for_bytes(), program);
        QCOMPARE(printer.connections(), 1);
        QCOMPARE(proxy.connections(), 0);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing listens on the port")
            << "closed"
            << "A impressora em 127.0.0.1:%1 recusou a conexão: nada atende nessa porta.";
        QTest::newRow("the printer answers nothing (off)")
            << "unresponsive"
            << "A impressora em 127.0.0.1:%1 não respondeu em 0,8 s. Verifique se ela está ligada";
        QTest::newRow("the printer stops reading")
            << "never reads"
            << "A impressora em 127.0.0.1:%1 parou de receber dados: nada avançou em 0,8 s (";
        QTest::newRow("the printer closes early")
            << "closes early"
            << "A impressora em 127.0.0.1:%1 encerrou a conexão antes de receber o programa inteiro (";
        QTest::newRow("the name does not resolve") << "unknown name"
                                                   << "O nome \"impressora-que-nao-existe.invalid\" não foi encontrado na rede.";
    }

    // Each failure ends within seconds in its own message, the event loop
    // running meanwhile, and nothing counts as sent.
    void failures()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, message);
        // Large enough to fill every buffer between the two ends.
        const QByteArray data = random_bytes(40 * 1024 * 1024);
        std::unique_ptr<TcpReceiver> receiver;
        NetworkAddress address{QStringLiteral("127.0.0.1"), 0};
        if (scenario == QLatin1String("closed")) {
            address.port = closed_port();
        } else if (scenario == QLatin1String("unknown name")) {
            if (!network_isolation_problem().isEmpty())
                QSKIP(qPrintable(QStringLiteral("the lookup would leave the machine: ") + network_isolation_problem()));
            address.host = QStringLiteral("impressora-que-nao-existe.invalid");
            address.port = 9100;
        } else {
            const TcpReceiver::Mode mode = scenario == QLatin1String("unresponsive")  ? TcpReceiver::Mode::Unresponsive
                                           : scenario == QLatin1String("never reads") ? TcpReceiver::Mode::NeverRead
                                                                                      : TcpReceiver::Mode::CloseEarly;
            receiver = std::make_unique<TcpReceiver>(mode, QHostAddress(QHostAddress::LocalHost), 1000);
            QVERIFY(receiver->is_listening());
            address.port = receiver->port();
        }

        NetworkZplSender sender(address, data, SendTimeouts{800, 800});
        const Outcome outcome = run(sender);
        QVERIFY(!outcome.ok);
        QVERIFY(!outcome.cancelled);
        const QString expected = message.contains(QLatin1String("%1")) ? message.arg(address.port) : message;
        QVERIFY2(outcome.error.startsWith(expected), qPrintable(outcome.error));
        QVERIFY(outcome.confirmed < data.size());
        QVERIFY2(outcome.elapsed_ms < 8000, qPrintable(QString::number(outcome.elapsed_ms)));
        // A window would have gone on painting: the timer kept firing.
        QVERIFY2(outcome.ticks >= outcome.elapsed_ms / 20 / 3,
                 qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(outcome.ticks).arg(outcome.elapsed_ms)));
    }

    // A send given up while the printer's name is still being looked up (on
    // a thread of its own) connects to nothing once the lookup ends, whether
    // it was cancelled or its owner deleted it.
    void giving_up_during_the_name_lookup_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("cancelled") << false;
        QTest::newRow("deleted") << true;
    }

    void giving_up_during_the_name_lookup()
    {
        QFETCH(bool, deleted);
        TcpReceiver receiver(TcpReceiver::Mode::ReadAll);
        QVERIFY(receiver.is_listening());
        auto sender = std::make_unique<NetworkZplSender>(NetworkAddress{QStringLiteral("localhost"), receiver.port()},
                                                         zpl_like_program(60));
        QSignalSpy finished(sender.get(), &NetworkZplSender::finished);
        sender->start();
        if (deleted)
            sender.reset();
        else
            sender->cancel();
        // Long after a lookup of "localhost" has come back.
        QTest::qWait(500);
        if (!deleted) {
            QCOMPARE(finished.size(), 1);
            QVERIFY(sender->was_cancelled());
            // Ends a connection made after all, so that the receiver sees it.
            sender.reset();
        }
        QVERIFY(receiver.wait_for_ended(1, 500).isEmpty());
        QCOMPARE(receiver.connections(), 0);
    }

    // "Cancelar" on a send that hangs: it stops at once, as cancelled.
    void cancel_stops_a_stalled_send_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("while connecting to a printer that is off") << false;
        QTest::newRow("while writing to a printer that stopped reading") << true;
    }

    void cancel_stops_a_stalled_send()
    {
        QFETCH(bool, connected);
        TcpReceiver receiver(connected ? TcpReceiver::Mode::NeverRead : TcpReceiver::Mode::Unresponsive);
        NetworkZplSender sender({QStringLiteral("127.0.0.1"), receiver.port()}, random_bytes(40 * 1024 * 1024),
                                SendTimeouts{60000, 60000});
        const Outcome outcome = run(sender, 400);
        QVERIFY(!outcome.ok);
        QVERIFY(outcome.cancelled);
        QVERIFY2(outcome.error.startsWith(QStringLiteral("Envio cancelado pelo usuário (")), qPrintable(outcome.error));
        QVERIFY2(outcome.elapsed_ms < 3000, qPrintable(QString::number(outcome.elapsed_ms)));
    }
};

int main(int argc, char **argv)
{
    // Before any thread exists: the name lookups run on threads of their own.
    isolate_network_for_tests();
    QCoreApplication app(argc, argv);
    TestNetworkPrinting test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_network_printing.moc"
