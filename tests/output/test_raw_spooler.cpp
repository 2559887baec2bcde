#include "output/raw_spooler.h"
#include "support/fake_spooler.h"

#include <QtTest>

#include <string>

namespace {

const QStringList FULL_JOB_START{QStringLiteral("OpenPrinterW(Zebra)"), QStringLiteral("StartDocPrinterW"),
                                 QStringLiteral("StartPagePrinter")};

QByteArray pattern(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char('A' + (i * 7 + i / 251) % 26);
    return data;
}

} // namespace

class TestRawSpooler : public QObject {
    Q_OBJECT

private slots:
    void default_printer_name();
    void no_default_printer_data();
    void no_default_printer();
    void default_printer_lookup_fails();
    void writes_in_chunks_data();
    void writes_in_chunks();
    void partial_writes_complete_each_chunk();
    void job_record();
    void failures_close_what_was_opened_data();
    void failures_close_what_was_opened();
    void sends_program_to_default_printer();
    void nothing_opened_without_default_printer();
};

void TestRawSpooler::default_printer_name()
{
    FakeSpooler fake;
    QCOMPARE(get_default_printer_name(fake.api()), QStringLiteral("ZDesigner GK420t"));
    QCOMPARE(fake.calls, QStringList({QStringLiteral("GetDefaultPrinterW(null)"), QStringLiteral("GetDefaultPrinterW(buffer)")}));

    fake.default_printer = L"Etiquetas Expedição";
    QCOMPARE(get_default_printer_name(fake.api()), QStringLiteral("Etiquetas Expedição"));
}

void TestRawSpooler::no_default_printer_data()
{
    QTest::addColumn<bool>("size_zero");
    QTest::newRow("size 0 (none set)") << true;
    QTest::newRow("size 1 (empty name)") << false;
}

void TestRawSpooler::no_default_printer()
{
    QFETCH(bool, size_zero);
    FakeSpooler fake;
    fake.default_printer = L"";
    spooler::Api api = fake.api();
    if (size_zero)
        api.GetDefaultPrinterW = [](wchar_t *, std::uint32_t *) { return false; };
    try {
        get_default_printer_name(api);
        QFAIL("an empty default printer was accepted");
    } catch (const SpoolerError &) {
        QFAIL("reported as a system error");
    } catch (const NvxError &error) {
        QCOMPARE(error.message(), QStringLiteral("Nenhuma impressora padrão do Windows foi encontrada."));
    }
    QVERIFY(!fake.calls.contains(QStringLiteral("GetDefaultPrinterW(buffer)")));
}

void TestRawSpooler::default_printer_lookup_fails()
{
    FakeSpooler fake;
    fake.report_size_only = true;
    try {
        get_default_printer_name(fake.api());
        QFAIL("no failure");
    } catch (const SpoolerError &error) {
        QCOMPARE(error.code(), 1801u);
        QCOMPARE(error.message(), QStringLiteral("Falha em GetDefaultPrinterW (erro do Windows 1801): O nome da "
                                                 "impressora é inválido."));
    }
}

void TestRawSpooler::writes_in_chunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<std::uint32_t>>("writes");
    QTest::newRow("empty") << 0 << QList<std::uint32_t>{};
    QTest::newRow("60 bytes") << 60 << QList<std::uint32_t>{60};
    QTest::newRow("65536 bytes: one chunk") << 65536 << QList<std::uint32_t>{65536};
    QTest::newRow("65537 bytes: two chunks") << 65537 << QList<std::uint32_t>{65536, 1};
    QTest::newRow("three chunks") << 150000 << QList<std::uint32_t>{65536, 65536, 18928};
}

void TestRawSpooler::writes_in_chunks()
{
    QFETCH(int, size);
    QFETCH(QList<std::uint32_t>, writes);
    FakeSpooler fake;
    const QByteArray data = pattern(size);
    QCOMPARE(send_raw_to_printer(fake.api(), QStringLiteral("Zebra"), data), qint64(size));
    QCOMPARE(fake.write_requests, writes);
    QCOMPARE(fake.received, data);

    QStringList expected = FULL_JOB_START;
    for (int i = 0; i < writes.size(); ++i)
        expected << QStringLiteral("WritePrinter");
    expected << QStringLiteral("EndPagePrinter") << QStringLiteral("EndDocPrinter") << QStringLiteral("ClosePrinter");
    QCOMPARE(fake.calls, expected);
    QCOMPARE(fake.open_handles, 0);
    QCOMPARE(fake.open_documents, 0);
    QVERIFY(!fake.foreign_handle_used);
}

void TestRawSpooler::partial_writes_complete_each_chunk()
{
    FakeSpooler fake;
    fake.write_limit = 30000;
    const QByteArray data = pattern(70000);
    QCOMPARE(send_raw_to_printer(fake.api(), QStringLiteral("Zebra"), data), qint64(70000));
    // The rest of a chunk is offered again; the next chunk starts only after it.
    QCOMPARE(fake.write_requests, (QList<std::uint32_t>{65536, 35536, 5536, 4464}));
    QCOMPARE(fake.received, data);
    QCOMPARE(fake.open_handles, 0);
    QCOMPARE(fake.open_documents, 0);
}

void TestRawSpooler::job_record()
{
    FakeSpooler fake;
    send_raw_to_printer(fake.api(), QStringLiteral("Zebra"), "^XA\n^XZ\n");
    QCOMPARE(fake.doc_level, 1u);
    QCOMPARE(QString::fromStdWString(fake.doc_name), QStringLiteral("Norvix ZPL"));
    QVERIFY(fake.output_file_null);
    QCOMPARE(QString::fromStdWString(fake.datatype), QStringLiteral("RAW"));

    send_raw_to_printer(fake.api(), QStringLiteral("Zebra"), "x", zpl_job_name(203));
    QCOMPARE(QString::fromStdWString(fake.doc_name), QStringLiteral("Norvix ZPL 203 dpi"));
}

void TestRawSpooler::failures_close_what_was_opened_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("accept_nothing");
    QTest::addColumn<QStringList>("after_failure");
    QTest::addColumn<QString>("message");

    const QString system = QStringLiteral(" (erro do Windows 1801): O nome da impressora é inválido.");
    const QStringList end_and_close{QStringLiteral("EndDocPrinter"), QStringLiteral("ClosePrinter")};

    QTest::newRow("OpenPrinterW") << QStringLiteral("OpenPrinterW") << false << QStringList{QStringLiteral("OpenPrinterW(Zebra)")}
                                  << QStringLiteral("Falha em OpenPrinterW") + system;
    QTest::newRow("StartDocPrinterW") << QStringLiteral("StartDocPrinterW") << false
                                      << QStringList{QStringLiteral("OpenPrinterW(Zebra)"), QStringLiteral("StartDocPrinterW"),
                                                     QStringLiteral("ClosePrinter")}
                                      << QStringLiteral("Falha em StartDocPrinterW") + system;
    QTest::newRow("StartPagePrinter") << QStringLiteral("StartPagePrinter") << false << FULL_JOB_START + end_and_close
                                      << QStringLiteral("Falha em StartPagePrinter") + system;
    QTest::newRow("WritePrinter") << QStringLiteral("WritePrinter") << false
                                  << FULL_JOB_START + QStringList{QStringLiteral("WritePrinter")} + end_and_close
                                  << QStringLiteral("Falha em WritePrinter") + system;
    QTest::newRow("WritePrinter takes 0 bytes")
        << QString() << true << FULL_JOB_START + QStringList{QStringLiteral("WritePrinter")} + end_and_close
        << QStringLiteral("O spooler do Windows não aceitou os dados ZPL.");
    QTest::newRow("EndPagePrinter") << QStringLiteral("EndPagePrinter") << false
                                    << FULL_JOB_START
                                           + QStringList{QStringLiteral("WritePrinter"), QStringLiteral("WritePrinter"),
                                                         QStringLiteral("EndPagePrinter")}
                                           + end_and_close
                                    << QStringLiteral("Falha em EndPagePrinter") + system;
}

void TestRawSpooler::failures_close_what_was_opened()
{
    QFETCH(QString, failing);
    QFETCH(bool, accept_nothing);
    QFETCH(QStringList, after_failure);
    QFETCH(QString, message);

    FakeSpooler fake;
    fake.failing_call = failing;
    fake.accept_nothing = accept_nothing;
    try {
        send_raw_to_printer(fake.api(), QStringLiteral("Zebra"), pattern(70000));
        QFAIL("the failure was not reported");
    } catch (const SpoolerError &error) {
        QVERIFY(!accept_nothing);
        QCOMPARE(error.code(), 1801u); // the failed call's code, not the cleanup's
        QCOMPARE(error.message(), message);
    } catch (const NvxError &error) {
        QVERIFY(accept_nothing);
        QCOMPARE(error.message(), message);
    }
    QCOMPARE(fake.calls, after_failure);
    QCOMPARE(fake.open_handles, 0);
    QCOMPARE(fake.open_documents, 0);
    QVERIFY(!fake.foreign_handle_used);
}

void TestRawSpooler::sends_program_to_default_printer()
{
    FakeSpooler fake;
    const QByteArray zpl("^XA\n^PW10\n^LL2\n^LH0,0\n^FO0,0^GFA,4,4,2,C0000040^FS\n^PQ1\n^XZ\n");
    const RawSendResult result = send_zpl_to_default_printer(fake.api(), zpl, 305);
    QCOMPARE(result.printer_name, QStringLiteral("ZDesigner GK420t"));
    QCOMPARE(result.zpl_size, qint64(60));
    QCOMPARE(result.bytes_sent, result.zpl_size);
    QCOMPARE(fake.received, zpl);
    QCOMPARE(fake.calls.at(2), QStringLiteral("OpenPrinterW(ZDesigner GK420t)"));
    QCOMPARE(QString::fromStdWString(fake.doc_name), QStringLiteral("Norvix ZPL 305 dpi"));
}

void TestRawSpooler::nothing_opened_without_default_printer()
{
    FakeSpooler fake;
    fake.default_printer = L"";
    QVERIFY_THROWS_EXCEPTION(NvxError, send_zpl_to_default_printer(fake.api(), "^XA\n^XZ\n", 203));
    QCOMPARE(fake.calls, QStringList{QStringLiteral("GetDefaultPrinterW(null)")});
}

QTEST_APPLESS_MAIN(TestRawSpooler)
#include "test_raw_spooler.moc"
