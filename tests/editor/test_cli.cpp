// norvix-zpl run as a user runs it: the program on standard output or in a
// file, the row image, the exit codes and messages of failures and of bad
// arguments, the fonts "Arial" texts print in.
#include "support/barcode_scan.h"
#include "support/cli_run.h"
#include "support/cups_server.h"
#include "support/isolated_network.h"
#include "support/tcp_receiver.h"
#include "support/zpl_decode.h"

#include "editor/canvas_view.h"
#include "editor/label_rasterizer.h"
#include "model/project_io.h"
#include "output/zpl_encoding.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString FIXTURE = QStringLiteral(NORVIX_FIXTURES_DIR "/cli_three_columns.nvx");
const QString BROKEN = QStringLiteral(NORVIX_FIXTURES_DIR "/cli_broken.nvx");
const QString TOO_LARGE = QStringLiteral(NORVIX_FIXTURES_DIR "/cli_too_large.nvx");

using Run = CliRun;

Run run(const QStringList &arguments, const QProcessEnvironment &environment = cli_environment())
{
    return run_norvix_zpl(arguments, environment);
}

QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What "Imprimir" in a ZPL mode would send for the same project and request.
QByteArray expected_program(const QString &project, int dpi, int labels, ZplBitmapEncoding encoding = ZplBitmapEncoding::Hex)
{
    CanvasView canvas;
    canvas.load_document(ProjectIO::load(project));
    const int rows = requested_labels_to_print_rows(canvas.config(), labels).rows;
    return build_zpl_from_canvas(*canvas.scene_obj, dpi, rows, encoding);
}

quint16 closed_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The texts of the system's own errors, which must never reach the operator.
const char *const ENGLISH_NOISE[] = {"No space left",  "Unknown error", "Read-only file system",
                                     "Is a directory", "No such file",  "Permission denied",
                                     "libpng",         "QStandardPaths"};

// Runs norvix-zpl in a mount namespace of its own, in which `folder` is a
// fresh tmpfs of `kilobytes` holding an old program "saida.zpl" and an old
// image "linha.png"; "full" leaves about 8 KiB free, "ro" makes the folder
// read-only. `%D` in the arguments stands for the folder. Afterwards the two
// files and the folder's listing are copied to `report`. Empty when the
// sandbox allows no such mount.
std::optional<CliRun> run_on_small_disk(const QString &folder, const QString &report, const QString &mode, QStringList arguments)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        return std::nullopt;
    for (QString &argument : arguments)
        argument.replace(QLatin1String("%D"), folder);
    const QString script = QStringLiteral("D=\"$1\"; R=\"$2\"; MODE=\"$3\"; shift 3\n"
                                          "mount -t tmpfs -o size=128k tmpfs \"$D\" || exit 0\n"
                                          "printf 'programa antigo' > \"$D/saida.zpl\"\n"
                                          "printf 'imagem antiga' > \"$D/linha.png\"\n"
                                          "if [ \"$MODE\" = full ]; then head -c 120k /dev/zero > \"$D/enche\"; fi\n"
                                          "if [ \"$MODE\" = ro ]; then mount -o remount,ro \"$D\" || exit 0; fi\n"
                                          "touch \"$R/montado\"\n"
                                          "\"$@\"; rc=$?\n"
                                          "cp \"$D/saida.zpl\" \"$D/linha.png\" \"$R/\"; ls -A \"$D\" > \"$R/listagem\"\n"
                                          "exit $rc\n");
    const CliRun result =
        run_program(QStringLiteral("unshare"), QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                           script, QStringLiteral("sh"), folder, report, mode, norvix_zpl_path()}
                                                   + arguments);
    if (!QFileInfo::exists(report + QStringLiteral("/montado")))
        return std::nullopt;
    return result;
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    CupsTestServer cups;
    QString cups_problem;
    std::unique_ptr<ScopedEnvironment> cups_environment;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        cups_problem = cups.start({{QStringLiteral("zebra-expedicao"), true, false, true, QString()},
                                   {QStringLiteral("zebra-corte"), false, false, true, QString()},
                                   {QStringLiteral("parada"), false, true, true, QString()}});
        if (cups_problem.isEmpty())
            cups_environment = std::make_unique<ScopedEnvironment>("CUPS_SERVER", cups.address().toUtf8());
        if (!QFileInfo::exists(norvix_zpl_path()))
            QSKIP(qPrintable(
                QStringLiteral("norvix-zpl was not found at %1: build the norvix-zpl target first.").arg(norvix_zpl_path())));
    }

    void writes_the_program_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("labels");
        QTest::addColumn<int>("copies");
        QTest::newRow("defaults: 203 dpi, one label") << QStringList{FIXTURE} << 203 << 1 << 1;
        QTest::newRow("7 labels on 3 columns") << QStringList{FIXTURE, "--labels", "7"} << 203 << 7 << 3;
        QTest::newRow("6 labels on 3 columns") << QStringList{FIXTURE, "--labels", "6"} << 203 << 6 << 2;
        QTest::newRow("305 dpi") << QStringList{FIXTURE, "--dpi", "305"} << 305 << 1 << 1;
        QTest::newRow("options before the project")
            << QStringList{"--dpi", "305", "--labels", "999999", FIXTURE} << 305 << 999999 << 333333;
    }

    // The fixture: 3 columns of 40 × 30 mm, 2 mm apart, margins 1.5 and 1 mm.
    void writes_the_program()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, dpi);
        QFETCH(int, labels);
        QFETCH(int, copies);

        const Run result = run(arguments);
        QVERIFY(!result.crashed);
        QVERIFY2(result.exit_code == 0, qPrintable(result.err));
        QCOMPARE(result.err, QString());

        ZplProgram program;
        QString problem;
        QVERIFY2(decode_zpl(result.out, &program, &problem), qPrintable(problem));
        QCOMPARE(program.width, mm_to_dots(1.5 + 3 * 40 + 2 * 2 + 1, dpi));
        QCOMPARE(program.height, mm_to_dots(30, dpi));
        QCOMPARE(program.copies, copies);
        QCOMPARE(result.out, expected_program(FIXTURE, dpi, labels));

        // The barcode of the first column reads back from the printed dots.
        if (barcode_scanner_available()) {
            const int left = mm_to_dots(1.5, dpi);
            const QImage first = program.bitmap.copy(left, 0, mm_to_dots(40, dpi), program.height);
            QCOMPARE(scan_barcode(first, QStringLiteral("EAN-13")), QStringLiteral("7891234567895"));
        }
    }

    // -o writes the same bytes to the file and nothing to standard output;
    // --png writes the row image that the program's bitmap was made from.
    void writes_the_file_and_the_row_image_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("203 dpi") << 203;
        QTest::newRow("305 dpi") << 305;
    }

    void writes_the_file_and_the_row_image()
    {
        QFETCH(int, dpi);
        const QString zpl = dir.filePath(QStringLiteral("linha-%1.zpl").arg(dpi));
        const QString png = dir.filePath(QStringLiteral("linha-%1.png").arg(dpi));
        const Run result = run({FIXTURE, QStringLiteral("--dpi"), QString::number(dpi), QStringLiteral("-o"), zpl,
                                QStringLiteral("--png"), png, QStringLiteral("--labels"), QStringLiteral("7")});
        QVERIFY(!result.crashed);
        QVERIFY2(result.exit_code == 0, qPrintable(result.err));
        QCOMPARE(result.out, QByteArray());

        const QByteArray written = read_bytes(zpl);
        QCOMPARE(written, expected_program(FIXTURE, dpi, 7));
        ZplProgram program;
        QString problem;
        QVERIFY2(decode_zpl(written, &program, &problem), qPrintable(problem));

        QImage row;
        QVERIFY(row.load(png, "PNG"));
        QCOMPARE(row.size(), QSize(program.width, program.height));
        QCOMPARE(count_differing_dots(threshold_to_dots(row), program.bitmap), qint64(0));
        // The image is the row before thresholding: the text's antialiased
        // edges are still grey.
        const QImage grey = row.convertToFormat(QImage::Format_Grayscale8);
        bool has_grey = false;
        for (int y = 0; y < grey.height() && !has_grey; ++y)
            for (int x = 0; x < grey.width() && !has_grey; ++x)
                has_grey = grey.constScanLine(y)[x] > 0 && grey.constScanLine(y)[x] < 255;
        QVERIFY(has_grey);
    }

    // The program and the image are written whole or not at all: a failure
    // names the file and the cause in Portuguese, exits 1, and leaves the old
    // file with its bytes and no temporary file beside it.
    void write_failures_data()
    {
        QTest::addColumn<QString>("disk");        // "": this machine's; "full" or "ro": a small tmpfs
        QTest::addColumn<QStringList>("outputs"); // %D: the folder of the old files
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder that does not exist")
            << "" << QStringList{"-o", "%D/nao-existe/saida.zpl"} << "A pasta não existe.";
        QTest::newRow("-o names a folder") << "" << QStringList{"-o", "%D"} << "o caminho é uma pasta";
        QTest::newRow("--png names a folder")
            << "" << QStringList{"--png", "%D", "-o", "%D/saida.zpl"} << "o caminho é uma pasta";
        QTest::newRow("a full disk") << "full" << QStringList{"-o", "%D/saida.zpl"} << "Não há mais espaço no dispositivo.";
        QTest::newRow("a full disk, the row image")
            << "full" << QStringList{"--png", "%D/linha.png", "-o", "%D/saida.zpl"} << "Não há mais espaço no dispositivo.";
        QTest::newRow("a read-only file system")
            << "ro" << QStringList{"-o", "%D/saida.zpl"} << "O sistema de arquivos é somente leitura.";
        QTest::newRow("a folder without write permission")
            << "locked" << QStringList{"-o", "%D/saida.zpl"} << "Permissão negada.";
    }

    void write_failures()
    {
        QFETCH(QString, disk);
        QFETCH(QStringList, outputs);
        QFETCH(QString, reason);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString folder = work.filePath(QStringLiteral("saida"));
        const QString report = work.filePath(QStringLiteral("relatorio"));
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(report));

        std::optional<Run> result;
        if (disk == QLatin1String("full") || disk == QLatin1String("ro")) {
            result = run_on_small_disk(folder, report, disk, QStringList{FIXTURE} + outputs);
            if (!result)
                QSKIP("this sandbox cannot mount a small tmpfs in a namespace of its own (unshare -rm)");
        } else {
            QFile old_program(folder + QStringLiteral("/saida.zpl"));
            QVERIFY(old_program.open(QIODevice::WriteOnly) && old_program.write("programa antigo") > 0);
            old_program.close();
            if (disk == QLatin1String("locked")) {
#ifdef Q_OS_UNIX
                if (::geteuid() == 0)
                    QSKIP("root writes into a folder without write permission");
#endif
                QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            }
            for (QString &argument : outputs)
                argument.replace(QLatin1String("%D"), folder);
            result = run(QStringList{FIXTURE} + outputs);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QVERIFY(QFile::copy(folder + QStringLiteral("/saida.zpl"), report + QStringLiteral("/saida.zpl")));
            QFile listing(report + QStringLiteral("/listagem"));
            QVERIFY(listing.open(QIODevice::WriteOnly));
            listing.write(
                QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(QLatin1Char('\n')).toUtf8());
        }
        QVERIFY(!result->crashed);
        QCOMPARE(result->exit_code, 1);
        QCOMPARE(result->out, QByteArray());
        QVERIFY2(result->err.startsWith(QStringLiteral("Não foi possível gravar \"")), qPrintable(result->err));
        QVERIFY2(result->err.contains(reason), qPrintable(result->err));
        for (const char *noise : ENGLISH_NOISE)
            QVERIFY2(!result->err.contains(QLatin1String(noise)), qPrintable(result->err));

        QCOMPARE(read_bytes(report + QStringLiteral("/saida.zpl")), QByteArray("programa antigo"));
        if (disk == QLatin1String("full") || disk == QLatin1String("ro"))
            QCOMPARE(read_bytes(report + QStringLiteral("/linha.png")), QByteArray("imagem antiga"));
        // Nothing is left behind: no temporary file, no partial image.
        QStringList left =
            QString::fromUtf8(read_bytes(report + QStringLiteral("/listagem"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        left.removeAll(QStringLiteral("enche"));
        left.removeAll(QStringLiteral("linha.png"));
        QCOMPARE(left, QStringList{QStringLiteral("saida.zpl")});
    }

    // A full standard output is told in Portuguese with exit 1.
    void full_standard_output()
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full on this system");
        QProcess process;
        process.setProcessEnvironment(cli_environment());
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(norvix_zpl_path(), {FIXTURE});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(err.startsWith(QStringLiteral("Não foi possível gravar na saída padrão: Não há mais espaço no "
                                               "dispositivo.")),
                 qPrintable(err));
    }

    // -o or --png naming the project itself (by another spelling, through a
    // link, as a hard link) or one another is refused with exit 2 before
    // anything is written; the project keeps its bytes.
    void outputs_that_would_destroy_the_project_data()
    {
        QTest::addColumn<QString>("project"); // %P: the project in a folder of the test
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QString>("reason");
        const QString own = QStringLiteral("é o próprio arquivo de projeto");
        QTest::newRow("-o the project") << "%P" << QStringList{"-o", "%P"} << own;
        QTest::newRow("-o by another spelling") << "%P" << QStringList{"-o", "%F/./pasta/../etiqueta.nvx"} << own;
        QTest::newRow("-o a link to the project") << "%P" << QStringList{"-o", "%F/atalho.nvx"} << own;
        QTest::newRow("the project through a link, -o the file") << "%F/atalho.nvx" << QStringList{"-o", "%P"} << own;
        QTest::newRow("-o through a linked folder") << "%P" << QStringList{"-o", "%F/pasta-ligada/etiqueta.nvx"} << own;
        QTest::newRow("-o a hard link of the project") << "%P" << QStringList{"-o", "%F/copia-dura.nvx"} << own;
        QTest::newRow("--png the project") << "%P" << QStringList{"--png", "%P", "-o", "%F/saida.zpl"} << own;
        QTest::newRow("-o and --png the same file")
            << "%P" << QStringList{"-o", "%F/linha", "--png", "%F/./linha"} << "apontam para o mesmo arquivo";
    }

    void outputs_that_would_destroy_the_project()
    {
        QFETCH(QString, project);
        QFETCH(QStringList, outputs);
        QFETCH(QString, reason);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString folder = work.path();
        const QString path = folder + QStringLiteral("/etiqueta.nvx");
        QVERIFY(QFile::copy(FIXTURE, path));
        QVERIFY(QDir(folder).mkdir(QStringLiteral("pasta")));
        const QByteArray before = read_bytes(path);
#ifdef Q_OS_UNIX
        QVERIFY(QFile::link(path, folder + QStringLiteral("/atalho.nvx")));
        QVERIFY(QFile::link(folder, folder + QStringLiteral("/pasta-ligada")));
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(folder + QStringLiteral("/copia-dura.nvx")).constData()),
                 0);
#else
        if (QByteArray(QTest::currentDataTag()).contains("link"))
            QSKIP("links are made with the Unix calls");
#endif
        const auto expand = [&](QString text) {
            return text.replace(QLatin1String("%P"), path).replace(QLatin1String("%F"), folder);
        };
        QStringList arguments{expand(project)};
        for (const QString &output : outputs)
            arguments << expand(output);

        const Run result = run(arguments);
        QVERIFY(!result.crashed);
        QCOMPARE(result.exit_code, 2);
        QVERIFY2(result.err.contains(reason), qPrintable(result.err));
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(read_bytes(path), before);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/saida.zpl")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/linha")));
    }

    // Qt's own notes stay off standard error, also without a runtime folder
    // and while the row image is encoded.
    void no_qt_noise_on_standard_error()
    {
        QProcessEnvironment environment = cli_environment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const Run result = run({FIXTURE, QStringLiteral("--png"), dir.filePath(QStringLiteral("silencio.png")),
                                QStringLiteral("-o"), dir.filePath(QStringLiteral("silencio.zpl"))},
                               environment);
        QVERIFY(!result.crashed);
        QCOMPARE(result.exit_code, 0);
        QCOMPARE(result.err, QString());
    }

    // No display is needed: the program makes its own off-screen canvas.
    void runs_without_a_display()
    {
        QProcessEnvironment environment = cli_environment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        const Run result = run({FIXTURE}, environment);
        QVERIFY(!result.crashed);
        QVERIFY2(result.exit_code == 0, qPrintable(result.err));
        QCOMPARE(result.out, expected_program(FIXTURE, 203, 1));
    }

    void project_that_cannot_be_printed_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        const QString open = QStringLiteral("Não foi possível abrir o arquivo.");
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/etiqueta.nvx") << open << "Arquivo não encontrado";
        QTest::newRow("broken JSON") << BROKEN << open << "JSON";
        // 20 columns of 1000 × 1000 mm: far more dots than printing allocates.
        QTest::newRow("too large to render") << TOO_LARGE << QStringLiteral("Não foi possível gerar o ZPL.") << "grande demais";
    }

    // Exit 1 with the message and the reason; nothing is written, not even
    // part of a program.
    void project_that_cannot_be_printed()
    {
        QFETCH(QString, project);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        const QString zpl = dir.filePath(QStringLiteral("nada.zpl"));
        const QString png = dir.filePath(QStringLiteral("nada.png"));
        for (const QStringList &outputs : {QStringList{QStringLiteral("-o"), zpl, QStringLiteral("--png"), png}, QStringList()}) {
            const Run result = run(QStringList{project} + outputs);
            QVERIFY(!result.crashed);
            QCOMPARE(result.exit_code, 1);
            QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
            QVERIFY2(result.err.contains(reason), qPrintable(result.err));
            QCOMPARE(result.out, QByteArray());
            QVERIFY(!QFileInfo::exists(zpl));
            QVERIFY(!QFileInfo::exists(png));
        }
    }

    void sends_to_a_target_data()
    {
        QTest::addColumn<QString>("target"); // cups:QUEUE or tcp
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("labels");
        QTest::addColumn<bool>("z64");
        QTest::addColumn<QString>("named");
        QTest::newRow("--send: the default CUPS queue")
            << "cups:zebra-expedicao" << QStringList{FIXTURE, "--labels", "7", "--send"} << 203 << 7 << false
            << "zebra-expedicao";
        QTest::newRow("--printer, 305 dpi, Z64")
            << "cups:zebra-corte" << QStringList{FIXTURE, "--printer", "zebra-corte", "--dpi", "305", "--z64"} << 305 << 1 << true
            << "zebra-corte";
        QTest::newRow("--host IPv4") << "tcp" << QStringList{FIXTURE, "--labels", "4", "--host", "127.0.0.1:%1"} << 203 << 4
                                     << false << "127.0.0.1:%1";
        QTest::newRow("--host IPv6, Z64") << "tcp6" << QStringList{FIXTURE, "--z64", "--host", "[::1]:%1"} << 203 << 1 << true
                                          << "[::1]:%1";
    }

    // Exit 0 once the target took the whole program: the bytes that arrive
    // are those that -o writes, and standard output says where they went.
    void sends_to_a_target()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, arguments);
        QFETCH(int, dpi);
        QFETCH(int, labels);
        QFETCH(bool, z64);
        QFETCH(QString, named);
        std::unique_ptr<TcpReceiver> receiver;
        if (target.startsWith(QLatin1String("cups:"))) {
            if (cups_problem.startsWith(QLatin1String("cupsd was not found")))
                QSKIP(qPrintable(cups_problem));
            QVERIFY2(cups_problem.isEmpty(), qPrintable(cups_problem));
        } else {
            receiver = std::make_unique<TcpReceiver>(
                TcpReceiver::Mode::ReadAll,
                QHostAddress(target == QLatin1String("tcp6") ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost));
            if (!receiver->is_listening())
                QSKIP("no loopback address for this receiver");
            for (QString &argument : arguments)
                argument.replace(QLatin1String("%1"), QString::number(receiver->port()));
            named.replace(QLatin1String("%1"), QString::number(receiver->port()));
        }
        const QString copy = dir.filePath(QStringLiteral("enviado-%1.zpl").arg(QTest::currentDataTag()));
        arguments << QStringLiteral("-o") << copy;

        const Run result = run(arguments);
        QVERIFY(!result.crashed);
        QVERIFY2(result.exit_code == 0, qPrintable(result.err));
        const QByteArray expected = expected_program(FIXTURE, dpi, labels, z64 ? ZplBitmapEncoding::Z64 : ZplBitmapEncoding::Hex);
        const std::optional<QByteArray> arrived =
            receiver ? std::optional<QByteArray>(receiver->wait_for_bytes()) : cups.wait_for_output(target.mid(5));
        QVERIFY(arrived);
        QCOMPARE(*arrived, expected);
        QCOMPARE(read_bytes(copy), expected);
        const int rows = (labels + 2) / 3;
        QCOMPARE(QString::fromLocal8Bit(result.out),
                 QStringLiteral("ZPL %1 dpi enviado para %2 | Solicitadas: %3 | Colunas: 3 | Linhas impressas: %4 | "
                                "Total impresso: %5\n")
                     .arg(dpi)
                     .arg(named)
                     .arg(labels)
                     .arg(rows)
                     .arg(rows * 3));
    }

    // --host talks to the printer itself, whatever proxy the environment
    // names, and a printer that closes right after the last ^XZ has the
    // whole program: exit 0, every time.
    void host_sends_reach_the_printer_data()
    {
        QTest::addColumn<QByteArray>("proxy_variable");
        QTest::addColumn<bool>("closes_at_end");
        QTest::newRow("http_proxy") << QByteArray("http_proxy") << false;
        QTest::newRow("HTTP_PROXY") << QByteArray("HTTP_PROXY") << false;
        QTest::newRow("all_proxy") << QByteArray("all_proxy") << false;
        QTest::newRow("closes right after ^XZ") << QByteArray() << true;
    }

    void host_sends_reach_the_printer()
    {
        QFETCH(QByteArray, proxy_variable);
        QFETCH(bool, closes_at_end);
        const QHostAddress office_printer(QStringLiteral("192.0.2.10"));
        const QString problem = add_namespace_address(office_printer);
        if (!problem.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no address off the loopback range to print to: ") + problem));
        TcpReceiver proxy(TcpReceiver::Mode::ReadAll);
        TcpReceiver printer(closes_at_end ? TcpReceiver::Mode::CloseAtEnd : TcpReceiver::Mode::ReadAll, office_printer);
        QVERIFY(printer.is_listening());
        QProcessEnvironment environment = cli_environment();
        if (!proxy_variable.isEmpty())
            environment.insert(QString::fromLatin1(proxy_variable), QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()));
        const QString where = QStringLiteral("192.0.2.10:%1").arg(printer.port());
        const QByteArray expected = expected_program(FIXTURE, 203, 1);
        const int attempts = closes_at_end ? 5 : 1;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            const Run result =
                run({FIXTURE, QStringLiteral("--host"), where, QStringLiteral("-o"), dir.filePath(QStringLiteral("proxy.zpl"))},
                    environment);
            QVERIFY(!result.crashed);
            QVERIFY2(result.exit_code == 0, qPrintable(QStringLiteral("attempt %1: %2").arg(attempt).arg(result.err)));
            QVERIFY2(QString::fromLocal8Bit(result.out).startsWith(QStringLiteral("ZPL 203 dpi enviado para %1 |").arg(where)),
                     result.out.constData());
            const QList<QByteArray> ended = printer.wait_for_ended(attempt);
            QCOMPARE(ended.size(), attempt);
            QCOMPARE(ended.last(), expected);
        }
        QCOMPARE(proxy.connections(), 0);
    }

    void send_failures_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing listens") << "closed"
                                         << "Não foi possível enviar o ZPL para a impressora de rede 127.0.0.1:%1."
                                         << "A impressora em 127.0.0.1:%1 recusou a conexão: nada atende nessa porta.";
        QTest::newRow("a printer that is off") << "unresponsive"
                                               << "Não foi possível enviar o ZPL para a impressora de rede 127.0.0.1:%1."
                                               << "A impressora em 127.0.0.1:%1 não respondeu em 5 s.";
        QTest::newRow("a name that does not resolve")
            << "unknown"
            << "Não foi possível enviar o ZPL para a impressora de rede impressora-que-nao-existe.invalid:9100."
            << "O nome \"impressora-que-nao-existe.invalid\" não foi encontrado na rede.";
        QTest::newRow("a stopped queue") << "cups:parada"
                                         << "Não foi possível enviar o ZPL para a impressora \"parada\" do CUPS."
                                         << "A fila \"parada\" do CUPS está parada";
        QTest::newRow("a missing queue") << "cups:zebra-sumida"
                                         << "Não foi possível enviar o ZPL para a impressora \"zebra-sumida\" do CUPS."
                                         << "A impressora \"zebra-sumida\" não existe no CUPS";
        QTest::newRow("no CUPS server") << "no server"
                                        << "Não foi possível enviar o ZPL para a impressora padrão do CUPS."
                                        << "O servidor de impressão CUPS (127.0.0.1:%1) não está respondendo.";
    }

    // Exit 1 within seconds, the reason in Portuguese on standard error and
    // nothing on standard output.
    void send_failures()
    {
        QFETCH(QString, target);
        QFETCH(QString, heading);
        QFETCH(QString, reason);
        QStringList arguments{FIXTURE};
        std::unique_ptr<TcpReceiver> receiver;
        std::unique_ptr<ScopedEnvironment> no_server;
        quint16 port = 0;
        if (target == QLatin1String("closed")) {
            port = closed_port();
            arguments << QStringLiteral("--host") << QStringLiteral("127.0.0.1:%1").arg(port);
        } else if (target == QLatin1String("unresponsive")) {
            receiver = std::make_unique<TcpReceiver>(TcpReceiver::Mode::Unresponsive);
            port = receiver->port();
            arguments << QStringLiteral("--host") << QStringLiteral("127.0.0.1:%1").arg(port);
        } else if (target == QLatin1String("unknown")) {
            if (!network_isolation_problem().isEmpty())
                QSKIP(qPrintable(QStringLiteral("the lookup would leave the machine: ") + network_isolation_problem()));
            arguments << QStringLiteral("--host") << QStringLiteral("impressora-que-nao-existe.invalid");
        } else if (target == QLatin1String("no server")) {
            port = closed_port();
            no_server = std::make_unique<ScopedEnvironment>("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(port).toUtf8());
            arguments << QStringLiteral("--send");
        } else {
            if (cups_problem.startsWith(QLatin1String("cupsd was not found")))
                QSKIP(qPrintable(cups_problem));
            QVERIFY2(cups_problem.isEmpty(), qPrintable(cups_problem));
            arguments << QStringLiteral("--printer") << target.mid(5);
        }
        const int jobs_before = cups_problem.isEmpty() ? cups.jobs().size() : 0;

        QElapsedTimer clock;
        clock.start();
        const Run result = run(arguments);
        QVERIFY(!result.crashed);
        QCOMPARE(result.exit_code, 1);
        QVERIFY(clock.elapsed() < 15000);
        QCOMPARE(result.out, QByteArray());
        QString expected_start = heading + QStringLiteral("\n\n") + reason;
        expected_start.replace(QLatin1String("%1"), QString::number(port));
        QVERIFY2(result.err.startsWith(expected_start), qPrintable(result.err));
        if (cups_problem.isEmpty())
            QCOMPARE(cups.jobs().size(), jobs_before);
    }

    void bad_arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--dpi 300") << QStringList{FIXTURE, "--dpi", "300"};
        QTest::newRow("--dpi without value") << QStringList{FIXTURE, "--dpi"};
        QTest::newRow("--labels 0") << QStringList{FIXTURE, "--labels", "0"};
        QTest::newRow("--labels -3") << QStringList{FIXTURE, "--labels", "-3"};
        QTest::newRow("--labels abc") << QStringList{FIXTURE, "--labels", "abc"};
        QTest::newRow("--labels 1000000") << QStringList{FIXTURE, "--labels", "1000000"};
        QTest::newRow("no project") << QStringList();
        QTest::newRow("options only") << QStringList{"--dpi", "203"};
        QTest::newRow("unknown option") << QStringList{FIXTURE, "--copies", "2"};
        QTest::newRow("two projects") << QStringList{FIXTURE, FIXTURE};
        QTest::newRow("two targets") << QStringList{FIXTURE, "--send", "--host", "192.0.2.10"};
        QTest::newRow("--host without value") << QStringList{FIXTURE, "--host"};
        QTest::newRow("--host with port 0") << QStringList{FIXTURE, "--host", "192.0.2.10:0"};
        QTest::newRow("--host that is no address") << QStringList{FIXTURE, "--host", "zebra expedicao"};
        QTest::newRow("--printer without a name") << QStringList{FIXTURE, "--printer", " "};
    }

    // Exit 2 with the usage text, before anything is read or written.
    void bad_arguments()
    {
        QFETCH(QStringList, arguments);
        const Run result = run(arguments);
        QVERIFY(!result.crashed);
        QCOMPARE(result.exit_code, 2);
        QVERIFY2(result.err.contains(QStringLiteral("Uso:")), qPrintable(result.err));
        QCOMPARE(result.out, QByteArray());
    }

    void version_and_help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("help");
        QTest::newRow("--version") << QStringList{"--version"} << false;
        QTest::newRow("--help") << QStringList{"--help"} << true;
        QTest::newRow("-h") << QStringList{"-h"} << true;
        QTest::newRow("--help with a project") << QStringList{FIXTURE, "--help"} << true;
    }

    // Answered on standard output with exit 0; no program is written. The help
    // describes every option and names the store models of this installation.
    void version_and_help()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, help);
        const Run result = run(arguments);
        QVERIFY(!result.crashed);
        QCOMPARE(result.exit_code, 0);
        QCOMPARE(result.err, QString());
        const QString out = QString::fromLocal8Bit(result.out);
        if (!help) {
            QCOMPARE(out, QStringLiteral("norvix-zpl " NORVIX_PROJECT_VERSION "\n"));
            return;
        }
        QVERIFY2(out.startsWith(QStringLiteral("Uso: norvix-zpl PROJETO.nvx")), qPrintable(out));
        QVERIFY(!out.contains(QStringLiteral("^XA")));
        for (const char *option :
             {"--dpi 203|305", "--labels N", "-o SAIDA.zpl", "--png LINHA.png", "--force", "--version", "-h, --help"}) {
            const QString described = QStringLiteral("\n  ") + QLatin1String(option) + QStringLiteral("  ");
            QVERIFY2(out.contains(described), option);
        }
        const QString models = QFileInfo(norvix_zpl_path()).absolutePath() + QStringLiteral("/Assets/magazines/modelos");
        QVERIFY2(out.endsWith(QStringLiteral("Modelos das lojas: ") + models + QStringLiteral("\n")), qPrintable(out));
    }

    // Texts in "Arial" print in Liberation Sans asked for by its name: the
    // same dots when it is the only font installed, and a refusal, which
    // --force overrides, where neither it nor Arial is installed. Each run
    // sees only the fonts of one folder (a fontconfig file of its own, with
    // the system's rendering rules: hinting changes the dots too).
    void arial_texts_and_the_installed_fonts()
    {
        const QString liberation = QStringLiteral("/usr/share/fonts/truetype/liberation");
        const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu");
        if (!QFileInfo::exists(liberation + QStringLiteral("/LiberationSans-Bold.ttf")) || !QFileInfo::exists(dejavu))
            QSKIP("the font folders of fonts-liberation and fonts-dejavu-core are not here");
        QTemporaryDir folder;
        const QString project = folder.filePath(QStringLiteral("arial.nvx"));
        QFile file(project);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"config": {"width_mm": 40.0, "height_mm": 20.0, "columns": 1},
 "items": [{"type": "text", "x": 8.0, "y": 8.0, "text": "100% ALGODÃO\nLavar à mão", "font_family": "Arial",
            "font_size": 9, "bold": true},
           {"type": "text", "x": 8.0, "y": 50.0, "text": "Indústria Brasileira", "font_family": "Arial", "font_size": 7}]})");
        file.close();
        const auto fonts_of = [&](const QString &name, const QString &font_folder) {
            const QString conf = folder.filePath(name + QStringLiteral(".conf"));
            QFile config(conf);
            if (config.open(QIODevice::WriteOnly))
                config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>%1</dir>\n  <cachedir>%2</cachedir>\n"
                                            "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n")
                                 .arg(font_folder, folder.filePath(name + QStringLiteral("-cache")))
                                 .toUtf8());
            QProcessEnvironment environment = cli_environment();
            environment.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
            return environment;
        };
        const auto program = [&](const QString &name, const QStringList &options, const QProcessEnvironment &environment) {
            const QString path = folder.filePath(name + QStringLiteral(".zpl"));
            const Run result = run(QStringList{project, QStringLiteral("-o"), path} + options, environment);
            return std::make_pair(result, read_bytes(path));
        };

        const auto [all_fonts, expected] = program(QStringLiteral("all"), {}, cli_environment());
        QCOMPARE(all_fonts.exit_code, 0);
        QVERIFY(expected.contains("^GFA"));
        const auto [only_liberation, same] =
            program(QStringLiteral("liberation"), {}, fonts_of(QStringLiteral("liberation"), liberation));
        QCOMPARE(only_liberation.exit_code, 0);
        QCOMPARE(same, expected);

        const QProcessEnvironment without = fonts_of(QStringLiteral("dejavu"), dejavu);
        const auto [refused, nothing] = program(QStringLiteral("refused"), {}, without);
        QCOMPARE(refused.exit_code, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("nem ela nem a Liberation Sans")), qPrintable(refused.err));
        QVERIFY2(refused.err.contains(QStringLiteral("O programa não foi gravado nem enviado")), qPrintable(refused.err));
        QVERIFY(nothing.isEmpty());
        const auto [forced, written] = program(QStringLiteral("forced"), {QStringLiteral("--force")}, without);
        QCOMPARE(forced.exit_code, 0);
        QVERIFY(written.contains("^GFA"));
    }
};

int main(int argc, char **argv)
{
    // The programs started by the test share the private network: a name
    // that does not resolve fails without a query leaving the machine.
    isolate_network_for_tests();
    QApplication app(argc, argv);
    TestCli test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_cli.moc"
