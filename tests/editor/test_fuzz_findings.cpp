// The fuzz targets' properties, checked on their seed corpus and on every
// input a fuzzer found to fail (tests/fixtures/fuzz), in the ordinary suite
// and in the sanitizer build.
#include "fuzz/project_checks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

class TestFuzzFindings : public QObject {
    Q_OBJECT

private slots:
    void inputs_hold_the_properties_data();
    void inputs_hold_the_properties();
};

void TestFuzzFindings::inputs_hold_the_properties_data()
{
    QTest::addColumn<QString>("path");
    const QStringList folders{QStringLiteral(NORVIX_FUZZ_DIR "/corpus"), QStringLiteral(NORVIX_FIXTURES_DIR "/fuzz")};
    int found = 0;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QTest::newRow(qPrintable(dir.dirName() + QLatin1Char('/') + name)) << dir.filePath(name);
            ++found;
        }
    }
    QVERIFY2(found > 0, "no seed corpus found");
}

void TestFuzzFindings::inputs_hold_the_properties()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString reader = project_checks::reader_round_trip(bytes);
    QVERIFY2(reader.isNull(), qPrintable(reader));
    const QString render = project_checks::load_and_render(bytes);
    QVERIFY2(render.isNull(), qPrintable(render));
}

QTEST_MAIN(TestFuzzFindings)
#include "test_fuzz_findings.moc"
