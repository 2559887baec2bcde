// norvix-zpl and the printer as a machine: --status in words and exit codes
// against fake printers on loopback and queues of a test CUPS server, sends
// refused by a printer in trouble unless --force, a printer that falls into
// trouble during the job never reported as printed, and the printer
// settings of the command line over the stored ones, and libcups loaded
// only for a send.
#include "support/cli_run.h"
#include "support/cups_server.h"
#include "support/fake_zpl_printer.h"
#include "support/zpl_decode.h"

#include "output/printer_settings.h"

#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// Makes Answer known to Qt's meta-type system, which carries the column values of the test tables
// from addColumn to QFETCH. The macro has to stand at global scope, outside the anonymous
// namespace below.
Q_DECLARE_METATYPE(FakeZplPrinter::Answer)

namespace {

// NORVIX_FIXTURES_DIR must expand to a string literal, since it is joined with the file name at
// compile time.
const QString FIXTURE = QStringLiteral(NORVIX_FIXTURES_DIR "/cli_three_columns.nvx");

using Flags = FakeZplPrinter::Flags;
using Answer = FakeZplPrinter::Answer;

// Builds a status answer that differs from the default flags only in what set changes. The
// parameter is a plain function pointer, so the lambdas passed here cannot capture anything.
Answer with(void (*set)(Flags &))
{
    Flags flags;
    set(flags);
    return {FakeZplPrinter::host_status(flags)};
}

Answer head_up()
{
    return with([](Flags &f) { f.head_up = true; });
}

Answer ribbon_out()
{
    return with([](Flags &f) { f.ribbon_out = true; });
}

// The address in the form --host takes. The port is read from the running fake, so each test
// reaches its own printer.
QString host(const FakeZplPrinter &printer) { return QStringLiteral("127.0.0.1:%1").arg(printer.port()); }

// The settings store the program reads, as the window would have left it.
void store_settings(const PrintTarget &target, const PrinterSettings &printer)
{
    QSettings store(cli_config_dir() + QStringLiteral("/Morvane/Norvix.conf"), QSettings::IniFormat);
    store_printer_settings(store, target, printer);
    // Writes the file out before returning: the program runs as a separate process and sees only
    // what is on disk.
    store.sync();
}

// Removing a file that is not there merely returns false, which is ignored, so this also works
// before anything was stored.
void clear_settings() { QFile::remove(cli_config_dir() + QStringLiteral("/Morvane/Norvix.conf")); }

// Returns the lines between the first line of the program and its first ^PW, which is where the
// printer settings are expected. A program without settings has ^PW as its second line and gives
// an empty list. Without any ^PW, everything after the first line is returned, so a comparison
// fails visibly.
QByteArrayList setting_lines(const QByteArray &program)
{
    QByteArrayList lines;
    const QByteArrayList all = program.split('\n');
    for (int i = 1; i < all.size() && !all[i].startsWith("^PW"); ++i)
        lines << all[i];
    return lines;
}

} // namespace

// Qt Test runs each private slot as a test, with a slot ending in _data supplying the rows for its
// namesake. Tests build their own fake printer or server; what they share is the settings file on
// disk, so a test that needs stored settings writes them itself.
class TestCliPrinter : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so settings stored by one
    // test cannot change the outcome of the next.
    void init() { clear_settings(); }

    void status_of_a_network_printer_data()
    {
        // The words are searched for inside the output, so a row may give only a part of the
        // sentence.
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("words");

        QTest::newRow("ready") << FakeZplPrinter::ready() << 0
                               << "A impressora está pronta (modo Destacar, transferência térmica).";
        QTest::newRow("out of labels") << with([](Flags &f) { f.paper_out = true; }) << 1 << "A impressora está sem etiquetas.";
        QTest::newRow("ribbon out") << ribbon_out() << 1 << "O ribbon acabou.";
        QTest::newRow("head open") << head_up() << 1 << "A cabeça de impressão está aberta.";
        QTest::newRow("paused") << with([](Flags &f) { f.paused = true; }) << 1 << "A impressora está em pausa.";
        // An empty answer stands for a printer that takes the question and says nothing; the
        // program has to give up by itself and exit with 1.
        QTest::newRow("silent") << Answer{QByteArray(), 0, true} << 1
                                << "A impressora não respondeu ao pedido de estado: confira etiquetas, ribbon e cabeça.";
        QTest::newRow("garbage") << Answer{QByteArray("OK\r\n")} << 1 << "estado desconhecido.";
        // The status itself reports no trouble but comes only after 5000 ms, so this row fails if
        // the program waits that long and then calls the printer ready.
        QTest::newRow("answers after 5 s") << Answer{FakeZplPrinter::host_status({}), 5000} << 1
                                           << "A impressora não respondeu ao pedido de estado";
    }

    void status_of_a_network_printer()
    {
        QFETCH(Answer, answer);
        QFETCH(int, exit_code);
        QFETCH(QString, words);
        FakeZplPrinter printer({answer});
        const CliRun run = run_norvix_zpl({QStringLiteral("--status"), QStringLiteral("--host"), host(printer)});
        QVERIFY(!run.crashed);
        QCOMPARE(run.exit_code, exit_code);
        const QString out = QString::fromUtf8(run.out);
        QVERIFY2(out.startsWith(host(printer) + QStringLiteral(": ")), qPrintable(out));
        QVERIFY2(out.contains(words), qPrintable(out));
        // A status question must not leave anything behind that counts as a print job.
        QVERIFY(printer.jobs().isEmpty());
    }

    void status_of_nothing_listening()
    {
        // Port 0 lets the system pick a free port. The inner block destroys the probe, and so
        // closes the port, before the program runs; with the probe still alive the connection
        // would be accepted instead of refused.
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        const CliRun run =
            run_norvix_zpl({QStringLiteral("--status"), QStringLiteral("--host"), QStringLiteral("127.0.0.1:%1").arg(port)});
        QCOMPARE(run.exit_code, 1);
        QVERIFY2(run.out.contains("recusou a conexão"), run.out.constData());
    }

    void bad_arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--status without a printer") << QStringList{"--status"};
        // The host lies in a range reserved for documentation, so no real printer is involved even
        // if the arguments were accepted.
        QTest::newRow("--status with a project") << QStringList{FIXTURE, "--status", "--host", "192.0.2.10"};
        QTest::newRow("darkness not a number") << QStringList{FIXTURE, "--darkness", "escuro"};
        QTest::newRow("speed without value") << QStringList{FIXTURE, "--speed"};
        QTest::newRow("unknown media") << QStringList{FIXTURE, "--media", "papel"};
        QTest::newRow("unknown cut") << QStringList{FIXTURE, "--cut", "sometimes"};
        QTest::newRow("offset not a number") << QStringList{FIXTURE, "--top-mm", "1 mm"};
        // Qt's number parsing reads "inf" as a valid double, so this row covers a value that is a
        // number but not a finite one.
        QTest::newRow("offset infinite") << QStringList{FIXTURE, "--left-mm", "inf"};
    }

    void bad_arguments()
    {
        QFETCH(QStringList, arguments);
        const CliRun run = run_norvix_zpl(arguments);
        // Wrong usage exits with 2, apart from the 1 of a printer in trouble. Standard output
        // stays empty because a program may be redirected from there into a file; the usage text
        // goes to the error stream.
        QCOMPARE(run.exit_code, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.contains(QStringLiteral("Uso: norvix-zpl")));
    }

    // Each option's command in the program written, values out of range
    // clamped with a warning; a file written without a printer ignores the
    // stored settings.
    void settings_from_the_command_line()
    {
        // The lambda is called on the spot to build the settings. Darkness 3 is a marker: it must
        // show up in neither of the two runs below.
        store_settings(PrintTarget::system_default(), [] {
            PrinterSettings s;
            s.darkness = 3;
            return s;
        }());
        const CliRun run =
            run_norvix_zpl({FIXTURE, QStringLiteral("--labels"), QStringLiteral("4"), QStringLiteral("--darkness"),
                            QStringLiteral("40"), QStringLiteral("--speed"), QStringLiteral("3"), QStringLiteral("--media"),
                            QStringLiteral("continuous"), QStringLiteral("--gap-mm"), QStringLiteral("2,5"),
                            QStringLiteral("--cut"), QStringLiteral("end"), QStringLiteral("--top-mm"), QStringLiteral("-1"),
                            QStringLiteral("--left-mm"), QStringLiteral("0.5"), QStringLiteral("--upside-down")});
        QCOMPARE(run.exit_code, 0);
        QCOMPARE(run.err.trimmed(), QStringLiteral("Aviso: Escurecimento fora do intervalo: ajustado para 30."));
        // Compares content and order. At 203 dpi a millimetre is about 8 dots: -1 mm from the top
        // becomes ^LT-8, and 0.5 mm from the left becomes ^LS-4, with the sign turned round.
        // Darkness 40 is clamped to 30.
        QCOMPARE(setting_lines(run.out), (QByteArrayList{"~SD30", "^PR3", "^MNN", "^MMC", "^LT-8", "^LS-4", "^POI"}));
        ZplProgram program;
        QString problem;
        QVERIFY2(decode_zpl(run.out, &program, &problem), qPrintable(problem));
        // The gap of 2.5 mm, given with a decimal comma, is 2.5 × 203 / 25.4 ≈ 20 dots. On
        // continuous media it is added to the label length, and half of it, 10 dots, moves the
        // origin down.
        QCOMPARE(program.label_length, program.height + 20);
        QCOMPARE(program.home_y, 10);
        QVERIFY(program.cut_after_quantity);
        // Four labels on the three-column fixture need two rows, 4 / 3 rounded up.
        QCOMPARE(program.copies, 2);

        const CliRun plain = run_norvix_zpl({FIXTURE, QStringLiteral("--labels"), QStringLiteral("4")});
        QCOMPARE(plain.exit_code, 0);
        QVERIFY(setting_lines(plain.out).isEmpty());
    }

    // A send asks before and after; the stored settings of the printer go
    // with the program, the command line's over them.
    void send_to_a_ready_printer()
    {
        // One answer is given although the program asks twice; the test relies on it serving both
        // questions.
        FakeZplPrinter printer({FakeZplPrinter::ready()});
        PrinterSettings stored;
        stored.darkness = 12;
        stored.after_printing = AfterPrinting::CutEach;
        // Settings are stored under the host and port of the target, so the printer must already
        // have its port here.
        store_settings(PrintTarget::network({QStringLiteral("127.0.0.1"), printer.port()}), stored);
        const CliRun run = run_norvix_zpl(
            {FIXTURE, QStringLiteral("--host"), host(printer), QStringLiteral("--darkness"), QStringLiteral("18")});
        QCOMPARE(run.exit_code, 0);
        const QList<QByteArray> jobs = printer.wait_for_jobs(1);
        QCOMPARE(jobs.size(), 1);
        // Darkness 18 from the command line replaces the stored 12, while the stored cut, which
        // the command line does not mention, still arrives as ^MMC.
        QCOMPARE(setting_lines(jobs.first()), (QByteArrayList{"~SD18", "^MMC"}));
        QCOMPARE(printer.status_requests(), 2);
        QVERIFY2(run.out.endsWith("| Escurecimento 18 · Cortar cada etiqueta\n"), run.out.constData());
    }

    void send_to_a_printer_in_trouble_data()
    {
        QTest::addColumn<QList<Answer>>("answers"); // before, after
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("message");

        QTest::newRow("head open: refused") << QList<Answer>{head_up()} << false << false
                                            << "A cabeça de impressão está aberta.\nNada foi enviado (use --force para "
                                               "enviar assim mesmo).";
        QTest::newRow("silent: refused") << QList<Answer>{Answer{QByteArray(), 0, true}} << false << false
                                         << "A impressora não respondeu ao pedido de estado: confira etiquetas, ribbon e "
                                            "cabeça.\nNada foi enviado (use --force para enviar assim mesmo).";
        // --force gets past the refusal but does not skip the question after the job, so the open
        // head still makes the exit code 1.
        QTest::newRow("head open, forced: sent, and still no success")
            << QList<Answer>{head_up()} << true << true << "A cabeça de impressão está aberta.";
        // The first answer lets the job through and the second, given after delivery, turns the
        // run into a failure.
        QTest::newRow("ribbon ran out during the job")
            << QList<Answer>{FakeZplPrinter::ready(), ribbon_out()} << false << true
            << "O programa foi entregue, mas a impressora, consultada depois do envio, não está pronta:\nO ribbon acabou.";
        QTest::newRow("silent after the job") << QList<Answer>{FakeZplPrinter::ready(), Answer{QByteArray(), 0, true}} << false
                                              << true << "A impressora não respondeu ao pedido de estado";
    }

    void send_to_a_printer_in_trouble()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, force);
        QFETCH(bool, sent);
        QFETCH(QString, message);
        FakeZplPrinter printer(answers);
        QStringList arguments{FIXTURE, QStringLiteral("--host"), host(printer)};
        if (force)
            arguments << QStringLiteral("--force");
        const CliRun run = run_norvix_zpl(arguments);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exit_code, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Never reported as printed.
        QVERIFY2(!run.out.contains("enviado para"), run.out.constData());
        if (sent) {
            QCOMPARE(printer.wait_for_jobs(1).size(), 1);
            // Both questions are asked even with --force.
            QCOMPARE(printer.status_requests(), 2);
        } else {
            // Keeps the event loop running for a moment, so that a job sent by mistake would
            // arrive and be counted. Checked at once, the list could be empty merely because
            // nothing had been processed yet.
            QTest::qWait(200);
            QVERIFY(printer.jobs().isEmpty());
            QCOMPARE(printer.status_requests(), 1);
        }
    }

    // Turning the question off for a printer that does not answer ~HS.
    void status_question_turned_off()
    {
        // This printer never answers, so the send could not succeed if the question were still
        // asked; the count of 0 requests confirms that it was not.
        FakeZplPrinter printer({Answer{QByteArray(), 0, true}});
        PrinterSettings quiet;
        quiet.check_status = false;
        store_settings(PrintTarget::network({QStringLiteral("127.0.0.1"), printer.port()}), quiet);
        const CliRun run = run_norvix_zpl({FIXTURE, QStringLiteral("--host"), host(printer)});
        QCOMPARE(run.exit_code, 0);
        QCOMPARE(printer.wait_for_jobs(1).size(), 1);
        QCOMPARE(printer.status_requests(), 0);
    }

    void cups_queues()
    {
        CupsTestServer cups;
        cups.set_state_reasons(QStringLiteral("sem-etiquetas"), {QStringLiteral("media-empty-error")});
        const QString problem = cups.start({{QStringLiteral("pronta"), true, false, true, QString()},
                                            {QStringLiteral("sem-etiquetas"), false, false, true, QString()},
                                            {QStringLiteral("parada"), false, true, true, QString()}});
        // Without a working CUPS server the test is skipped with the reason, not failed.
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        QProcessEnvironment environment = cli_environment();
        // Points libcups in the started program at the test server, so the queues of the machine
        // itself are not touched.
        environment.insert(QStringLiteral("CUPS_SERVER"), cups.address());

        const auto status = [&](const QString &queue) {
            return run_norvix_zpl({QStringLiteral("--status"), QStringLiteral("--printer"), queue}, environment);
        };
        CliRun run = status(QStringLiteral("pronta"));
        QCOMPARE(run.exit_code, 0);
        // Compared whole: for a queue the sentence ends without the mode and print method that a
        // network printer's own answer provides.
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("pronta: A impressora está pronta.\n"));
        run = status(QStringLiteral("sem-etiquetas"));
        QCOMPARE(run.exit_code, 1);
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("sem-etiquetas: A impressora está sem etiquetas.\n"));
        run = status(QStringLiteral("parada"));
        QCOMPARE(run.exit_code, 1);
        QVERIFY2(run.out.startsWith("parada: A "), run.out.constData());

        // A send to the queue out of labels is refused, and goes with --force.
        run = run_norvix_zpl({FIXTURE, QStringLiteral("--printer"), QStringLiteral("sem-etiquetas")}, environment);
        QCOMPARE(run.exit_code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("A impressora está sem etiquetas.\nNada foi enviado")), qPrintable(run.err));
        QVERIFY(cups.jobs().isEmpty());
        run = run_norvix_zpl({FIXTURE, QStringLiteral("--printer"), QStringLiteral("sem-etiquetas"), QStringLiteral("--force")},
                             environment);
        // The queue still reports missing labels after the job, so the run fails although the job
        // below did reach the server.
        QCOMPARE(run.exit_code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("consultada depois do envio")), qPrintable(run.err));
        QCOMPARE(cups.jobs().size(), 1);

        // A stopped queue is refused by the send itself, which says how to resume it.
        run = run_norvix_zpl({FIXTURE, QStringLiteral("--printer"), QStringLiteral("parada")}, environment);
        QCOMPARE(run.exit_code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("cupsenable parada")), qPrintable(run.err));

        // No queue is named here; the job is expected to go to pronta.
        run = run_norvix_zpl({FIXTURE, QStringLiteral("--send")}, environment);
        QCOMPARE(run.exit_code, 0);
        QVERIFY2(run.out.startsWith("ZPL 203 dpi enviado para pronta |"), run.out.constData());
    }

    // libcups, and the libraries it brings in, are loaded by a send through
    // CUPS and never by a run that only writes a file: the GNU dynamic loader
    // names every library it maps under LD_DEBUG=files.
    void cups_library_only_for_a_send()
    {
#ifndef Q_OS_LINUX
        QSKIP("LD_DEBUG=files is the GNU dynamic loader's");
#else
        QTemporaryDir folder;
        QProcessEnvironment environment = cli_environment();
        // The loader writes this trace to standard error, which is why run.err is searched below.
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        // No scheduler listens there: the send fails once it has loaded libcups.
        environment.insert(QStringLiteral("CUPS_SERVER"), folder.filePath(QStringLiteral("cups.sock")));

        CliRun run = run_norvix_zpl({FIXTURE, QStringLiteral("-o"), folder.filePath(QStringLiteral("label.zpl"))}, environment);
        QCOMPARE(run.exit_code, 0);
        // Shows that the trace works. Without a library known to be loaded, the absence of libcups
        // in the next check would prove nothing.
        QVERIFY2(run.err.contains(QStringLiteral("file=libQt6Gui.so.6")), qPrintable(run.err.left(2000)));
        QVERIFY2(!run.err.contains(QStringLiteral("libcups")), qPrintable(run.err));

        run = run_norvix_zpl({FIXTURE, QStringLiteral("--printer"), QStringLiteral("zebra")}, environment);
        QCOMPARE(run.exit_code, 1);
        // On failure the end of the trace is printed, since libcups is loaded late, when the send
        // begins.
        QVERIFY2(run.err.contains(QStringLiteral("file=libcups.so.2")), qPrintable(run.err.right(2000)));
#endif
    }
};

// Runs the tests under a QCoreApplication: the event loop needed by the local servers is there,
// but no display is required.
QTEST_GUILESS_MAIN(TestCliPrinter)
#include "test_cli_printer.moc"
