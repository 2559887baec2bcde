#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// norvix-zpl of the build tree (the tests live in <build>/tests, the program
// in <build>).
QString norvix_zpl_path();

// The test's environment with a runtime folder of its own, so that Qt has
// nothing to warn about on standard error, and a configuration folder of its
// own (XDG_CONFIG_HOME), so that the user's stored printer settings never
// reach the programs a test runs; cli_config_dir() names it.
QProcessEnvironment cli_environment();
QString cli_config_dir();

struct CliRun {
    int exit_code = -1;
    // Also set when the program did not end within a minute (it is killed).
    bool crashed = false;
    QByteArray out;
    QString err;
};

// Runs norvix-zpl with `arguments` and waits for it.
CliRun run_norvix_zpl(const QStringList &arguments, const QProcessEnvironment &environment = cli_environment());
// The same for another program (a copy of norvix-zpl elsewhere, or a wrapper).
CliRun run_program(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &environment = cli_environment());
