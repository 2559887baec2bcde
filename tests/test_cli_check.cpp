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
#include <QtTest>

namespace {

QString program_path()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("norvix-zpl.exe");
#else
    const QString name = QStringLiteral("norvix-zpl");
#endif
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + name).absoluteFilePath();
}

struct Run {
    int exit_code = -1;
    QStringList out;
    QString err;
};

Run run(const QStringList &arguments)
{
    static QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program_path(), arguments);
    Run result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    result.out = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QString asset(const QString &folder, const QString &file)
{
    return QDir::cleanPath(QStringLiteral(NORVIX_FIXTURES_DIR "/../../Assets/") + folder + QLatin1Char('/') + file);
}

Record text_record(const char *role, const char *text, double x, double y)
{
    Record r;
    r["type"] = "text";
    r["x"] = x;
    r["y"] = y;
    r["text"] = text;
    r["font_family"] = "Arial";
    r["font_size"] = 9;
    r["custom_role"] = role;
    return r;
}

// A 60 × 50 mm label with every block; `cnpj` goes into the manufacturer line.
Document label(const char *cnpj_line, bool with_grade)
{
    Document d;
    d.config.width_mm = 60;
    d.config.height_mm = 50;
    d.items.push_back(text_record("manufacturer_cnpj", cnpj_line, 10, 10));
    d.items.push_back(text_record("product_origin", "INDÚSTRIA BRASILEIRA", 10, 40));
    d.items.push_back(text_record("composition", "100% ALGODÃO", 10, 60));
    if (with_grade)
        d.items.push_back(text_record("grade", "M", 10, 80));
    Record group;
    group["type"] = "laundry_symbols";
    group["x"] = 10;
    group["y"] = 120;
    group["custom_role"] = "care_symbols";
    group["symbol_paths"] = {asset("1 Lavagem", "07 - Lavagem a 40 °C.svg").toStdString(),
                             asset("2 Alvejamento", "03 - Não alvejar.svg").toStdString(),
                             asset("3 Secagem", "04 - Secagem em varal.svg").toStdString(),
                             asset("4 Passadoria", "02 - Passar a ferro até 150 °C.svg").toStdString(),
                             asset("5 Limpeza Profissional", "05 - Não limpar a seco.svg").toStdString()};
    d.items.push_back(group);
    return d;
}

} // namespace

class TestCliCheck : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString clean, warning, error;

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(program_path()));
        clean = dir.filePath("limpa.nvx");
        warning = dir.filePath("aviso.nvx");
        error = dir.filePath("erro.nvx");
        ProjectIO::save(clean, label("FAB LTDA CNPJ 44.038.188/0001-32", true));
        ProjectIO::save(warning, label("FAB LTDA CNPJ 12.ABC.345/01DE-35", false));
        ProjectIO::save(error, label("FAB LTDA CNPJ 44.038.188/0001-33", true));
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
    }

    void findings_and_exit_codes()
    {
        QFETCH(QString, which);
        QFETCH(int, exit_code);
        QFETCH(QStringList, starts);
        const QString project = which == "clean" ? clean : which == "warning" ? warning : error;
        const Run result = run({project, "--check"});
        QCOMPARE(result.exit_code, exit_code);
        QCOMPARE(result.out.size(), starts.size());
        for (int i = 0; i < starts.size(); ++i)
            QVERIFY2(result.out[i].startsWith(starts[i]), qPrintable(result.out[i]));
        if (which == "error")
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
    }

    void output_written_only_without_errors()
    {
        QFETCH(QString, which);
        QFETCH(bool, force);
        QFETCH(int, exit_code);
        QFETCH(bool, written);
        const QString project = which == "clean" ? clean : which == "warning" ? warning : error;
        const QString out = dir.filePath(which + (force ? "_f" : "") + ".zpl");
        QStringList args{project, "--check", "-o", out};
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
