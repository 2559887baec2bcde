// The command line of norvix: "norvix PROJETO.nvx" starts with the project
// open through the "Abrir" path (its error box for a file that cannot be
// opened), --version and --help answer without a display, anything else is
// refused with the help.
#include "support/modal_driver.h"
#include "support/window_fixture.h"

#include "editor/canvas_view.h"
#include "model/project_io.h"
#include "shell/main_window.h"
#include "shell/nvx_application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

const QString SAMPLE = QStringLiteral(NORVIX_FIXTURES_DIR "/project_file_sample.nvx");
const QString BROKEN = QStringLiteral(NORVIX_FIXTURES_DIR "/cli_broken.nvx");

struct Run {
    int exit_code = -1;
    bool finished = false;
    QString out, err;
};

// The built norvix, without a display unless the arguments name a platform.
Run run_norvix(const QStringList &arguments)
{
    static QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(NORVIX_PROGRAM_DIR "/norvix"), arguments);
    Run result;
    result.finished =
        process.waitForStarted(10000) && process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit;
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exit_code = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

} // namespace

class TestStartup : public QObject, private WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { prepare_test_case(); }
    void init()
    {
        QVERIFY(set_up());
        open_window();
    }
    void cleanup() { tear_down(); }

    void reads_the_command_line_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("version");
        QTest::addColumn<bool>("help");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("error");
        const QString cwd = QDir::currentPath();
        QTest::newRow("nothing") << QStringList() << false << false << QString() << QString();
        QTest::newRow("an absolute path") << QStringList{SAMPLE} << false << false << SAMPLE << QString();
        QTest::newRow("a path relative to the current folder")
            << QStringList{QStringLiteral("sub/../camisa.nvx")} << false << false
            << QDir(cwd).filePath(QStringLiteral("camisa.nvx")) << QString();
        QTest::newRow("a file URL") << QStringList{QStringLiteral("file:///tmp/Etiquetas%20novas/camisa%C3%A7.nvx")} << false
                                    << false << QStringLiteral("/tmp/Etiquetas novas/camisaç.nvx") << QString();
        QTest::newRow("a file named like an option, after --")
            << QStringList{QStringLiteral("--"), QStringLiteral("-camisa.nvx")} << false << false
            << QDir(cwd).filePath(QStringLiteral("-camisa.nvx")) << QString();
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << true << false << QString() << QString();
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << false << true << QString() << QString();
        QTest::newRow("--help after a project")
            << QStringList{SAMPLE, QStringLiteral("--help")} << false << true << SAMPLE << QString();
        QTest::newRow("an unknown option") << QStringList{QStringLiteral("--abrir"), SAMPLE} << false << false << QString()
                                           << QStringLiteral("Opção desconhecida: --abrir");
        QTest::newRow("--version among unknown options (Qt's own, before Qt took them)")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")} << true << false
            << QString() << QStringLiteral("Opção desconhecida: -platform");
        QTest::newRow("two projects") << QStringList{SAMPLE, BROKEN} << false << false << SAMPLE
                                      << QStringLiteral("Apenas um arquivo de projeto pode ser informado.");
        QTest::newRow("an empty name") << QStringList{QString()} << false << false << QString()
                                       << QStringLiteral("O nome do arquivo de projeto está vazio.");
    }

    void reads_the_command_line()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, version);
        QFETCH(bool, help);
        QFETCH(QString, project);
        QFETCH(QString, error);
        const StartupArguments parsed = parse_startup_arguments(QStringList{QStringLiteral("norvix")} + arguments);
        QCOMPARE(parsed.show_version, version);
        QCOMPARE(parsed.show_help, help);
        QCOMPARE(parsed.project, project);
        QCOMPARE(parsed.error, error);
        QCOMPARE(parsed.starts_window(), !version && !help && error.isEmpty());
    }

    // Started from the project's folder with its bare name, as a shell or a
    // file manager does: the project is open and remembered by its full path.
    void opens_the_project_of_the_command_line()
    {
        const QString folder = path(QStringLiteral("Etiquetas de verão"));
        QVERIFY(QDir().mkpath(folder));
        const QString project = QDir(folder).filePath(QStringLiteral("camisa.nvx"));
        QVERIFY(QFile::copy(SAMPLE, project));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder));
        const StartupArguments arguments = parse_startup_arguments({QStringLiteral("norvix"), QStringLiteral("camisa.nvx")});
        QVERIFY(QDir::setCurrent(previous));

        QVERIFY(open_startup_project(*window, arguments));

        QCOMPARE(window->current_path().value_or(QString()), project);
        CanvasView expected;
        expected.load_document(ProjectIO::load(SAMPLE));
        QCOMPARE(window->canvas->to_document(), expected.to_document());
        QVERIFY(!window->canvas->design_items().empty());
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10 - camisa.nvx"));
        QVERIFY(!window->windowTitle().endsWith(QStringLiteral(" *")));
        QCOMPARE(recent_menu_paths(*window), QStringList{QDir::toNativeSeparators(project)});
    }

    void shows_the_error_box_for_a_bad_project_data()
    {
        QTest::addColumn<QString>("project");
        QTest::newRow("no such file") << QStringLiteral("nao_existe.nvx");
        QTest::newRow("not a project") << BROKEN;
    }

    void shows_the_error_box_for_a_bad_project()
    {
        QFETCH(QString, project);
        QString title, text;
        answer_modals({[&](QWidget *modal) {
            title = modal->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                text = box->text();
            if (!click_button(modal, QStringLiteral("OK")))
                modal->close();
        }});

        QVERIFY(!open_startup_project(*window, parse_startup_arguments({QStringLiteral("norvix"), project})));

        QCOMPARE(title, QStringLiteral("Erro"));
        QVERIFY2(text.startsWith(QStringLiteral("Não foi possível abrir o arquivo.\n\n")), qPrintable(text));
        QVERIFY2(text.size() > QStringLiteral("Não foi possível abrir o arquivo.\n\n").size(), "the reason is missing");
        QVERIFY(!window->current_path());
        QCOMPARE(window->canvas->to_document(), Document());
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10"));
        QVERIFY(recent_menu_paths(*window).isEmpty());
    }

    void without_a_project_nothing_is_opened()
    {
        QVERIFY(!open_startup_project(*window, parse_startup_arguments({QStringLiteral("norvix")})));
        QVERIFY(!window->current_path());
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvix v10"));
    }

    // The program itself: version and help need no display; a refused
    // command line exits with 2 and the help on standard error.
    void answers_without_a_window_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                                   << QStringLiteral("norvix " NORVIX_PROJECT_VERSION "\n") << QString();
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("Uso: norvix [PROJETO.nvx]")
                                << QString();
        QTest::newRow("unknown option") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                                       QStringLiteral("--abrir")}
                                        << 2 << QString()
                                        << QStringLiteral("Opção desconhecida: --abrir\nUso: norvix [PROJETO.nvx]");
    }

    void answers_without_a_window()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit_code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run run = run_norvix(arguments);
        QVERIFY2(run.finished, qPrintable(run.err));
        QCOMPARE(run.exit_code, exit_code);
        if (out.isEmpty())
            QCOMPARE(run.out, QString());
        else
            QVERIFY2(run.out.startsWith(out), qPrintable(run.out));
        if (err.isEmpty())
            QCOMPARE(run.err, QString());
        else
            QVERIFY2(run.err.contains(err), qPrintable(run.err));
        if (arguments.contains(QStringLiteral("--help")))
            for (const QString &option : {QStringLiteral("--version"), QStringLiteral("--help")})
                QVERIFY2(run.out.contains(option), qPrintable(option));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
