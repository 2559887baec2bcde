// norvix-zpl --pdf and --image as a user runs them: the files written
// beside or instead of the program, the resolutions allowed, and the exit
// codes and messages when a file cannot be written.
#include "support/cli_run.h"

#include "model/project_io.h"
#include "output/zpl_encoding.h"
#include "render/label_renderer.h"
#include "render/row_layout.h"

#include <QDir>
#include <QFile>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString MODEL = QStringLiteral(NORVIX_SOURCE_ASSETS_DIR "/magazines/modelos/aurora_camiseta_basica.nvx");

QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCliProof : public QObject {
    Q_OBJECT

private slots:
    void proof_and_image_instead_of_the_program();
    void proof_beside_the_program();
    void image_resolution_and_format_data();
    void image_resolution_and_format();
    void refused_arguments_data();
    void refused_arguments();
    void unwritable_proof_keeps_the_old_file();
};

void TestCliProof::proof_and_image_instead_of_the_program()
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("prova.pdf"));
    const QString png = folder.filePath(QStringLiteral("etiqueta.png"));
    const CliRun run = run_norvix_zpl({MODEL, QStringLiteral("--pdf"), pdf, QStringLiteral("--image"), png});
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    // Nothing else was asked: no program on standard output.
    QVERIFY(run.out.isEmpty());
    QVERIFY(read_bytes(pdf).startsWith("%PDF-"));
    QImage picture;
    QVERIFY(picture.loadFromData(read_bytes(png), "PNG"));
    QCOMPARE(picture.size(), QSize(360, 360));
}

void TestCliProof::proof_beside_the_program()
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("prova.pdf"));
    const QString zpl = folder.filePath(QStringLiteral("etiqueta.zpl"));
    const CliRun with_proof = run_norvix_zpl(
        {MODEL, QStringLiteral("--dpi"), QStringLiteral("305"), QStringLiteral("--pdf"), pdf, QStringLiteral("-o"), zpl});
    QCOMPARE(with_proof.exit_code, 0);
    QVERIFY(read_bytes(pdf).startsWith("%PDF-"));
    // The program is the one the run without a proof writes.
    const CliRun alone = run_norvix_zpl({MODEL, QStringLiteral("--dpi"), QStringLiteral("305")});
    QCOMPARE(alone.exit_code, 0);
    QCOMPARE(read_bytes(zpl), alone.out);
    // With --check the findings still go to standard output and the proof is written.
    QFile::remove(pdf);
    const CliRun checked = run_norvix_zpl({MODEL, QStringLiteral("--check"), QStringLiteral("--pdf"), pdf});
    QCOMPARE(checked.exit_code, 0);
    QVERIFY(checked.err.contains(QStringLiteral("Nenhum problema encontrado.")));
    QVERIFY(read_bytes(pdf).startsWith("%PDF-"));
}

void TestCliProof::image_resolution_and_format_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QSize>("size");
    // 45 × 45 mm.
    QTest::newRow("png 203 dpi") << "a.png"
                                 << "203" << QSize(360, 360);
    QTest::newRow("png 600 dpi") << "a.PNG"
                                 << "600" << QSize(1063, 1063);
    QTest::newRow("png 96 dpi") << "a.png"
                                << "96" << QSize(170, 170);
    QTest::newRow("svg 305 dpi") << "a.svg"
                                 << "305" << QSize(540, 540);
}

void TestCliProof::image_resolution_and_format()
{
    QFETCH(QString, name);
    QFETCH(QString, dpi);
    QFETCH(QSize, size);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    const CliRun run = run_norvix_zpl({MODEL, QStringLiteral("--image"), path, QStringLiteral("--dpi"), dpi});
    QCOMPARE(run.exit_code, 0);
    const QByteArray bytes = read_bytes(path);
    if (name.endsWith(QStringLiteral(".svg"))) {
        QSvgRenderer svg(bytes);
        QVERIFY(svg.isValid());
        QCOMPARE(svg.viewBox().size(), size);
    } else {
        QImage picture;
        QVERIFY(picture.loadFromData(bytes, "PNG"));
        QCOMPARE(picture.size(), size);
    }
}

void TestCliProof::refused_arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("image of another kind") << QStringList{"--image", "x.jpg"} << "termina em .png ou .svg";
    QTest::newRow("proof at a resolution no print mode has")
        << QStringList{"--pdf", "x.pdf", "--dpi", "600"} << "--dpi aceita apenas 203 ou 305.";
    QTest::newRow("program at an image's resolution")
        << QStringList{"--image", "x.png", "--dpi", "600", "-o", "x.zpl"} << "--dpi aceita apenas 203 ou 305.";
    QTest::newRow("image resolution out of range") << QStringList{"--image", "x.png", "--dpi", "5000"} << "de 50 a 2400";
    QTest::newRow("proof over the project") << QStringList{"--pdf", MODEL} << "é o próprio arquivo de projeto";
    QTest::newRow("proof and program in one file")
        << QStringList{"--pdf", "mesmo.pdf", "-o", "mesmo.pdf"} << "apontam para o mesmo arquivo";
    QTest::newRow("proof of a grade run") << QStringList{"--grade", "P=1", "--pdf", "x.pdf"}
                                          << "--grade não pode ser usado com --pdf.";
    QTest::newRow("proof without its file") << QStringList{"--pdf"} << "Falta o valor de --pdf.";
}

void TestCliProof::refused_arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QStringList full{MODEL};
    for (const QString &argument : arguments)
        full << (argument.startsWith(QLatin1Char('-')) || argument.contains(QLatin1Char('=')) || argument == MODEL
                         || argument.at(0).isDigit()
                     ? argument
                     : folder.filePath(argument));
    const CliRun run = run_norvix_zpl(full);
    QCOMPARE(run.exit_code, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestCliProof::unwritable_proof_keeps_the_old_file()
{
    QTemporaryDir folder;
    // A folder that does not exist, and one where the proof's name is a folder.
    const CliRun missing = run_norvix_zpl({MODEL, QStringLiteral("--pdf"), folder.filePath(QStringLiteral("nao/existe.pdf"))});
    QCOMPARE(missing.exit_code, 1);
    QVERIFY2(missing.err.contains(QStringLiteral("Não foi possível gravar")), qPrintable(missing.err));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("pasta.pdf"))));
    const CliRun onto_folder = run_norvix_zpl({MODEL, QStringLiteral("--pdf"), folder.filePath(QStringLiteral("pasta.pdf"))});
    QCOMPARE(onto_folder.exit_code, 1);
    QVERIFY2(onto_folder.err.contains(QStringLiteral("é uma pasta")), qPrintable(onto_folder.err));

    // An image that cannot be written leaves the file there as it was.
    const QString old_image = folder.filePath(QStringLiteral("velha.png"));
    {
        QFile file(old_image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("anterior");
    }
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const CliRun read_only = run_norvix_zpl({MODEL, QStringLiteral("--image"), old_image});
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (read_only.exit_code == 0)
        QSKIP("running with rights that ignore the folder's permissions");
    QCOMPARE(read_only.exit_code, 1);
    QVERIFY(read_only.err.contains(QStringLiteral("O arquivo que já existia ficou como estava.")));
    QCOMPARE(read_bytes(old_image), QByteArray("anterior"));
}

QTEST_MAIN(TestCliProof)
#include "test_cli_proof.moc"
