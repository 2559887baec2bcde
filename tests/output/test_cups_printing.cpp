// RAW printing through CUPS against a scheduler the test starts itself (see
// support/cups_server.h): the queues are listed, a job reaches the queue's
// device byte for byte as a raw job under the job name of its dpi, and a
// stopped queue, a queue that refuses jobs, a missing destination, a missing
// default, a server that does not answer and one that takes the connection
// and answers nothing are refused with their messages, within the send's
// time limits, without a job left behind.
#include "support/cups_server.h"
#include "support/tcp_receiver.h"

#include "base/nvx_error.h"
#include "output/cups_printing.h"
#include "output/zpl_encoding.h"
#include "output/zpl_send_job.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QByteArray WORKED_EXAMPLE = "^XA\n^PW10\n^LL2\n^LH0,0\n^FO0,0^GFA,4,4,2,C0000040^FS\n^PQ1\n^XZ\n";

// A program of many chunks: a 100 × 60 mm label at 305 dpi with a diagonal.
QByteArray large_program(ZplBitmapEncoding encoding)
{
    QImage image(1201, 720, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        image.setPixel(y * image.width() / image.height(), y, qRgb(0, 0, 0));
    return build_zpl_program(image, 4, encoding);
}

quint16 closed_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Runs a send job to its end; the job as it finished.
// `cancel_after_ms`, when not negative, cancels the job that long after its start.
std::unique_ptr<ZplSendJob> send(const PrintTarget &target, const QByteArray &program, int dpi = 203,
                                 const SendTimeouts &timeouts = {}, int cancel_after_ms = -1)
{
    ZplSendRequest request;
    request.target = target;
    request.program = program;
    request.dpi = dpi;
    request.timeouts = timeouts;
    request.spooler = nullptr;
    auto job = std::make_unique<ZplSendJob>(request);
    QSignalSpy finished(job.get(), &ZplSendJob::finished);
    if (cancel_after_ms >= 0)
        QTimer::singleShot(cancel_after_ms, job.get(), &ZplSendJob::cancel);
    job->start();
    if (!finished.wait(20000))
        qWarning("the send did not finish");
    return job;
}

} // namespace

class TestCupsPrinting : public QObject {
    Q_OBJECT

private:
    CupsTestServer server;
    std::unique_ptr<ScopedEnvironment> environment;

    int jobs_on(const QString &queue)
    {
        int count = 0;
        for (const CupsTestServer::Job &job : server.jobs())
            count += job.queue == queue;
        return count;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(cups_available());
        const QString problem =
            server.start({{QStringLiteral("zebra-expedicao"), true, false, true, QStringLiteral("Zebra da expedição")},
                          {QStringLiteral("zebra-corte"), false, false, true, QString()},
                          {QStringLiteral("parada"), false, true, true, QString()},
                          {QStringLiteral("recusa"), false, false, false, QString()}});
        if (problem.startsWith(QLatin1String("cupsd was not found")))
            QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        environment = std::make_unique<ScopedEnvironment>("CUPS_SERVER", server.address().toUtf8());
    }

    void cleanupTestCase()
    {
        environment.reset();
        server.stop();
    }

    void lists_the_queues()
    {
        QCOMPARE(cups_server_label(), server.address());
        const QList<CupsDestination> destinations = list_cups_destinations();
        QStringList names;
        for (const CupsDestination &dest : destinations) {
            names << dest.name;
            QCOMPARE(dest.is_default, dest.name == QLatin1String("zebra-expedicao"));
            QCOMPARE(dest.stopped, dest.name == QLatin1String("parada"));
            QCOMPARE(dest.accepting, dest.name != QLatin1String("recusa"));
            if (dest.name == QLatin1String("zebra-expedicao"))
                QCOMPARE(dest.info, QStringLiteral("Zebra da expedição"));
        }
        names.sort();
        QCOMPARE(names, (QStringList{"parada", "recusa", "zebra-corte", "zebra-expedicao"}));
    }

    void sends_the_program_unchanged_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<int>("dpi");
        QTest::newRow("default destination, worked example") << QString() << "zebra-expedicao" << WORKED_EXAMPLE << 203;
        QTest::newRow("chosen destination, many chunks") << "zebra-corte"
                                                         << "zebra-corte" << large_program(ZplBitmapEncoding::Hex) << 305;
        QTest::newRow("chosen destination, Z64") << "zebra-expedicao"
                                                 << "zebra-expedicao" << large_program(ZplBitmapEncoding::Z64) << 305;
    }

    void sends_the_program_unchanged()
    {
        QFETCH(QString, printer);
        QFETCH(QString, queue);
        QFETCH(QByteArray, program);
        QFETCH(int, dpi);
        const int jobs_before = jobs_on(queue);
        const PrintTarget target = printer.isEmpty() ? PrintTarget::system_default() : PrintTarget::system_printer(printer);
        const std::unique_ptr<ZplSendJob> job = send(target, program, dpi);
        QCOMPARE(job->backend(), PrintBackend::Cups);
        QVERIFY2(job->succeeded(), qPrintable(job->error_message()));
        QCOMPARE(job->result().printer_name, queue);
        QCOMPARE(job->result().bytes_sent, qint64(program.size()));
        QCOMPARE(job->result().zpl_size, qint64(program.size()));

        const std::optional<QByteArray> printed = server.wait_for_output(queue);
        QVERIFY2(printed, qPrintable(server.log_tail()));
        QCOMPARE(*printed, program);
        const QList<CupsTestServer::Job> jobs = server.jobs();
        QCOMPARE(jobs_on(queue), jobs_before + 1);
        const CupsTestServer::Job &last =
            *std::max_element(jobs.begin(), jobs.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
        QCOMPARE(last.queue, queue);
        QCOMPARE(last.title, QStringLiteral("Norvix ZPL %1 dpi").arg(dpi));
        QCOMPARE(last.format, QStringLiteral("application/vnd.cups-raw"));
    }

    void progress_reaches_the_whole_program()
    {
        const QByteArray program = large_program(ZplBitmapEncoding::Hex);
        QList<qint64> reported;
        CupsSendControl control;
        control.progress = [&reported](qint64 accepted) { reported << accepted; };
        QCOMPARE(send_zpl_to_cups(QStringLiteral("zebra-corte"), program, zpl_job_name(203), control),
                 QStringLiteral("zebra-corte"));
        QVERIFY(reported.size() > 1);
        QVERIFY(std::is_sorted(reported.begin(), reported.end()));
        QCOMPARE(reported.last(), qint64(program.size()));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("no_server");
        QTest::addColumn<QString>("message");
        QTest::newRow("stopped queue")
            << "parada" << false
            << "A fila \"parada\" do CUPS está parada: o trabalho ficaria retido sem imprimir, por isso nada foi "
               "enviado. Retome a fila (cupsenable parada) e tente de novo.";
        QTest::newRow("queue that refuses jobs")
            << "recusa" << false
            << "A fila \"recusa\" do CUPS não está aceitando trabalhos; nada foi enviado. Libere-a (cupsaccept "
               "recusa) e tente de novo.";
        QTest::newRow("missing destination")
            << "zebra-sumida" << false
            << "A impressora \"zebra-sumida\" não existe no CUPS (%1). Escolha outra em \"Impressora ZPL…\".";
        QTest::newRow("no server answers")
            << "zebra-expedicao" << true
            << "O servidor de impressão CUPS (%1) não está respondendo. Verifique se o serviço CUPS está em execução.";
    }

    void refusals()
    {
        QFETCH(QString, printer);
        QFETCH(bool, no_server);
        QFETCH(QString, message);
        std::unique_ptr<ScopedEnvironment> elsewhere;
        QString address = server.address();
        if (no_server) {
            address = QStringLiteral("127.0.0.1:%1").arg(closed_port());
            elsewhere = std::make_unique<ScopedEnvironment>("CUPS_SERVER", address.toUtf8());
        }
        const int jobs_before = server.jobs().size();
        const std::unique_ptr<ZplSendJob> job = send(PrintTarget::system_printer(printer), WORKED_EXAMPLE);
        QVERIFY(job->is_done());
        QVERIFY(!job->succeeded());
        QVERIFY(!job->was_cancelled());
        QCOMPARE(job->error_message(), message.contains(QLatin1String("%1")) ? message.arg(address) : message);
        QCOMPARE(job->result().bytes_sent, qint64(0));
        QCOMPARE(server.jobs().size(), jobs_before);
    }

    void cancelled_before_the_job_sends_nothing()
    {
        const int jobs_before = server.jobs().size();
        std::atomic<bool> cancel{true};
        CupsSendControl control;
        control.cancel = &cancel;
        try {
            send_zpl_to_cups(QStringLiteral("zebra-expedicao"), WORKED_EXAMPLE, zpl_job_name(203), control);
            QFAIL("sent although cancelled");
        } catch (const NvxError &error) {
            QCOMPARE(error.message(), QStringLiteral("Envio cancelado pelo usuário; nada foi enviado."));
        }
        QCOMPARE(server.jobs().size(), jobs_before);
    }

    // A scheduler that takes the connection and never answers: the lookup of
    // the queue, like every other request, is given up within the send's
    // limits, and the message says that the server did not answer.
    void a_server_that_never_answers_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("cancel_after_ms");
        QTest::addColumn<QString>("message");
        const QString silent = QStringLiteral("O servidor de impressão CUPS (%1) não respondeu em 1,5 s. Verifique se "
                                              "o serviço CUPS está funcionando; nada foi enviado.");
        QTest::newRow("chosen queue") << "zebra-expedicao" << -1 << silent;
        QTest::newRow("default queue") << QString() << -1 << silent;
        QTest::newRow("cancelled while waiting") << "zebra-expedicao" << 300 << "Envio cancelado pelo usuário; nada foi enviado.";
    }

    void a_server_that_never_answers()
    {
        QFETCH(QString, printer);
        QFETCH(int, cancel_after_ms);
        QFETCH(QString, message);
        TcpReceiver silent(TcpReceiver::Mode::NeverRead);
        QVERIFY(silent.is_listening());
        const QString address = QStringLiteral("127.0.0.1:%1").arg(silent.port());
        ScopedEnvironment there("CUPS_SERVER", address.toUtf8());
        const PrintTarget target = printer.isEmpty() ? PrintTarget::system_default() : PrintTarget::system_printer(printer);
        QElapsedTimer clock;
        clock.start();
        const std::unique_ptr<ZplSendJob> job = send(target, WORKED_EXAMPLE, 203, SendTimeouts{1500, 1500}, cancel_after_ms);
        const qint64 elapsed = clock.elapsed();
        QVERIFY(job->is_done());
        QVERIFY(!job->succeeded());
        QCOMPARE(job->was_cancelled(), cancel_after_ms >= 0);
        QCOMPARE(job->error_message(), message.contains(QLatin1String("%1")) ? message.arg(address) : message);
        QCOMPARE(job->result().bytes_sent, qint64(0));
        QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
        QVERIFY(silent.connections() >= 1);
    }

    void listing_a_server_that_never_answers()
    {
        TcpReceiver silent(TcpReceiver::Mode::NeverRead);
        const QString address = QStringLiteral("127.0.0.1:%1").arg(silent.port());
        ScopedEnvironment there("CUPS_SERVER", address.toUtf8());
        QElapsedTimer clock;
        clock.start();
        try {
            list_cups_destinations(1000, 1000);
            QFAIL("a silent server listed queues");
        } catch (const NvxError &error) {
            QCOMPARE(error.message(), QStringLiteral("O servidor de impressão CUPS (%1) não respondeu em 1 s. "
                                                     "Verifique se o serviço CUPS está funcionando.")
                                          .arg(address));
        }
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }

    // A server whose queues have no default: the default is asked for by name
    // in the message.
    void without_a_default_destination()
    {
        CupsTestServer bare;
        const QString problem = bare.start({{QStringLiteral("zebra-corte"), false, false, true, QString()}});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        ScopedEnvironment there("CUPS_SERVER", bare.address().toUtf8());
        const QList<CupsDestination> destinations = list_cups_destinations();
        QCOMPARE(destinations.size(), 1);
        QVERIFY(!destinations.first().is_default);
        const std::unique_ptr<ZplSendJob> job = send(PrintTarget::system_default(), WORKED_EXAMPLE);
        QVERIFY(!job->succeeded());
        QCOMPARE(job->error_message(), QStringLiteral("Nenhuma impressora padrão foi definida no CUPS. Escolha a impressora em "
                                                      "\"Impressora ZPL…\" ou defina a padrão do sistema."));
        QVERIFY(bare.jobs().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCupsPrinting)
#include "test_cups_printing.moc"
