// The printer's own state: ~HS answers read flag by flag and refused when
// they are not in the documented form, a fake printer on loopback asked in
// every state (ready, each error, silent, garbage, too late, closing in the
// middle of its answer, nothing listening) with the event loop running all
// along, and the states of CUPS queues in the same words.
#include "support/fake_zpl_printer.h"
#include "support/isolated_network.h"
#include "support/tcp_receiver.h"

#include "output/network_status_query.h"
#include "output/printer_status.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

// Checks how a printer's state is worked out from three inputs: raw answer bytes given to
// parse_host_status, a live exchange over loopback made by query_network_status, and a CUPS state
// number with its reasons given to printer_status_from_cups. All three yield a PrinterStatus,
// whose state and condition texts are compared with the expected ones. Qt Test runs a slot once
// for each row that the slot of the same name ending in _data adds. State and Answer are declared
// as metatypes because table columns carry their values through QVariant.
Q_DECLARE_METATYPE(PrinterStatus::State)
Q_DECLARE_METATYPE(FakeZplPrinter::Answer)

namespace {

using State = PrinterStatus::State;
using Flags = FakeZplPrinter::Flags;

// An answer with no flag set. The malformed rows are made from copies of it with one kind of
// change each, so a refusal can be put down to that change alone.
const QByteArray READY = FakeZplPrinter::host_status({});

// Keeps the order of status.conditions, so comparing the result with a list checks the order in
// which conditions are reported as well as which ones are there.
QStringList condition_texts(const PrinterStatus &status)
{
    QStringList texts;
    for (PrinterCondition condition : status.conditions)
        texts << printer_condition_text(condition);
    return texts;
}

Flags paper_out()
{
    Flags f;
    f.paper_out = true;
    return f;
}

Flags head_up()
{
    Flags f;
    f.head_up = true;
    return f;
}

} // namespace

class TestPrinterStatus : public QObject {
    Q_OBJECT

private slots:
    // The first rows set printer flags and expect their messages; the rows from "nothing" on break
    // the form of the answer and expect Unknown with no condition at all, never a partly read
    // state.
    void reads_host_status_answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<State>("state");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("ready") << READY << State::Ready << QStringList();
        Flags f;
        f.paper_out = true;
        QTest::newRow("paper out") << FakeZplPrinter::host_status(f) << State::NotReady
                                   << QStringList{"A impressora está sem etiquetas."};
        // Clears the flag of the previous row. Without the reset this row would also carry
        // paper_out and give two messages instead of one.
        f = {};
        f.ribbon_out = true;
        QTest::newRow("ribbon out") << FakeZplPrinter::host_status(f) << State::NotReady << QStringList{"O ribbon acabou."};
        f = {};
        f.head_up = true;
        QTest::newRow("head up") << FakeZplPrinter::host_status(f) << State::NotReady
                                 << QStringList{"A cabeça de impressão está aberta."};
        f = {};
        f.paused = true;
        QTest::newRow("paused") << FakeZplPrinter::host_status(f) << State::NotReady
                                << QStringList{"A impressora está em pausa."};
        f = {};
        f.buffer_full = true;
        f.under_temperature = true;
        f.over_temperature = true;
        QTest::newRow("buffer and temperature")
            << FakeZplPrinter::host_status(f) << State::NotReady
            << QStringList{"A memória de recepção da impressora está cheia.",
                           "A cabeça de impressão está fria demais para imprimir.", "A cabeça de impressão está quente demais."};
        f = {};
        // The expected list fixes the order of the messages: labels, ribbon, head, pause.
        f.paper_out = f.ribbon_out = f.head_up = f.paused = true;
        QTest::newRow("several at once, paper first")
            << FakeZplPrinter::host_status(f) << State::NotReady
            << QStringList{"A impressora está sem etiquetas.", "O ribbon acabou.", "A cabeça de impressão está aberta.",
                           "A impressora está em pausa."};

        QTest::newRow("nothing") << QByteArray() << State::Unknown << QStringList();
        QTest::newRow("garbage") << QByteArray("HTTP/1.1 400 Bad Request\r\n\r\n") << State::Unknown << QStringList();
        QTest::newRow("cut short") << READY.left(READY.size() - 5) << State::Unknown << QStringList();
        // Keeps what comes before the third string, which starts with the byte 0x02 and 1234. The
        // literal is written in two pieces because a hex escape takes every hex digit that follows
        // it: in one piece, the digits 1234 would become part of the escape.
        QTest::newRow("two strings") << READY.left(READY.indexOf("\x02"
                                                                 "1234"))
                                     << State::Unknown << QStringList();
        // A flag has to be 0 or 1. Another digit makes the whole answer unreadable; it does not
        // count as a flag that is set.
        QTest::newRow("a flag of 2") << QByteArray(READY).replace("030,0,0", "030,2,0") << State::Unknown << QStringList();
        QTest::newRow("a field that is not a number")
            << QByteArray(READY).replace("0480", "04x0") << State::Unknown << QStringList();
        // Takes the last field away from the string that begins with 1234; the next row does the
        // opposite and adds a field before an end byte. Both must be refused, so the field count
        // has to match exactly.
        QTest::newRow("a field missing") << QByteArray(READY).replace("1234,0", "1234") << State::Unknown << QStringList();
        QTest::newRow("a field too many") << QByteArray(READY).replace(",000\x03", ",000,7\x03") << State::Unknown
                                          << QStringList();
        // The replacement applies to every line end in the answer, not just to the last one.
        QTest::newRow("LF without CR") << QByteArray(READY).replace("\r\n", "\n") << State::Unknown << QStringList();
        QTest::newRow("data after the third string") << READY + "x" << State::Unknown << QStringList();
        // The comma stays, so the number of fields is still right and only the empty one can cause
        // the refusal.
        QTest::newRow("empty field") << QByteArray(READY).replace("030,", ",") << State::Unknown << QStringList();
    }

    void reads_host_status_answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(State, state);
        QFETCH(QStringList, messages);
        const PrinterStatus status = parse_host_status(answer);
        QCOMPARE(status.state, state);
        QCOMPARE(condition_texts(status), messages);
        // In this table both NotReady and Unknown count as trouble: an answer that cannot be read
        // is not taken for a ready printer.
        QCOMPARE(status.is_trouble(), state != State::Ready);
        // With several conditions the text has one line for each, in the same order as the list.
        if (state == State::NotReady)
            QCOMPARE(printer_status_text(status), messages.join(QLatin1Char('\n')));
        if (state == State::Unknown)
            QVERIFY2(printer_status_text(status).endsWith(QStringLiteral("estado desconhecido.")),
                     qPrintable(printer_status_text(status)));
    }

    void ready_printer_says_its_mode()
    {
        const PrinterStatus status = parse_host_status(READY);
        // Compared as an optional, so a mode that was not read fails here just as a wrong number
        // does. The text below puts mode 2 into words as "Destacar".
        QCOMPARE(status.print_mode, std::optional<int>(2));
        QCOMPARE(printer_status_text(status), QStringLiteral("A impressora está pronta (modo Destacar, transferência térmica)."));
    }

    void asks_a_printer_on_the_network_data()
    {
        QTest::addColumn<FakeZplPrinter::Answer>("answer");
        QTest::addColumn<State>("state");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("ready") << FakeZplPrinter::ready() << State::Ready << QStringList();
        QTest::newRow("paper out") << FakeZplPrinter::Answer{FakeZplPrinter::host_status(paper_out())} << State::NotReady
                                   << QStringList{"A impressora está sem etiquetas."};
        Flags ribbon;
        ribbon.ribbon_out = true;
        QTest::newRow("ribbon out") << FakeZplPrinter::Answer{FakeZplPrinter::host_status(ribbon)} << State::NotReady
                                    << QStringList{"O ribbon acabou."};
        QTest::newRow("head up") << FakeZplPrinter::Answer{FakeZplPrinter::host_status(head_up())} << State::NotReady
                                 << QStringList{"A cabeça de impressão está aberta."};
        Flags paused;
        paused.paused = true;
        QTest::newRow("paused") << FakeZplPrinter::Answer{FakeZplPrinter::host_status(paused)} << State::NotReady
                                << QStringList{"A impressora está em pausa."};
        // The number after the bytes is the delay in milliseconds. 300 ms falls within the default
        // wait of the query, while the 5000 ms of a later row falls outside it and ends as
        // NoAnswer.
        QTest::newRow("slow but in time") << FakeZplPrinter::Answer{READY, 300} << State::Ready << QStringList();
        QTest::newRow("silent") << FakeZplPrinter::Answer{QByteArray(), 0, true} << State::NoAnswer << QStringList();
        // Three strings with start byte, end byte and CR LF, but with contents that mean nothing:
        // good framing alone is not enough. The hex escape ends before the g, which is not a hex
        // digit.
        QTest::newRow("garbage") << FakeZplPrinter::Answer{QByteArray("\x02garbage\x03\r\n").repeated(3)} << State::Unknown
                                 << QStringList();
        // Bytes did arrive here, so the result is Unknown and not NoAnswer, even though no string
        // ever begins or ends.
        QTest::newRow("endless garbage") << FakeZplPrinter::Answer{QByteArray(20000, 'x')} << State::Unknown << QStringList();
        QTest::newRow("answers after 5 s") << FakeZplPrinter::Answer{READY, 5000} << State::NoAnswer << QStringList();
        // Part of an answer followed by a closed connection is also Unknown; NoAnswer is kept for
        // a printer from which nothing came in time.
        QTest::newRow("closes in the middle of the answer")
            << FakeZplPrinter::Answer{READY, 0, false, true} << State::Unknown << QStringList();
    }

    void asks_a_printer_on_the_network()
    {
        QFETCH(FakeZplPrinter::Answer, answer);
        QFETCH(State, state);
        QFETCH(QStringList, messages);
        FakeZplPrinter printer({answer});
        QVERIFY(printer.port() != 0);

        // Counts how often the event loop gets to run during the query. The call returns only when
        // it has a status, so the counter can grow only if the call keeps processing events while
        // it waits. At 10 ms a tick, a delay of 300 ms leaves room for about 30, and the check
        // asks for one.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(10);
        // Gives no time limit, so these rows also hold the default wait to its bounds: more than
        // 300 ms and less than 5 s.
        const PrinterStatus status = query_network_status({QStringLiteral("127.0.0.1"), printer.port()});
        ticker.stop();

        QCOMPARE(status.state, state);
        QCOMPARE(condition_texts(status), messages);
        // One query sends exactly one request, even when the answer is garbage or never comes.
        QCOMPARE(printer.status_requests(), 1);
        // A printer that takes its time (or all of it) does not freeze the loop.
        if (answer.silent || answer.delay_ms > 0)
            QVERIFY(ticks > 0);
        if (state == State::NoAnswer)
            QCOMPARE(printer_status_text(status),
                     QStringLiteral("A impressora não respondeu ao pedido de estado: confira etiquetas, ribbon e cabeça."));
        // Asking for the state must not reach the printer as something to print.
        QVERIFY(printer.jobs().isEmpty());
    }

    void a_port_without_printer_is_unreachable()
    {
        // Listening on port 0 lets the system pick a free port. The probe closes at the end of the
        // inner block, so the query meets a port where nothing listens and the connection is
        // refused at once.
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        const PrinterStatus status = query_network_status({QStringLiteral("127.0.0.1"), port});
        QCOMPARE(status.state, State::Unreachable);
        QVERIFY2(status.detail.contains(QStringLiteral("recusou a conexão")), qPrintable(status.detail));
        // Unlike NotReady and Unknown, Unreachable does not count as trouble; code that relies on
        // is_trouble alone will not notice it.
        QVERIFY(!status.is_trouble());
    }

    // A printer that cannot be reached says why, in the words of a send.
    void unreachable_printers_say_why_data()
    {
        // A detail may hold %1 for the port, which is known only once the receiver of the test is
        // listening.
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("detail");
        QTest::newRow("the printer answers no connection (off)")
            << "off"
            << "A impressora em 127.0.0.1:%1 não aceitou a conexão em 0,8 s. Verifique se ela está ligada e conectada à "
               "rede.";
        QTest::newRow("the name does not resolve") << "unknown name"
                                                   << "O nome \"impressora-que-nao-existe.invalid\" não foi encontrado na rede.";
    }

    void unreachable_printers_say_why()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, detail);
        // Declared outside the branch so that the receiver lives until the query has ended. If it
        // were destroyed earlier, its port would close and the connection could be refused instead
        // of running out of time.
        std::unique_ptr<TcpReceiver> receiver;
        // Used as it stands by the row for the unknown name. The ending .invalid is reserved and
        // never resolves in the public DNS.
        NetworkAddress address{QStringLiteral("impressora-que-nao-existe.invalid"), 9100};
        if (scenario == QLatin1String("off")) {
            receiver = std::make_unique<TcpReceiver>(TcpReceiver::Mode::Unresponsive);
            QVERIFY(receiver->is_listening());
            address = {QStringLiteral("127.0.0.1"), receiver->port()};
        } else if (!network_isolation_problem().isEmpty()) {
            QSKIP(qPrintable(QStringLiteral("the lookup would leave the machine: ") + network_isolation_problem()));
        }
        // The limit of 800 ms is the "0,8 s" in the expected message, so the two have to change
        // together.
        const PrinterStatus status = query_network_status(address, 800);
        QCOMPARE(status.state, State::Unreachable);
        // QString::arg prints a warning when the text has no place marker, so the port is filled
        // in only where %1 occurs.
        QCOMPARE(status.detail, detail.contains(QLatin1String("%1")) ? detail.arg(address.port) : detail);
    }

    // The numbers are the printer-state values of IPP: 3 idle, 4 processing, 5 stopped. Reasons
    // may end in -error, -warning or -report, and a reason is recognised with or without such an
    // ending.
    void reads_cups_states_data()
    {
        QTest::addColumn<int>("printer_state");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<State>("state");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("idle") << 3 << QStringList{"none"} << State::Ready << QStringList();
        QTest::newRow("printing") << 4 << QStringList() << State::Ready << QStringList();
        // The queue is idle, yet the reason alone makes the printer NotReady: the state number
        // does not decide by itself.
        QTest::newRow("media empty") << 3 << QStringList{"media-empty-error"} << State::NotReady
                                     << QStringList{"A impressora está sem etiquetas."};
        QTest::newRow("media empty without suffix")
            << 3 << QStringList{"media-empty"} << State::NotReady << QStringList{"A impressora está sem etiquetas."};
        QTest::newRow("ribbon") << 3 << QStringList{"marker-supply-empty-warning"} << State::NotReady
                                << QStringList{"O ribbon acabou."};
        QTest::newRow("door open") << 3 << QStringList{"door-open-report"} << State::NotReady
                                   << QStringList{"A cabeça de impressão está aberta."};
        QTest::newRow("jam and offline") << 3 << QStringList{"media-jam-error", "offline-report"} << State::NotReady
                                         << QStringList{"Há etiquetas enroscadas na impressora.",
                                                        "A impressora está desligada ou desconectada."};
        // A reason that explains the stop replaces the general message about a stopped queue,
        // which appears only in the next row, where the reason is "none".
        QTest::newRow("stopped and paused") << 5 << QStringList{"paused"} << State::NotReady
                                            << QStringList{"A impressora está em pausa."};
        QTest::newRow("stopped for another reason")
            << 5 << QStringList{"none"} << State::NotReady << QStringList{"A fila da impressora no CUPS está parada."};
        // Reasons without a condition of their own are passed over and leave an idle queue Ready.
        QTest::newRow("reasons of no concern")
            << 3 << QStringList{"toner-low-warning", "cups-missing-filter-warning"} << State::Ready << QStringList();
    }

    void reads_cups_states()
    {
        QFETCH(int, printer_state);
        QFETCH(QStringList, reasons);
        QFETCH(State, state);
        QFETCH(QStringList, messages);
        const PrinterStatus status = printer_status_from_cups(printer_state, reasons);
        QCOMPARE(status.state, state);
        QCOMPARE(condition_texts(status), messages);
    }
};

int main(int argc, char **argv)
{
    // Before any thread exists: the name lookups run on threads of their own.
    isolate_network_for_tests();
    // Timers and sockets need an application object before an event loop can serve them.
    QCoreApplication app(argc, argv);
    TestPrinterStatus test;
    // qExec returns the number of failed tests, so the exit code is 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}
#include "test_printer_status.moc"
