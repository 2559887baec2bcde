#include "start_bench.h"

#include "bench_support.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using namespace bench;

namespace {

constexpr int RUNS = 15;

// The processor seconds (user and system) of the children waited for so far;
// 0 where the system does not tell.
double children_cpu_seconds()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    if (getrusage(RUSAGE_CHILDREN, &usage) == 0)
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
               + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#endif
    return 0.0;
}

struct RunTime {
    double wall = -1; // seconds from start to exit; negative when the run failed
    double cpu = 0;   // processor seconds of the process, its threads included
};

RunTime run_once(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const double cpu_before = children_cpu_seconds();
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return {double(timer.nsecsElapsed()) / 1e9, children_cpu_seconds() - cpu_before};
}

} // namespace

void process_start()
{
    const QString anchor = QStringLiteral(NORVIX_BENCH_ANCHOR);
    const QString cli = QStringLiteral(NORVIX_BENCH_CLI);
    const QString model = QStringLiteral(NORVIX_BENCH_MODELS_DIR "/aurora_camiseta_basica.nvx");
    QTemporaryDir folder;
    const QStringList anchor_arguments{folder.filePath(QStringLiteral("anchor.txt"))};
    const QStringList cli_arguments{model, QStringLiteral("-o"), folder.filePath(QStringLiteral("label.zpl"))};

    std::printf("\nInício do processo: norvix-zpl gravando %s contra o programa Qt mínimo (offscreen, uma fonte, um "
                "arquivo), mín/mediana/máx de %d execuções alternadas; o tempo de processador soma o das threads:\n",
                qPrintable(QFileInfo(model).fileName()), RUNS);
    // One run of each first, so that both start from files already read.
    if (run_once(anchor, anchor_arguments).wall < 0 || run_once(cli, cli_arguments).wall < 0) {
        std::printf("aviso: %s ou %s não rodou\n", qPrintable(anchor), qPrintable(cli));
        return;
    }
    std::vector<double> anchor_wall, anchor_cpu, cli_wall, cli_cpu;
    for (int i = 0; i < RUNS; ++i) {
        const RunTime bare = run_once(anchor, anchor_arguments);
        const RunTime zpl = run_once(cli, cli_arguments);
        anchor_wall.push_back(bare.wall);
        anchor_cpu.push_back(bare.cpu);
        cli_wall.push_back(zpl.wall);
        cli_cpu.push_back(zpl.cpu);
    }
    const Spread bare_wall = spread_of(anchor_wall), zpl_wall = spread_of(cli_wall);
    const Spread bare_cpu = spread_of(anchor_cpu), zpl_cpu = spread_of(cli_cpu);
    std::printf("%-22s %24s %24s\n", "programa", "ms do início ao fim", "ms de processador");
    std::printf("%-22s %24s %24s\n", "norvix-bench-anchor", spread_ms(bare_wall).constData(), spread_ms(bare_cpu).constData());
    std::printf("%-22s %24s %24s\n", "norvix-zpl", spread_ms(zpl_wall).constData(), spread_ms(zpl_cpu).constData());
    std::printf("norvix-zpl / mínimo: %.2fx do início ao fim, %.2fx de processador (medianas); %.2fx e %.2fx (mínimos)\n",
                zpl_wall.median / bare_wall.median, zpl_cpu.median / bare_cpu.median, zpl_wall.min / bare_wall.min,
                zpl_cpu.min / bare_cpu.min);
    std::printf("Meta: norvix-zpl <= 1,2x o programa Qt mínimo.\n");
}
