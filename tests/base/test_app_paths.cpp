// Where the program looks for its data: the source tree's Assets folder is a
// candidate only for a program in its build folder, so that an installed
// copy, or any other application folder, lists its own asset files once.
#include "support/asset_listing.h"

#include "base/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString PROGRAM_DIR = QStringLiteral(NORVIX_PROGRAM_DIR);
const QString SOURCE_ASSETS = QStringLiteral(NORVIX_SOURCE_ASSETS_DIR);

} // namespace

class TestAppPaths : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY2(QFileInfo(PROGRAM_DIR + QStringLiteral("/Assets")).isDir(), qPrintable(PROGRAM_DIR));
    }

    void cleanup()
    {
        app_paths::set_application_dir_override(QString());
        app_paths::set_build_output_dir_override(QString());
    }

    void development_folder_only_in_the_build_folder_data()
    {
        QTest::addColumn<QString>("application_dir");
        QTest::addColumn<bool>("build_tree");
        QTest::newRow("the build folder") << PROGRAM_DIR << true;
        QTest::newRow("the build folder through a link") << QStringLiteral("build-link") << true;
        QTest::newRow("a folder with an Assets copy, as an installation") << QStringLiteral("installed") << false;
        QTest::newRow("a folder that does not exist") << QStringLiteral("missing") << false;
        QTest::newRow("the tests' folder inside the build folder") << QString() << false;
    }

    void development_folder_only_in_the_build_folder()
    {
        QFETCH(QString, application_dir);
        QFETCH(bool, build_tree);
        if (application_dir == QLatin1String("build-link")) {
            application_dir = dir.filePath(QStringLiteral("build-link"));
            QFile::remove(application_dir);
            QVERIFY(QFile::link(PROGRAM_DIR, application_dir));
        } else if (application_dir == QLatin1String("installed")) {
            application_dir = dir.filePath(QStringLiteral("installed"));
            QVERIFY(QDir().mkpath(application_dir + QStringLiteral("/Assets/icons")));
        } else if (application_dir == QLatin1String("missing")) {
            application_dir = dir.filePath(QStringLiteral("missing"));
        }
        app_paths::set_application_dir_override(application_dir);

        QCOMPARE(app_paths::runs_from_build_tree(), build_tree);
        const QStringList dev = app_paths::development_assets_dirs();
        const QString app = application_dir.isEmpty() ? QCoreApplication::applicationDirPath() : application_dir;
        QStringList expected{QDir(app).filePath(QStringLiteral("Assets/1 Lavagem")),
                             QDir(app).filePath(QStringLiteral("assets/1 Lavagem"))};
        if (build_tree) {
            // The source tree's Assets, and the same path with the first letter
            // of its parent folder's name in the other case.
            const QFileInfo assets(SOURCE_ASSETS);
            QString flipped = assets.dir().dirName();
            flipped[0] = flipped[0].isUpper() ? flipped[0].toLower() : flipped[0].toUpper();
            const QString grandparent = QFileInfo(assets.dir().absolutePath()).absolutePath();
            QCOMPARE(dev,
                     QStringList({assets.absoluteFilePath(), QDir(grandparent).filePath(flipped + QStringLiteral("/Assets"))}));
            for (const QString &folder : dev)
                expected << QDir(folder).filePath(QStringLiteral("1 Lavagem"));
        } else {
            QVERIFY2(dev.isEmpty(), qPrintable(dev.join(QLatin1Char(' '))));
        }
        QCOMPARE(app_paths::asset_folder_candidates(QStringLiteral("1 Lavagem")), expected);
    }

    // The build folder's Assets is a link to the source tree's: its files and
    // the development folder's resolve to the same paths and are listed once.
    void build_folder_lists_each_asset_file_once()
    {
        app_paths::set_application_dir_override(PROGRAM_DIR);
        QVERIFY(!app_paths::development_assets_dirs().isEmpty());
        const QStringList source = QDir(SOURCE_ASSETS + QStringLiteral("/icons")).entryList(QDir::Files, QDir::Name);
        QVERIFY(!source.isEmpty());
        QCOMPARE(listed_asset_file_names(QStringLiteral("icons")), source);
    }

    // A copy of Assets beside the program, with the source tree still on the
    // machine: only the copy's files are listed. Were the copy in the build
    // folder, the source tree's files would be listed too, each a second time.
    void copied_assets_list_each_file_once()
    {
        const QString app = dir.filePath(QStringLiteral("copy"));
        QVERIFY(QDir().mkpath(app + QStringLiteral("/Assets/icons")));
        const QStringList source = QDir(SOURCE_ASSETS + QStringLiteral("/icons")).entryList(QDir::Files, QDir::Name);
        for (const QString &name : source)
            QVERIFY(QFile::copy(SOURCE_ASSETS + QStringLiteral("/icons/") + name, app + QStringLiteral("/Assets/icons/") + name));
        app_paths::set_application_dir_override(app);
        QCOMPARE(listed_asset_file_names(QStringLiteral("icons")), source);

        app_paths::set_build_output_dir_override(app);
        QCOMPARE(listed_asset_file_names(QStringLiteral("icons")), source + source);
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "test_app_paths.moc"
