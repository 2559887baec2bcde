// norvix-zpl --check as a script uses it: the findings one a line, severity
// first, the exit codes, and -o that writes the program only for a label
// without errors unless --force.
#include "core/document.h"
#include "services/project_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include "support/cli_run.h"
#include "support/care_label_fixture.h"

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

    void force_needs_check()
    {
        const Run result = run({clean, "--force"});
        QCOMPARE(result.exit_code, 2);
        QVERIFY(result.err.contains("--force"));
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
