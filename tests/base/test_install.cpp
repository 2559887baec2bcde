// The installed Norvix, as `cmake --install` lays it out under a temporary
// DESTDIR with the prefix /usr: the programs and Assets in the application
// folder, links in bin/, the desktop entry, icons, .nvx file type and
// metainfo; the installed programs print what the build tree's print, find
// their own Assets through the links, list each asset file once and write
// nothing beside themselves.
#include "support/asset_listing.h"

#include "base/app_paths.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace {

const QString SOURCE_ASSETS = QStringLiteral(NORVIX_SOURCE_ASSETS_DIR);
const QString BUILD_PROGRAMS = QStringLiteral(NORVIX_PROGRAM_DIR);
const QString FIXTURE = QStringLiteral(NORVIX_FIXTURES_DIR "/cli_three_columns.nvx");
const QString SAMPLE = QStringLiteral(NORVIX_FIXTURES_DIR "/project_file_sample.nvx");
const QString APP_ID = QStringLiteral("com.morvane.Norvix");
const QString NVX_TYPE = QStringLiteral("application/x-norvix-project");
const QStringList FOLDER_NAMES{QStringLiteral("icons"),         QStringLiteral("1 Lavagem"),
                               QStringLiteral("2 Alvejamento"), QStringLiteral("3 Secagem"),
                               QStringLiteral("4 Passadoria"),  QStringLiteral("5 Limpeza Profissional"),
                               QStringLiteral("magazines"),     QStringLiteral("magazines/modelos")};

struct Run {
    bool finished = false;
    int exit_code = -1;
    QByteArray out;
    QString err;
};

QProcessEnvironment base_environment(const QString &runtime_dir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_dir);
    return environment;
}

Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
        const QString &working_dir = QString())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!working_dir.isEmpty())
        process.setWorkingDirectory(working_dir);
    process.start(program, arguments);
    Run result;
    result.finished =
        process.waitForStarted(10000) && process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exit_code = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under `root` by its path relative to `root`, sorted.
QStringList relative_files(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Every entry under `root` with its size and modification time, links not followed.
QStringList tree_state(const QString &root)
{
    QStringList state;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        state << QStringLiteral("%1 %2 %3")
                     .arg(QDir(root).relativeFilePath(info.filePath()))
                     .arg(info.isSymLink() ? -1 : info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    state.sort();
    return state;
}

// What a symbolic link holds, as written (relative or absolute).
QString link_text(const QString &path)
{
#ifdef Q_OS_LINUX
    char buffer[4096];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return size > 0 ? QFile::decodeName(QByteArray(buffer, int(size))) : QString();
#else
    return QFileInfo(path).symLinkTarget();
#endif
}

// The value of `key` in the [Desktop Entry] group of a desktop file.
QString desktop_value(const QString &path, const QString &key)
{
    const QStringList lines = QString::fromUtf8(read_bytes(path)).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return QString();
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

private:
    QTemporaryDir root;
    QTemporaryDir scratch;
    QString prefix, appdir;

    QString bin(const QString &program) const { return prefix + QStringLiteral("/bin/") + program; }
    QString share(const QString &relative) const { return prefix + QStringLiteral("/share/") + relative; }
    QProcessEnvironment environment() const { return base_environment(scratch.filePath(QStringLiteral("runtime"))); }

private slots:
    void initTestCase()
    {
#ifndef Q_OS_LINUX
        QSKIP("The installed layout with links in bin/ is the Linux one.");
#endif
        QVERIFY(root.isValid());
        QVERIFY(scratch.isValid());
        QVERIFY(QDir().mkpath(scratch.filePath(QStringLiteral("runtime"))));
        QFile::setPermissions(scratch.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment install_environment = QProcessEnvironment::systemEnvironment();
        install_environment.insert(QStringLiteral("DESTDIR"), root.path());
        QStringList arguments{QStringLiteral("--install"), QStringLiteral(NORVIX_BUILD_TREE), QStringLiteral("--prefix"),
                              QStringLiteral("/usr")};
        if (!QStringLiteral(NORVIX_BUILD_CONFIG).isEmpty())
            arguments << QStringLiteral("--config") << QStringLiteral(NORVIX_BUILD_CONFIG);
        const Run install = run(QStringLiteral(NORVIX_CMAKE_COMMAND), arguments, install_environment);
        QVERIFY2(install.finished && install.exit_code == 0, qPrintable(install.err));
        prefix = root.filePath(QStringLiteral("usr"));
        appdir = QDir::cleanPath(prefix + QStringLiteral("/" NORVIX_INSTALL_APPDIR));
    }

    void cleanup() { app_paths::set_application_dir_override(QString()); }

    // The real programs live in the application folder; bin/ holds relative
    // links to them, so that the package can be installed under any root.
    void programs_in_the_application_folder_and_links_in_bin()
    {
        for (const QString &program : {QStringLiteral("norvix"), QStringLiteral("norvix-zpl")}) {
            const QFileInfo real(appdir + QLatin1Char('/') + program);
            QVERIFY2(real.isFile() && !real.isSymLink() && real.isExecutable(), qPrintable(real.filePath()));
            const QFileInfo link(bin(program));
            QVERIFY2(link.isSymLink(), qPrintable(link.filePath()));
            const QString target = link_text(link.filePath());
            QVERIFY2(!target.isEmpty() && !target.startsWith(QLatin1Char('/')), qPrintable(target));
            QCOMPARE(link.canonicalFilePath(), real.canonicalFilePath());
        }
        QVERIFY(QFileInfo(appdir + QStringLiteral("/Assets/icons/main.png")).isFile());
        QVERIFY(!QFileInfo::exists(appdir + QStringLiteral("/assets")));
    }

    // Assets is copied as it is: every file of the source tree's Assets, with
    // the same bytes, and nothing else.
    void assets_are_installed_as_they_are()
    {
        const QString installed = appdir + QStringLiteral("/Assets");
        const QStringList files = relative_files(SOURCE_ASSETS);
        QVERIFY(!files.isEmpty());
        QCOMPARE(relative_files(installed), files);
        for (const QString &file : files)
            QVERIFY2(read_bytes(installed + QLatin1Char('/') + file) == read_bytes(SOURCE_ASSETS + QLatin1Char('/') + file),
                     qPrintable(file));
    }

    // Started through the links in bin/, the programs resolve them and take
    // the application folder as theirs: norvix-zpl's help names the store
    // models of the installation. Version and help need no display.
    void installed_programs_run_through_bin()
    {
        QProcessEnvironment no_display = environment();
        no_display.remove(QStringLiteral("QT_QPA_PLATFORM"));
        const Run zpl_version = run(bin(QStringLiteral("norvix-zpl")), {QStringLiteral("--version")}, no_display);
        QVERIFY2(zpl_version.finished && zpl_version.exit_code == 0, qPrintable(zpl_version.err));
        QCOMPARE(zpl_version.out, QByteArray("norvix-zpl " NORVIX_PROJECT_VERSION "\n"));
        const Run version = run(bin(QStringLiteral("norvix")), {QStringLiteral("--version")}, no_display);
        QVERIFY2(version.finished && version.exit_code == 0, qPrintable(version.err));
        QCOMPARE(version.out, QByteArray("norvix " NORVIX_PROJECT_VERSION "\n"));

        const Run help = run(bin(QStringLiteral("norvix-zpl")), {QStringLiteral("--help")}, environment());
        QVERIFY2(help.finished && help.exit_code == 0, qPrintable(help.err));
        const QString models = QFileInfo(appdir).canonicalFilePath() + QStringLiteral("/Assets/magazines/modelos");
        QVERIFY2(QString::fromLocal8Bit(help.out).endsWith(QStringLiteral("Modelos das lojas: ") + models + QLatin1Char('\n')),
                 help.out.constData());
    }

    void prints_like_the_build_tree_data()
    {
        QTest::addColumn<QString>("installed_project");
        QTest::addColumn<QString>("build_project");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("three columns, 203 dpi") << FIXTURE << FIXTURE << QStringList();
        QTest::newRow("three columns, 305 dpi, 7 labels")
            << FIXTURE << FIXTURE
            << QStringList{QStringLiteral("--dpi"), QStringLiteral("305"), QStringLiteral("--labels"), QStringLiteral("7")};
        // Each store model shipped in Assets, the installed copy against the source's.
        const QString models = SOURCE_ASSETS + QStringLiteral("/magazines/modelos");
        QDirIterator it(models, {QStringLiteral("*.nvx")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString relative = QDir(SOURCE_ASSETS).relativeFilePath(source);
            QTest::newRow(qPrintable(relative)) << appdir + QStringLiteral("/Assets/") + relative << source << QStringList();
        }
    }

    void prints_like_the_build_tree()
    {
        QFETCH(QString, installed_project);
        QFETCH(QString, build_project);
        QFETCH(QStringList, options);
        QVERIFY(QFileInfo::exists(installed_project));
        const Run installed = run(bin(QStringLiteral("norvix-zpl")), QStringList{installed_project} + options, environment());
        QVERIFY2(installed.finished && installed.exit_code == 0, qPrintable(installed.err));
        const Run built =
            run(BUILD_PROGRAMS + QStringLiteral("/norvix-zpl"), QStringList{build_project} + options, environment());
        QVERIFY2(built.finished && built.exit_code == 0, qPrintable(built.err));
        QVERIFY(installed.out.startsWith("^XA"));
        QVERIFY(installed.out == built.out);
    }

    void installed_copy_lists_each_asset_file_once_data()
    {
        QTest::addColumn<QString>("folder");
        for (const QString &folder : FOLDER_NAMES)
            QTest::newRow(qPrintable(folder)) << folder;
    }

    // With the source tree still on this machine, the installed program's
    // candidate folders are its own: the wizard's listing shows each file of
    // its Assets once.
    void installed_copy_lists_each_asset_file_once()
    {
        QFETCH(QString, folder);
        app_paths::set_application_dir_override(appdir);
        QVERIFY(!app_paths::runs_from_build_tree());
        QVERIFY(app_paths::development_assets_dirs().isEmpty());
        for (const QString &candidate : app_paths::asset_folder_candidates(folder))
            QVERIFY2(candidate.startsWith(appdir + QLatin1Char('/')), qPrintable(candidate));
        QCOMPARE(listed_asset_file_names(folder),
                 QDir(SOURCE_ASSETS + QLatin1Char('/') + folder).entryList(QDir::Files, QDir::Name));
    }

    // The installed norvix, started offscreen from the project's folder with
    // the project's bare name, opens it (it lands in the recent list, by its
    // full path, in the settings of the user's configuration folder); neither
    // program writes anything into the installed tree.
    void opens_a_project_and_writes_nothing_beside_the_program()
    {
        const QStringList before = tree_state(root.path());
        const QString work = scratch.filePath(QStringLiteral("Etiquetas"));
        QVERIFY(QDir().mkpath(work));
        const QString project = work + QStringLiteral("/camisa.nvx");
        QVERIFY(QFile::copy(SAMPLE, project));

        const Run zpl = run(bin(QStringLiteral("norvix-zpl")),
                            {QStringLiteral("camisa.nvx"), QStringLiteral("-o"), QStringLiteral("camisa.zpl"),
                             QStringLiteral("--png"), QStringLiteral("linha.png")},
                            environment(), work);
        QVERIFY2(zpl.finished && zpl.exit_code == 0, qPrintable(zpl.err));
        QVERIFY(QFileInfo::exists(work + QStringLiteral("/camisa.zpl")));
        QVERIFY(QFileInfo::exists(work + QStringLiteral("/linha.png")));

        QProcessEnvironment gui = environment();
        const QString config = scratch.filePath(QStringLiteral("config"));
        gui.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        gui.insert(QStringLiteral("XDG_DATA_HOME"), scratch.filePath(QStringLiteral("data")));
        gui.insert(QStringLiteral("XDG_CACHE_HOME"), scratch.filePath(QStringLiteral("cache")));
        QProcess norvix;
        norvix.setProcessEnvironment(gui);
        norvix.setWorkingDirectory(work);
        norvix.start(bin(QStringLiteral("norvix")), {QStringLiteral("camisa.nvx")});
        QVERIFY(norvix.waitForStarted(10000));
        const QString settings_file = config + QStringLiteral("/Morvane/Norvix.conf");
        QStringList recent;
        QElapsedTimer waited;
        waited.start();
        while (recent.isEmpty() && norvix.state() == QProcess::Running && waited.elapsed() < 60000) {
            QTest::qWait(100);
            if (QFileInfo::exists(settings_file))
                recent = QSettings(settings_file, QSettings::IniFormat).value(QStringLiteral("recent_files")).toStringList();
        }
        const bool was_running = norvix.state() == QProcess::Running;
        norvix.kill();
        norvix.waitForFinished();
        QVERIFY2(was_running, norvix.readAllStandardError().constData());
        QCOMPARE(recent, QStringList{project});

        QCOMPARE(tree_state(root.path()), before);
    }

    // desktop-file-validate and appstreamcli (the metainfo against the
    // installed tree: its desktop entry and icon) report nothing.
    void desktop_entry_and_metainfo_are_valid_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop-file-validate")
            << QStringLiteral("desktop-file-validate")
            << QStringList{share(QStringLiteral("applications/") + APP_ID + QStringLiteral(".desktop"))};
        QTest::newRow("appstreamcli validate-tree")
            << QStringLiteral("appstreamcli")
            << QStringList{QStringLiteral("validate-tree"), QStringLiteral("--no-net"), root.path()};
    }

    void desktop_entry_and_metainfo_are_valid()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        const QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty())
            QSKIP(qPrintable(tool + QStringLiteral(" is not installed (scripts/setup-deps installs it)")));
        const Run check = run(program, arguments, environment());
        const QString output = QString::fromLocal8Bit(check.out) + check.err;
        QVERIFY2(check.finished && check.exit_code == 0, qPrintable(output));
        if (tool == QLatin1String("desktop-file-validate"))
            QVERIFY2(output.trimmed().isEmpty(), qPrintable(output));
        else
            QVERIFY2(!output.contains(QStringLiteral("W:")) && !output.contains(QStringLiteral("E:")), qPrintable(output));
    }

    // The desktop entry starts the installed norvix with the file, for the
    // .nvx type; shared-mime-info takes the type with its glob and comment.
    void nvx_files_open_with_norvix()
    {
        const QString entry = share(QStringLiteral("applications/") + APP_ID + QStringLiteral(".desktop"));
        QCOMPARE(desktop_value(entry, QStringLiteral("Exec")), QStringLiteral("norvix %f"));
        QVERIFY(QFileInfo(bin(desktop_value(entry, QStringLiteral("TryExec")))).isSymLink());
        QVERIFY(desktop_value(entry, QStringLiteral("MimeType")).split(QLatin1Char(';')).contains(NVX_TYPE));
        QCOMPARE(desktop_value(entry, QStringLiteral("Icon")), APP_ID);

        const QString updater = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (updater.isEmpty())
            QSKIP("update-mime-database is not installed (scripts/setup-deps installs shared-mime-info)");
        // The database is built in a copy, so that the installed tree stays as installed.
        const QString mime = scratch.filePath(QStringLiteral("mime"));
        QVERIFY(QDir().mkpath(mime + QStringLiteral("/packages")));
        const QString package = share(QStringLiteral("mime/packages/") + APP_ID + QStringLiteral(".xml"));
        QVERIFY(QFile::copy(package, mime + QStringLiteral("/packages/") + APP_ID + QStringLiteral(".xml")));
        const Run update = run(updater, {mime}, environment());
        QVERIFY2(update.finished && update.exit_code == 0, qPrintable(update.err));
        QVERIFY2(!update.err.contains(QStringLiteral("rror")), qPrintable(update.err));
        const QString globs = QString::fromUtf8(read_bytes(mime + QStringLiteral("/globs2")));
        QVERIFY2(globs.contains(QStringLiteral(":") + NVX_TYPE + QStringLiteral(":*.nvx\n")), qPrintable(globs));
        const QString type = QString::fromUtf8(read_bytes(mime + QLatin1Char('/') + NVX_TYPE + QStringLiteral(".xml")));
        QVERIFY2(type.contains(QStringLiteral("<comment>Projeto de etiqueta Norvix</comment>")), qPrintable(type));
    }

    // The application icon, also the icon of .nvx files, in each size of the
    // icon theme, each picture as large as its folder says.
    void icons_in_the_theme_sizes()
    {
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QString folder = share(QStringLiteral("icons/hicolor/%1x%1/").arg(size));
            for (const QString &file : {QStringLiteral("apps/") + APP_ID + QStringLiteral(".png"),
                                        QStringLiteral("mimetypes/application-x-norvix-project.png")}) {
                const QImage icon(folder + file);
                QVERIFY2(!icon.isNull(), qPrintable(folder + file));
                QCOMPARE(icon.size(), QSize(size, size));
            }
        }
        const QString scalable = share(QStringLiteral("icons/hicolor/scalable/"));
        QVERIFY(QFileInfo::exists(scalable + QStringLiteral("apps/") + APP_ID + QStringLiteral(".svg")));
        QVERIFY(QFileInfo::exists(scalable + QStringLiteral("mimetypes/application-x-norvix-project.svg")));
    }
};

QTEST_MAIN(TestInstall)
#include "test_install.moc"
