#include "support/cli_run.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

QString norvix_zpl_path()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("norvix-zpl.exe");
#else
    const QString name = QStringLiteral("norvix-zpl");
#endif
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + name).absoluteFilePath();
}

QString cli_config_dir()
{
    static QTemporaryDir config;
    return config.path();
}

QProcessEnvironment cli_environment()
{
    static QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), cli_config_dir());
    return environment;
}

CliRun run_norvix_zpl(const QStringList &arguments, const QProcessEnvironment &environment)
{
    return run_program(norvix_zpl_path(), arguments, environment);
}

CliRun run_program(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    CliRun result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        result.crashed = true;
        return result;
    }
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exit_code = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}
