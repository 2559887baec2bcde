// norvix-zpl --check as a script uses it: the findings one a line, severity
// first, the exit codes, and -o that writes the program only for a label
// without errors unless --force.
#include "model/document.h"
#include "model/project_io.h"

#include "support/care_label_fixture.h"
#include "support/cli_run.h"
#include "support/tcp_receiver.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include <QtTest>

namespace {

struct Run {
    int exit_code = -1;
    QStringList out; // the lines of standard output
    QString err;
};

Run run(const QStringList &arguments)
{
    const CliRun ran = run_norvix_zpl(arguments);
    Run result;
    result.exit_code = ran.crashed ? -2 : ran.exit_code;
    result.out = QString::fromUtf8(ran.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.err = ran.err;
    return result;
}

} // namespace

class TestCliCheck : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString clean, warning, error, no_cnpj;

    QString project_of(const QString &which) const
    {
        return which == "clean" ? clean : which == "warning" ? warning : which == "no cnpj" ? no_cnpj : error;
    }
    // Care symbols as another installation stored them, and a picture whose file is gone.
    QString foreign, picture;
    // A copy of norvix-zpl in a folder without Assets.
    QString copy;

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(norvix_zpl_path()));
        clean = dir.filePath("limpa.nvx");
        warning = dir.filePath("aviso.nvx");
        error = dir.filePath("erro.nvx");
        ProjectIO::save(clean, complete_care_label("FAB LTDA CNPJ 44.038.188/0001-32", true));
        ProjectIO::save(warning, complete_care_label("FAB LTDA CNPJ 12.ABC.345/01DE-35", false));
        ProjectIO::save(error, complete_care_label("FAB LTDA CNPJ 44.038.188/0001-33", true));
        no_cnpj = dir.filePath("sem_cnpj.nvx");
        ProjectIO::save(no_cnpj, complete_care_label("FABRICANTE SEM NÚMERO", true));

        Document elsewhere = complete_care_label("FAB LTDA CNPJ 44.038.188/0001-32", true);
        for (Record &item : elsewhere.items) {
            if (item["type"] != "laundry_symbols")
                continue;
            Record paths = Record::array();
            for (const QString &path : five_care_symbols()) {
                const QFileInfo info(path);
                paths.push_back(QStringLiteral("C:\\Morvane\\Norvix\\Assets\\%1\\%2")
                                    .arg(info.dir().dirName(), info.fileName())
                                    .toStdString());
            }
            item["symbol_paths"] = paths;
        }
        foreign = dir.filePath("outra_instalacao.nvx");
        ProjectIO::save(foreign, elsewhere);

        Document with_picture = complete_care_label("FAB LTDA CNPJ 44.038.188/0001-32", true);
        Record image;
        image["type"] = "image";
        image["x"] = 20.0;
        image["y"] = 120.0;
        image["w"] = 40.0;
        image["h"] = 30.0;
        image["path"] = dir.filePath("sumida.png").toStdString();
        with_picture.items.push_back(image);
        picture = dir.filePath("imagem_sumida.nvx");
        ProjectIO::save(picture, with_picture);

        QVERIFY(QDir(dir.path()).mkpath("copia"));
        copy = dir.filePath("copia/") + QFileInfo(norvix_zpl_path()).fileName();
        QVERIFY(QFile::copy(norvix_zpl_path(), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner));
    }

    void findings_and_exit_codes_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QStringList>("starts"); // the start of each line of standard output
        QTest::newRow("clean") << "clean" << 0 << QStringList{};
        QTest::newRow("a warning") << "warning" << 0 << QStringList{"Aviso: Falta o tamanho."};
        QTest::newRow("an error") << "error" << 1
                                  << QStringList{"Erro: O CNPJ 44.038.188/0001-33 tem dígitos verificadores errados"};
        // The CNPJ is mandatory: a manufacturer line without one is an error.
        QTest::newRow("a manufacturer line without a cnpj")
            << "no cnpj" << 1 << QStringList{"Erro: A linha do fabricante não tem um CNPJ reconhecível."};
    }

    void findings_and_exit_codes()
    {
        QFETCH(QString, which);
        QFETCH(int, exit_code);
        QFETCH(QStringList, starts);
        const Run result = run({project_of(which), "--check"});
        QCOMPARE(result.exit_code, exit_code);
        QCOMPARE(result.out.size(), starts.size());
        for (int i = 0; i < starts.size(); ++i)
            QVERIFY2(result.out[i].startsWith(starts[i]), qPrintable(result.out[i]));
        if (which == "error" || which == "no cnpj")
            QVERIFY2(result.out[0].endsWith("[item 1]"), qPrintable(result.out[0]));
        if (which == "clean")
            QVERIFY(result.err.contains("Nenhum problema encontrado."));
    }

    void output_written_only_without_errors_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<bool>("written");
        QTest::newRow("clean") << "clean" << false << 0 << true;
        QTest::newRow("warning only") << "warning" << false << 0 << true;
        QTest::newRow("error") << "error" << false << 1 << false;
        QTest::newRow("error forced") << "error" << true << 1 << true;
        QTest::newRow("no cnpj") << "no cnpj" << false << 1 << false;
    }

    void output_written_only_without_errors()
    {
        QFETCH(QString, which);
        QFETCH(bool, force);
        QFETCH(int, exit_code);
        QFETCH(bool, written);
        const QString out = dir.filePath(which + (force ? "_f" : "") + ".zpl");
        QStringList args{project_of(which), "--check", "-o", out};
        if (force)
            args << "--force";
        const Run result = run(args);
        QCOMPARE(result.exit_code, exit_code);
        QCOMPARE(QFileInfo::exists(out), written);
        if (!written)
            QVERIFY2(result.err.contains("não foi gravado"), qPrintable(result.err));
        if (written) {
            QFile file(out);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().startsWith("^XA\n"));
        }
    }

    // A label whose pictures or care symbols cannot be read is neither
    // written nor sent: each file is named on standard error and the exit
    // code is 1, unless --force. Symbols stored by another installation are
    // found in the Assets folder beside the program; a copy of the program
    // without that folder cannot find them.
    void unreadable_files_data()
    {
        QTest::addColumn<QString>("program"); // "build" or "copy"
        QTest::addColumn<QString>("which");   // "foreign" (symbols) or "picture"
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QStringList>("named");
        QStringList symbols;
        for (const QString &path : five_care_symbols())
            symbols << QFileInfo(path).fileName();
        QTest::newRow("symbols found beside the program") << "build"
                                                          << "foreign" << QStringList() << 0 << QStringList();
        QTest::newRow("a copy without Assets") << "copy"
                                               << "foreign" << QStringList() << 1 << symbols;
        QTest::newRow("a copy without Assets, --force") << "copy"
                                                        << "foreign" << QStringList{"--force"} << 0 << symbols;
        QTest::newRow("a copy without Assets, --check --force") << "copy"
                                                                << "foreign" << QStringList{"--check", "--force"} << 1 << symbols;
        QTest::newRow("a picture that is gone") << "build"
                                                << "picture" << QStringList() << 1 << QStringList{"sumida.png"};
        QTest::newRow("a picture that is gone, --force") << "build"
                                                         << "picture" << QStringList{"--force"} << 0 << QStringList{"sumida.png"};
        QTest::newRow("a picture that is gone, to standard output")
            << "build"
            << "picture" << QStringList{"-"} << 1 << QStringList{"sumida.png"};
        QTest::newRow("a picture that is gone, to a network printer")
            << "build"
            << "picture" << QStringList{"--host"} << 1 << QStringList{"sumida.png"};
    }

    void unreadable_files()
    {
        QFETCH(QString, program);
        QFETCH(QString, which);
        QFETCH(QStringList, extra);
        QFETCH(int, exit_code);
        QFETCH(QStringList, named);

        const QString out = dir.filePath(QStringLiteral("ilegivel-%1.zpl").arg(QTest::currentDataTag()));
        QStringList args{which == "foreign" ? foreign : picture};
        std::unique_ptr<TcpReceiver> receiver;
        if (extra == QStringList{"--host"}) {
            receiver = std::make_unique<TcpReceiver>(TcpReceiver::Mode::ReadAll);
            QVERIFY(receiver->is_listening());
            args << "--host" << QStringLiteral("127.0.0.1:%1").arg(receiver->port());
        } else if (extra != QStringList{"-"}) {
            args << extra << "-o" << out;
        }
        const CliRun ran = run_program(program == "copy" ? copy : norvix_zpl_path(), args);
        QVERIFY(!ran.crashed);
        QCOMPARE(ran.exit_code, exit_code);
        for (const QString &name : named)
            QVERIFY2(ran.err.contains(name), qPrintable(ran.err));
        if (named.isEmpty())
            QCOMPARE(ran.err, QString());

        const bool forced = extra.contains("--force");
        if (!named.isEmpty() && !forced)
            QVERIFY2(ran.err.contains("não foi gravado nem enviado"), qPrintable(ran.err));
        if (extra == QStringList{"-"} || receiver)
            QCOMPARE(ran.out, QByteArray());
        else
            QCOMPARE(QFileInfo::exists(out), named.isEmpty() || forced);
        if (receiver)
            QCOMPARE(receiver->connections(), 0);
    }

    void broken_file()
    {
        const QString broken = dir.filePath("quebrado.nvx");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ nada");
        file.close();
        const Run result = run({broken, "--check"});
        QCOMPARE(result.exit_code, 1);
        QVERIFY(result.err.contains("Não foi possível abrir o arquivo."));
    }
};

QTEST_GUILESS_MAIN(TestCliCheck)
#include "test_cli_check.moc"
